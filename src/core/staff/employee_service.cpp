/*
 * Loads and stores BASE_YG employee rows. list() returns every row with dictionary names added for
 * display, find() maps one row to an Employee, and blank() prepares a new record with a proposed
 * number and default dates. save() validates and then writes inside one transaction, trimming most
 * text fields and storing invalid dates as NULL. It keeps the stored creation time and leave date
 * unless the employee leaves in this edit, lets the staff card number follow the employee number,
 * and renames user accounts tied to a changed number.
 */
#include "core/staff/employee_service.h"

#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/db/sql_dialect.h"
#include "core/db/transact_result.h"
#include "core/dictionary/dictionary.h"
#include "core/shopdb/code_proposal.h"

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

// An invalid date becomes an empty QVariant, so the column is written as NULL.
QVariant dateValue(const QDate &d)
{
    return d.isValid() ? QVariant(DateTimeText::toDb(d)) : QVariant();
}

QString text(const QString &s)
{
    return s.trimmed();
}

Employee fromRow(const Record &r)
{
    Employee e;
    e.id = r.value(u"ID"_s).toLongLong();
    e.BM = r.value(u"BM"_s).toString();
    e.NAME = r.value(u"NAME"_s).toString();
    e.YSEX = r.value(u"YSEX"_s).toString();
    e.YDATE = DateTimeText::dateFromDb(r.value(u"YDATE"_s));
    e.YIDCARD = r.value(u"YIDCARD"_s).toString();
    e.YTEL = r.value(u"YTEL"_s).toString();
    e.YMAIL = r.value(u"YMAIL"_s).toString();
    e.YQQ = r.value(u"YQQ"_s).toString();
    e.KQK = r.value(u"KQK"_s).toString();
    e.YADD = r.value(u"YADD"_s).toString();
    e.YJL = r.value(u"YJL"_s).toString();
    e.YJBGZ = Money::fromDb(r.value(u"YJBGZ"_s));
    e.YXL = r.value(u"YXL"_s).toString();
    e.YZW = r.value(u"YZW"_s).toString();
    e.YBM = r.value(u"YBM"_s).toString();
    e.YPYTYPE = r.value(u"YPYTYPE"_s).toString();
    e.YST = r.value(u"YST"_s).toString();
    e.YRDATE = DateTimeText::dateFromDb(r.value(u"YRDATE"_s));
    e.YHDQDATE = DateTimeText::dateFromDb(r.value(u"YHDQDATE"_s));
    e.YLDATE = DateTimeText::dateFromDb(r.value(u"YLDATE"_s));
    e.YMDATE = DateTimeText::fromDb(r.value(u"YMDATE"_s));
    return e;
}

} // namespace

Table EmployeeService::list() const
{
    // Each NameSql expression adds a display column ending in _C next to its stored code, e.g.
    // YBM_C for the department name of YBM.
    const QString sql =
        u"SELECT BASE_YG.*, %1 AS YSEX_C, %2 AS YZW_C, %3 AS YXL_C, %4 AS YPYTYPE_C, "
        "%5 AS YBM_C, %6 AS YST_C FROM BASE_YG ORDER BY ID"_s.arg(
            Dictionary::NameSql(Dict::Sex, u"BASE_YG.YSEX"_s),
            Dictionary::NameSql(Dict::Position, u"BASE_YG.YZW"_s),
            Dictionary::NameSql(Dict::Education, u"BASE_YG.YXL"_s),
            Dictionary::NameSql(Dict::EmploymentKind, u"BASE_YG.YPYTYPE"_s),
            Dictionary::NameSql(Dict::Department, u"BASE_YG.YBM"_s),
            Dictionary::NameSql(Dict::PositionState, u"BASE_YG.YST"_s));
    return m_db.table(sql);
}

std::optional<Employee> EmployeeService::find(qint64 id) const
{
    const Record r = m_db.row(u"SELECT * FROM BASE_YG WHERE ID = ?"_s, {id});
    if (r.isEmpty())
        return std::nullopt;
    return fromRow(r);
}

Employee EmployeeService::blank() const
{
    Employee e;
    e.BM = ProposeCode(m_db, CodeTable::Employee);
    // The card starts equal to the number, which is the case where save() lets the card follow a
    // changed number.
    e.KQK = e.BM;
    const QDate today = m_clock.today();
    e.YRDATE = today;
    // This is 365 days after today, which lands a day before the same calendar date when a 29
    // February falls in between.
    e.YHDQDATE = today.addDays(365);
    e.YJBGZ = Money();
    return e;
}

