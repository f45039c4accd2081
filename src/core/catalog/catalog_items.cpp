/*
 * Serves service items and products through one class: `m_kind` picks the table (BASE_FW or
 * BASE_CP) and the XMLB class of the card discount rows. `save` builds parallel column and value
 * lists. Inside one transaction it checks the code within the table, then either inserts, or locks
 * the old code, updates the row and carries a changed code into the rows that refer to it. `load`
 * splits the one TCJE column into an amount or a percent by commission method.
 */
#include "core/catalog/catalog_items.h"

#include "core/catalog/commission_methods.h"
#include "core/db/sql_dialect.h"
#include "core/db/transact_result.h"
#include "core/dictionary/dictionary.h"
#include "core/shopdb/code_proposal.h"

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

// Stored as 1 or 0. `load` reads back with `== 1`, so any other stored value counts as off.
int flag(bool on)
{
    return on ? 1 : 0;
}

} // namespace

QString CatalogItems::table() const
{
    return m_kind == ItemKind::Service ? u"BASE_FW"_s : u"BASE_CP"_s;
}

// The XMLB value by which BASE_CARD_ZK tells service rows from product rows. `carryCodeChange` and
// `cardDiscounts` use it.
QString CatalogItems::itemClass() const
{
    return m_kind == ItemKind::Service ? u"1001"_s : u"1002"_s;
}

Table CatalogItems::list(const std::optional<QString> &categoryCode) const
{
    // Table names and category kinds are our own constants, never input.
    const int ftype = m_kind == ItemKind::Service ? 2 : 1;
    QString sql = u"SELECT *, %1 AS FDW_C, "
                  "(SELECT NAME FROM BASE_LB WHERE FTYPE = %2 AND BM = %3.FLB) AS FLB_C FROM %3"_s
                      .arg(Dictionary::NameSql(Dict::Unit, table() + u".FDW"_s))
                      .arg(ftype)
                      .arg(table());
    // With a code, only items whose FLB equals it are listed; without one, every row is. Both
    // orders are by BM descending.
    if (categoryCode) {
        sql += u" WHERE FLB = ? ORDER BY BM DESC"_s;
        return m_db.table(sql, {*categoryCode});
    }
    sql += u" ORDER BY BM DESC"_s;
    return m_db.table(sql);
}

std::optional<CatalogItem> CatalogItems::load(qint64 id) const
{
    const Record r = m_db.row(u"SELECT * FROM %1 WHERE ID = ?"_s.arg(table()), {id});
    if (r.isEmpty())
        return std::nullopt;
    CatalogItem it;
    it.id = r.value(u"ID"_s).toLongLong();
    it.code = r.value(u"BM"_s).toString();
    it.name = r.value(u"NAME"_s).toString();
    it.pinyin = r.value(u"FPY"_s).toString();
    it.barcode = r.value(u"FTM"_s).toString();
    it.category = r.value(u"FLB"_s).toString();
    it.unit = r.value(u"FDW"_s).toString();
    it.price = Money::fromDb(r.value(u"FJG"_s));
    it.cost = Money::fromDb(r.value(u"FCB"_s));
    it.remark = r.value(u"FSM"_s).toString();
    it.enabled = r.value(u"FZT"_s).toInt() == 1;
    it.discount = r.value(u"FDZ"_s).toInt() == 1;
    it.points = r.value(u"FJF"_s).toInt() == 1;
    // The method is normalised on both load and save. For a method that is neither an amount nor a
    // percent, both commission fields keep their zero defaults.
    it.commissionMethod = NormalizedCommissionMethod(r.value(u"TC_TYPE"_s).toInt());
    if (CommissionIsAmount(it.commissionMethod))
        it.commissionAmount = Money::fromDb(r.value(u"TCJE"_s));
    else if (CommissionIsPercent(it.commissionMethod))
        it.commissionPercent = Rate::fromDb(r.value(u"TCJE"_s));
    // The product-only columns are read only for products; a service leaves them at 0 or empty.
    if (m_kind == ItemKind::Product) {
        it.supplier = r.value(u"FGHS"_s).toString();
        it.shelfLife = r.value(u"FBZQ"_s).toInt();
        it.stockMax = r.value(u"FKCSX"_s).toInt();
        it.stockMin = r.value(u"FKCXX"_s).toInt();
    }
    return it;
}

QString CatalogItems::proposeCode() const
{
    return ProposeCode(m_db,
                       m_kind == ItemKind::Service ? CodeTable::ServiceItem : CodeTable::Product);
}

