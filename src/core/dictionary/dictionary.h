#pragma once

#include "core/base/result.h"
#include "core/db/database.h"

#include <QString>
#include <QVector>

namespace velora {

// Category numbers (DLB) of BASE_DICT that the code refers to by name.
namespace Dict {
constexpr int Sex = 1, Education = 2, Unit = 3, EmploymentKind = 4, Position = 5, PositionState = 6,
              Warehouse = 7, CommissionMethod = 10, Department = 12, StockInMethod = 13,
              StockDocState = 14, StockOutMethod = 15, IncomeExpenseType = 16, CardCategory = 17,
              CustomerKind = 19, SlipState = 20, AppointmentState = 22, CardState = 23,
              HairVolume = 31, HairQuality = 32, CurlDegree = 33, Satisfaction = 34, PermType = 35,
              ExpectedStyle = 36, DyeType = 37, RosterMark = 99;
}

struct DictEntry
{
    qint64 id = 0;
    QString code;
    QString name;
};

struct DictCategory
{
    int dlb;
    QString caption;
};

// The short code lists of BASE_DICT.
class Dictionary
{
public:
    explicit Dictionary(Database &db) : m_db(db) {}

    // The six categories the dictionary window edits, in tree order.
    static const QVector<DictCategory> &EditableCategories();
    // SQL fragment giving the display name of a coded column, for list queries:
    // "(SELECT NAME FROM BASE_DICT WHERE DLB=3 AND BM=<column>)". The column is
    // one of our own identifiers, never user input.
    static QString NameSql(int dlb, const QString &column);

    // Empty when the code has no entry.
    QString name(int dlb, const QString &code) const;
    QVector<DictEntry> entries(int dlb) const;
    // Highest code (text order) + 1, or "1001" on an empty category; refuses
    // when the highest code is not a number.
    Result<QString> nextCode(int dlb) const;

    // Store one entry (id 0 appends). Refuses an empty or repeated code.
    Result<qint64> save(int dlb, const DictEntry &entry);
    Result<void> remove(qint64 id);

private:
    Database &m_db;
};

} // namespace velora
