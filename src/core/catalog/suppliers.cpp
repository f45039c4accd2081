/*
 * Maintains the BASE_CJ suppliers. save validates the entry, then runs the duplicate test, the
 * insert or update and the carrying of a changed code into BASE_CP inside one TransactResult call,
 * so a product never points at a code that was rolled back.
 */
#include "core/catalog/suppliers.h"

#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/db/sql_dialect.h"
#include "core/db/transact_result.h"
#include "core/shopdb/code_proposal.h"

using namespace Qt::Literals::StringLiterals;

namespace velora {

Table Suppliers::list() const
{
    return m_db.table(u"SELECT * FROM BASE_CJ ORDER BY ID ASC"_s);
}

std::optional<Supplier> Suppliers::load(qint64 id) const
{
    const Record r = m_db.row(u"SELECT * FROM BASE_CJ WHERE ID = ?"_s, {id});
    if (r.isEmpty())
        return std::nullopt;
    Supplier s;
    s.id = r.value(u"ID"_s).toLongLong();
    s.code = r.value(u"BM"_s).toString();
    s.name = r.value(u"NAME"_s).toString();
    s.tel = r.value(u"TEL"_s).toString();
    s.contact = r.value(u"LXMAN"_s).toString();
    s.email = r.value(u"EMAIL"_s).toString();
    s.fax = r.value(u"FAXNO"_s).toString();
    s.postcode = r.value(u"POSTNO"_s).toString();
    s.address = r.value(u"ADDR"_s).toString();
    s.bankAccount = r.value(u"BANKNO"_s).toString();
    s.remark = r.value(u"CSM"_s).toString();
    s.created = DateTimeText::fromDb(r.value(u"MDATE"_s));
    return s;
}

QString Suppliers::proposeCode() const
{
    return ProposeCode(m_db, CodeTable::Supplier);
}

Result<qint64> Suppliers::save(const Supplier &s)
{
    // The code is trimmed before the checks and before storing, so " C5 " is checked and saved as
    // "C5".
    const QString code = s.code.trimmed();
    if (code.isEmpty())
        return Result<qint64>::refuse(u"厂商编号不能为空"_s, u"BM"_s);
    // The checks run in this order and stop at the first empty field, returning its column name so
    // the editor can focus it.
    if (s.tel.trimmed().isEmpty())
        return Result<qint64>::refuse(u"厂商电话不能为空"_s, u"TEL"_s);
    if (s.name.trimmed().isEmpty())
        return Result<qint64>::refuse(u"厂商名称不能为空"_s, u"NAME"_s);

    // Only the code, name and telephone are trimmed; the other fields are stored as typed.
    const QVariantList values = {code,  s.name.trimmed(), s.tel.trimmed(), s.contact,     s.email,
                                 s.fax, s.postcode,       s.address,       s.bankAccount, s.remark};
    return TransactResult(m_db, u"保存失败：%1"_s, [&]() -> Result<qint64> {
        // Adding and changing a code are tested alike: products and stock
        // lines find their supplier by this code.
        const QVariant taken =
            m_db.scalar(u"SELECT ID FROM BASE_CJ WHERE UPPER(BM) = UPPER(?) AND ID <> ? LIMIT 1"_s,
                        {code, s.id});
        // A taken code is returned as a notice rather than an error, so the window can show it
        // differently.
        if (taken.isValid())
            return Result<qint64>::notice(u"编码重复，请重新录入编码"_s, u"BM"_s);

        if (s.id == 0) {
            QVariantList row = values;
            // MDATE is set only when adding, from the injected clock's date; an edit never changes
            // it.
            row << DateTimeText::toDb(m_clock.today());
            const qint64 id = m_db.insert(u"INSERT INTO BASE_CJ (BM, NAME, TEL, LXMAN, EMAIL, "
                                          u"FAXNO, POSTNO, ADDR, BANKNO, CSM, "
                                          "MDATE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                                          row);
            return Result<qint64>::success(id);
        }

        // Products follow the code read here: held until commit (FOR UPDATE
        // on a server) so that another desk's change of it cannot slip in.
        const QVariant oldCode = m_db.scalar(u"SELECT BM FROM BASE_CJ WHERE ID = ?"_s +
                                                 SqlDialect::forUpdate(m_db.engine()),
                                             {s.id});
        // An invalid result means the row was deleted since it was loaded, and nothing is written.
        if (!oldCode.isValid())
            return Result<qint64>::refuse(u"该记录已不存在"_s);
        QVariantList row = values;
        row << s.id;
        m_db.change(
            u"UPDATE BASE_CJ SET BM = ?, NAME = ?, TEL = ?, LXMAN = ?, EMAIL = ?, FAXNO = ?, "
            "POSTNO = ?, ADDR = ?, BANKNO = ?, CSM = ? WHERE ID = ?"_s,
            row);
        // Products are repointed only when the code text differs exactly, so changing "C5" to "c5"
        // also rewrites FGHS. The match uses the old code read above, not the editor's copy.
        if (oldCode.toString() != code)
            m_db.change(u"UPDATE BASE_CP SET FGHS = ? WHERE FGHS = ?"_s,
                        {code, oldCode.toString()});
        return Result<qint64>::success(s.id);
    });
}

Result<void> Suppliers::remove(qint64 id)
{
    try {
        // Removing an ID that no longer exists changes no row and still reports success.
        m_db.change(u"DELETE FROM BASE_CJ WHERE ID = ?"_s, {id});
    } catch (const DbError &e) {
        return Result<void>::refuse(u"删除失败：%1"_s.arg(e.message()));
    }
    return Result<void>::success();
}

} // namespace velora