Result<qint64> EmployeeService::save(const Employee &in, bool isAdd)
{
    const QString bm = text(in.BM);
    if (bm.isEmpty())
        return Result<qint64>::refuse(u"员工编号不能为空"_s, u"BM"_s);
    if (text(in.NAME).isEmpty())
        return Result<qint64>::refuse(u"员工姓名不能为空"_s, u"NAME"_s);

    // What is kept of the stored record (its dates, the card number that
    // follows the number, the accounts that follow a new number) is read
    // inside the transaction that writes it back, the row held until commit
    // (FOR UPDATE on a server).
    return TransactResult(m_db, u"保存失败：%1"_s, [&]() -> Result<qint64> {
        // Attendance finds staff by this number, so it stays unique when
        // changed as well as when added.
        const QVariant other = m_db.scalar(u"SELECT ID FROM BASE_YG WHERE BM = ? AND ID <> ?"_s,
                                           {bm, isAdd ? 0 : in.id});
        // On add the ID passed is 0, so any row with this number clashes; on change, the edited
        // row itself is excluded.
        if (other.isValid())
            return Result<qint64>::notice(u"员工编号重复，请重新录入编码"_s, u"BM"_s);

        std::optional<Employee> stored;
        if (!isAdd) {
            // The row is locked before it is read, so a concurrent save of the same employee
            // waits; find() then reads it inside the same transaction.
            m_db.scalar(u"SELECT ID FROM BASE_YG WHERE ID = ?"_s +
                            SqlDialect::forUpdate(m_db.engine()),
                        {in.id});
            stored = find(in.id);
            if (!stored)
                return Result<qint64>::refuse(u"该员工已被删除，请刷新列表"_s);
        }

        // The staff card number follows the employee number unless the record
        // carries a card number of its own.
        QString kqk = text(in.KQK);
        // Example: stored number 1001 with card 1001, the number changed to 1002 and the card left
        // at 1001, gives card 1002. A stored card 5555 stays 5555, and an empty card field takes
        // the number.
        if (kqk.isEmpty() || (stored && kqk == stored->KQK && stored->KQK == stored->BM))
            kqk = bm;

        QVariant leaving;
        // YMDATE is set from the clock on add; a change writes back the stored value, or NULL when
        // none is stored.
        QVariant created;
        if (isAdd) {
            leaving = dateValue(in.YHDQDATE);
            created = DateTimeText::toDb(m_clock.now());
        } else {
            // The leave date becomes today only when this edit turns an employed record into a
            // left one; otherwise the stored leave date is written back, whatever the form holds.
            const bool leavesNow = in.YST == Left && stored->YST == Employed;
            leaving = leavesNow ? dateValue(m_clock.today()) : dateValue(stored->YLDATE);
            created = stored->YMDATE.isValid() ? QVariant(DateTimeText::toDb(stored->YMDATE))
                                               : QVariant();
        }

        // The order must match the column lists of both the INSERT and the UPDATE; the UPDATE
        // appends the id as its last parameter.
        const QVariantList values = {bm,
                                     text(in.NAME),
                                     in.YSEX,
                                     dateValue(in.YDATE),
                                     text(in.YIDCARD),
                                     text(in.YTEL),
                                     text(in.YMAIL),
                                     text(in.YQQ),
                                     kqk,
                                     text(in.YADD),
                                     in.YJL,
                                     in.YJBGZ.toDb(),
                                     in.YXL,
                                     in.YZW,
                                     in.YBM,
                                     in.YPYTYPE,
                                     in.YST,
                                     dateValue(in.YRDATE),
                                     dateValue(in.YHDQDATE),
                                     leaving,
                                     created};

        qint64 id = in.id;
        if (isAdd) {
            id = m_db.insert(
                u"INSERT INTO BASE_YG (BM, NAME, YSEX, YDATE, YIDCARD, YTEL, YMAIL, "
                "YQQ, KQK, YADD, YJL, YJBGZ, YXL, YZW, YBM, YPYTYPE, YST, YRDATE, "
                "YHDQDATE, YLDATE, YMDATE) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                values);
        } else {
            QVariantList withId = values;
            withId << in.id;
            // Inside the same transaction, so the employee change and the account rename commit or
            // roll back together.
            m_db.change(u"UPDATE BASE_YG SET BM = ?, NAME = ?, YSEX = ?, YDATE = ?, YIDCARD = ?, "
                        "YTEL = ?, YMAIL = ?, YQQ = ?, KQK = ?, YADD = ?, YJL = ?, YJBGZ = ?, "
                        "YXL = ?, YZW = ?, YBM = ?, YPYTYPE = ?, YST = ?, YRDATE = ?, "
                        "YHDQDATE = ?, YLDATE = ?, YMDATE = ? WHERE ID = ?"_s,
                        withId);
            // Accounts name the person who uses them by employee number.
            if (stored->BM != bm)
                m_db.change(u"UPDATE BASE_USER SET UID = ? WHERE UID = ?"_s, {bm, stored->BM});
        }
        return Result<qint64>::success(id);
    });
}

Result<void> EmployeeService::remove(qint64 id)
{
    try {
        // Deleting a missing id succeeds, and accounts naming this employee's number are left as
        // they are.
        m_db.change(u"DELETE FROM BASE_YG WHERE ID = ?"_s, {id});
    } catch (const DbError &e) {
        return Result<void>::refuse(u"删除失败：%1"_s.arg(e.message()));
    }
    return Result<void>::success();
}

} // namespace velora
