/*
 * Keeps the rows of BASE_LB whose FTYPE is this object's kind: it lists them, loads them and adds,
 * edits or deletes them. `save` checks its input before the transaction. Inside the transaction it
 * checks that the code is free across both kinds, then inserts, or locks, rereads and updates the
 * row. A changed code is carried into the matching item table and the commission tiers. `canEdit`
 * and `remove` turn a `DbError` into a refusal that holds its message.
 */
#include "core/catalog/catalog_categories.h"

#include "core/db/database.h"
#include "core/db/sql_dialect.h"
#include "core/db/transact_result.h"
#include "core/shopdb/code_proposal.h"

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

// Maps the ID, BM and NAME columns, the only ones that `list` and `load` select.
Category categoryFrom(const Record &r)
{
    return {r.value(u"ID"_s).toLongLong(), r.value(u"BM"_s).toString(),
            r.value(u"NAME"_s).toString()};
}

} // namespace

// `order` only picks one of two fixed SQL texts: any value other than descending gives ascending.
QVector<Category> CatalogCategories::list(Qt::SortOrder order) const
{
    QVector<Category> out;
    const Table rows =
        m_db.table(order == Qt::DescendingOrder
                       ? u"SELECT ID, BM, NAME FROM BASE_LB WHERE FTYPE = ? ORDER BY BM DESC"_s
                       : u"SELECT ID, BM, NAME FROM BASE_LB WHERE FTYPE = ? ORDER BY BM ASC"_s,
                   {ftype()});
    for (const Record &r : rows)
        out.push_back(categoryFrom(r));
    return out;
}

// The FTYPE filter means an id of the other kind gives nothing, just as a missing row does.
std::optional<Category> CatalogCategories::load(qint64 id) const
{
    const Record r =
        m_db.row(u"SELECT ID, BM, NAME FROM BASE_LB WHERE ID = ? AND FTYPE = ?"_s, {id, ftype()});
    if (r.isEmpty())
        return std::nullopt;
    return categoryFrom(r);
}

QString CatalogCategories::proposeCode() const
{
    return ProposeCode(m_db, CodeTable::Category);
}

bool CatalogCategories::isBaseCode(const QString &code)
{
    // The code is trimmed and compared exactly, so " 1003 " counts as delivered but "L1003" does
    // not.
    const QString c = code.trimmed();
    return c == u"1001" || c == u"1002" || c == u"1003" || c == u"1004" || c == u"1005";
}

Result<void> CatalogCategories::canEdit(qint64 id) const
{
    const QString refused = u"基础信息不能修改"_s;
    // The root (id 0 or below) gets the same text as a delivered category.
    if (id <= 0)
        return Result<void>::refuse(refused);
    // A `DbError` from the read becomes a refusal with its message instead of leaving this method.
    try {
        const std::optional<Category> c = load(id);
        if (!c)
            return Result<void>::refuse(u"该类别已不存在"_s);
        if (isBaseCode(c->code))
            return Result<void>::refuse(refused);
    } catch (const DbError &e) {
        return Result<void>::refuse(e.message());
    }
    return Result<void>::success();
}

Result<qint64> CatalogCategories::save(const Category &category)
{
    const QString code = category.code.trimmed();
    const QString name = category.name.trimmed();
    if (code.isEmpty())
        return Result<qint64>::refuse(u"编码不能为空"_s, u"BM"_s);
    if (name.isEmpty())
        return Result<qint64>::refuse(u"名称不能为空"_s, u"NAME"_s);
    // The duplicate check applies UPPER to both sides, so "l01" clashes with "L01". `ID <> ?`
    // leaves out the row being edited.
    return TransactResult(m_db, u"保存失败：%1"_s, [&]() -> Result<qint64> {
        // One code space for both kinds: an item's category code must say
        // which category it is whatever list it is shown in.
        const QVariant taken =
            m_db.scalar(u"SELECT ID FROM BASE_LB WHERE UPPER(BM) = UPPER(?) AND ID <> ? LIMIT 1"_s,
                        {code, category.id});
        if (taken.isValid())
            return Result<qint64>::notice(u"编码重复，请重新录入编码"_s, u"BM"_s);

        if (category.id == 0) {
            const qint64 id = m_db.insert(
                u"INSERT INTO BASE_LB (BM, NAME, FTYPE) VALUES (?, ?, ?)"_s, {code, name, ftype()});
            return Result<qint64>::success(id);
        }

        // Items and tiers follow the code read here: the row is held until
        // commit (FOR UPDATE on a server) so that another desk's change of it
        // cannot slip in between.
        m_db.scalar(u"SELECT ID FROM BASE_LB WHERE ID = ?"_s + SqlDialect::forUpdate(m_db.engine()),
                    {category.id});
        // Reread after the lock and checked again, because `canEdit` ran outside this transaction.
        const std::optional<Category> old = load(category.id);
        if (!old)
            return Result<qint64>::refuse(u"该类别已不存在"_s);
        if (isBaseCode(old->code))
            return Result<qint64>::refuse(u"基础信息不能修改"_s);
        m_db.change(u"UPDATE BASE_LB SET BM = ?, NAME = ? WHERE ID = ?"_s,
                    {code, name, category.id});
        // The comparison is case sensitive, so "l01" to "L01" also cascades. Example: a service
        // category renamed from L01 to L05 moves the BASE_FW rows with FLB L01 and the
        // YG_TC_LJ_SET rows with LB 1 and TLB L01 to L05. A product category uses BASE_CP and LB
        // 2.
        if (old->code != code) {
            // Items and the progressive tiers limited to this category follow
            // the new code; stock lines keep the code they were written with.
            const bool service = m_kind == CategoryKind::Service;
            m_db.change(service ? u"UPDATE BASE_FW SET FLB = ? WHERE FLB = ?"_s
                                : u"UPDATE BASE_CP SET FLB = ? WHERE FLB = ?"_s,
                        {code, old->code});
            m_db.change(u"UPDATE YG_TC_LJ_SET SET TLB = ? WHERE LB = ? AND TLB = ?"_s,
                        {code, service ? 1 : 2, old->code});
        }
        return Result<qint64>::success(category.id);
    });
}

Result<void> CatalogCategories::remove(qint64 id)
{
    try {
        // Filtered by FTYPE, so the id of a category of the other kind deletes nothing. A
        // `DbError` becomes "删除失败：" plus its message.
        m_db.change(u"DELETE FROM BASE_LB WHERE ID = ? AND FTYPE = ?"_s, {id, ftype()});
    } catch (const DbError &e) {
        return Result<void>::refuse(u"删除失败：%1"_s.arg(e.message()));
    }
    return Result<void>::success();
}

} // namespace velora
