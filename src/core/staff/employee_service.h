#pragma once

#include "core/base/result.h"
#include "core/db/database.h"
#include "core/staff/employee.h"

#include <optional>

namespace velora {

class Clock;

// The employee register (BASE_YG): the list, the proposal for a new record
// and the checks of "确定".
class EmployeeService
{
public:
    static inline const QString Employed = QStringLiteral("1001");
    static inline const QString Left = QStringLiteral("1002");

    EmployeeService(Database &db, const Clock &clock) : m_db(db), m_clock(clock) {}

    // Every employee, present and former, with the dictionary names of the
    // coded columns as YSEX_C, YZW_C, YXL_C, YPYTYPE_C, YBM_C, YST_C.
    Table list() const;
    std::optional<Employee> find(qint64 id) const;

    // A new record as the screen opens it: proposed number "Y" + n copied into
    // the staff card number, joining today, contract for 365 days, wage 0.
    Employee blank() const;

    // "确定". Checks in order: number, name, a number another employee has.
    // Adding stamps YMDATE and starts YLDATE at the contract end; a status
    // change from employed to left sets YLDATE to today. A changed number
    // takes the staff card number (while it mirrored the number) and the login
    // accounts that name the employee along. Returns the row's ID.
    Result<qint64> save(const Employee &employee, bool isAdd);

    // References (sales lines, card log, attendance) are history and are not
    // checked, as before.
    Result<void> remove(qint64 id);

private:
    Database &m_db;
    const Clock &m_clock;
};

} // namespace velora