Result<qint64> CatalogItems::save(const CatalogItem &item)
{
    const QString code = item.code.trimmed();
    const QString name = item.name.trimmed();
    if (code.isEmpty())
        return Result<qint64>::refuse(u"项目编码不能为空"_s, u"BM"_s);
    if (name.isEmpty())
        return Result<qint64>::refuse(u"项目名称不能为空"_s, u"NAME"_s);

    // Example: method 1 with 5 yuan stores the amount 5 in TCJE. A percent method stores the
    // rate's own database form. Any other method stores zero money.
    const int method = NormalizedCommissionMethod(item.commissionMethod);
    // Without a commission method there is no commission amount either.
    QVariant commission = Money().toDb();
    if (CommissionIsAmount(method))
        commission = item.commissionAmount.toDb();
    else if (CommissionIsPercent(method))
        commission = item.commissionPercent.toDb();
    // `values` and `columns` must stay in the same order. The product extras are appended to both
    // together, and the INSERT and UPDATE below are built from that one order.
    QVariantList values = {code,
                           name,
                           item.pinyin.trimmed(),
                           item.remark,
                           item.price.toDb(),
                           commission,
                           item.cost.toDb(),
                           item.barcode.trimmed(),
                           item.category,
                           item.unit,
                           flag(item.enabled),
                           flag(item.discount),
                           flag(item.points),
                           method};
    QStringList columns = {u"BM"_s,   u"NAME"_s, u"FPY"_s, u"FSM"_s,    u"FJG"_s,
                           u"TCJE"_s, u"FCB"_s,  u"FTM"_s, u"FLB"_s,    u"FDW"_s,
                           u"FZT"_s,  u"FDZ"_s,  u"FJF"_s, u"TC_TYPE"_s};
    if (m_kind == ItemKind::Product) {
        columns << u"FKCSX"_s << u"FKCXX"_s << u"FBZQ"_s << u"FGHS"_s;
        values << item.stockMax << item.stockMin << item.shelfLife << item.supplier;
    }

    return TransactResult(m_db, u"保存失败：%1"_s, [&]() -> Result<qint64> {
        // The check covers only this table and ignores case, so a service and a product may share
        // a code.
        const QVariant taken = m_db.scalar(
            u"SELECT ID FROM %1 WHERE UPPER(BM) = UPPER(?) AND ID <> ? LIMIT 1"_s.arg(table()),
            {code, item.id});
        if (taken.isValid())
            return Result<qint64>::notice(u"项目编码重复，请重新录入编码"_s, u"BM"_s);

        if (item.id == 0) {
            QStringList marks;
            for (qsizetype i = 0; i < columns.size(); ++i)
                marks << u"?"_s;
            const qint64 id = m_db.insert(u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(
                                              table(), columns.join(u", "_s), marks.join(u", "_s)),
                                          values);
            return Result<qint64>::success(id);
        }

        // Rules, counted items and members follow the code read here: held
        // until commit (FOR UPDATE on a server) so that another desk's change
        // of it cannot slip in between.
        const QVariant oldCode = m_db.scalar(u"SELECT BM FROM %1 WHERE ID = ?"_s.arg(table()) +
                                                 SqlDialect::forUpdate(m_db.engine()),
                                             {item.id});
        // A row deleted meanwhile gives a refusal before any UPDATE runs.
        if (!oldCode.isValid())
            return Result<qint64>::refuse(u"该记录已不存在"_s);
        QStringList sets;
        for (const QString &c : columns)
            sets << c + u" = ?"_s;
        // The SET list binds `values` in column order, and the item's id goes last for `WHERE ID =
        // ?`.
        QVariantList row = values;
        row << item.id;
        m_db.change(u"UPDATE %1 SET %2 WHERE ID = ?"_s.arg(table(), sets.join(u", "_s)), row);
        // The comparison with the stored code is case sensitive, so a change of case alone is
        // carried too.
        if (oldCode.toString() != code)
            carryCodeChange(oldCode.toString(), code);
        return Result<qint64>::success(item.id);
    });
}

// Runs inside the transaction of `save`. It rewrites the discount rows of this class, and for
// services also the counted-item rules, the position commission rules, the members' remaining uses
// and their card slots.
void CatalogItems::carryCodeChange(const QString &oldCode, const QString &newCode)
{
    m_db.change(u"UPDATE BASE_CARD_ZK SET XMBM = ? WHERE XMLB = ? AND XMBM = ?"_s,
                {newCode, itemClass(), oldCode});
    if (m_kind == ItemKind::Product)
        return;
    // Only services are counted items and carry position commission rules.
    m_db.change(u"UPDATE BASE_CARD_JC SET JCXM = ? WHERE JCXM = ?"_s, {newCode, oldCode});
    m_db.change(u"UPDATE YG_TC_SET SET BM = ? WHERE LB = 1 AND BM = ?"_s, {newCode, oldCode});
    // The members' remaining uses are balances, not history: the cashier
    // finds them by the service code.
    m_db.change(u"UPDATE BASE_KH_JC SET JCXM = ? WHERE JCXM = ?"_s, {newCode, oldCode});
    // Example: renaming service S01 to S09 also changes a member whose KJCXM3 holds S01, one
    // statement for each of the four slot columns.
    for (int slot = 1; slot <= 4; ++slot)
        m_db.change(u"UPDATE BASE_KH SET KJCXM%1 = ? WHERE KJCXM%1 = ?"_s.arg(slot),
                    {newCode, oldCode});
}

Result<void> CatalogItems::remove(qint64 id)
{
    try {
        // A `DbError`, for example from the database refusing the delete, becomes "删除失败：" plus its
        // message.
        m_db.change(u"DELETE FROM %1 WHERE ID = ?"_s.arg(table()), {id});
    } catch (const DbError &e) {
        return Result<void>::refuse(u"删除失败：%1"_s.arg(e.message()));
    }
    return Result<void>::success();
}

Table CatalogItems::cardDiscounts(const QString &itemCode) const
{
    // The discount rows of this item class and code, each with the NAME of its card type looked up
    // in BASE_CARD by KBM, highest ID first.
    return m_db.table(u"SELECT BASE_CARD_ZK.*, (SELECT NAME FROM BASE_CARD WHERE BASE_CARD.BM = "
                      "BASE_CARD_ZK.KBM) AS CardType FROM BASE_CARD_ZK WHERE XMLB = ? AND XMBM = ? "
                      "ORDER BY ID DESC"_s,
                      {itemClass(), itemCode});
}

} // namespace velora
