#pragma once

#include "core/base/result.h"
#include "core/db/database.h"
#include "core/staff/department.h"

#include <QVector>

namespace velora {

// The department list (dictionary category 12 with the BZN column).
class DepartmentService
{
public:
    explicit DepartmentService(Database &db) : m_db(db) {}

    // Ordered by code.
    QVector<Department> list() const;
    // Highest code + 1, or "1001" for an empty list.
    Result<QString> nextCode() const;
    // Stores one department (id 0 appends). Refuses an empty name with
    // "名称不能为空" and a code the list has already.
    Result<qint64> save(const Department &department);
    // Nothing checks the employees and accounts that name it, as before.
    Result<void> remove(qint64 id);

private:
    Database &m_db;
};

} // namespace velora
