/*
 * Manages card types in BASE_CARD and their counted items in BASE_CARD_JC, and lists the service
 * categories and items the card type window picks from. save checks the fields, then in one
 * transaction checks that the code is free and inserts or updates. When the code changes, it
 * carries the new code over to counted items, per-item discounts and members holding the type.
 * remove refuses a type any member holds, asks the user, then deletes the type with its counted
 * items and per-item discounts. Refusals and database errors come back as Result values for the
 * window to show.
 */
#include "core/cards/card_type_service.h"

#include "core/base/interaction.h"
#include "core/db/sql_dialect.h"
#include "core/db/transact_result.h"
#include "core/dictionary/dictionary.h"
#include "core/shopdb/code_proposal.h"

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

// KCST is true only for the text "1", so a null or any other value reads as not offered at issue.
CardType fromRow(const Record &r)
{
    CardType t;
    t.BM = r.value(u"BM"_s).toString();
    t.NAME = r.value(u"NAME"_s).toString();
    t.LB = r.value(u"LB"_s).toString();
    t.VM = r.value(u"VM"_s).toInt();
    t.MZ = Money::fromDb(r.value(u"MZ"_s));
    t.ZSJF = r.value(u"ZSJF"_s).toInt();
    t.FWZK = Rate::fromDb(r.value(u"FWZK"_s));
    t.CPZK = Rate::fromDb(r.value(u"CPZK"_s));
    t.FWJF = Rate::fromDb(r.value(u"FWJF"_s));
    t.CPJF = Rate::fromDb(r.value(u"CPJF"_s));
    t.CKJF = Money::fromDb(r.value(u"CKJF"_s));
    t.KCST = r.value(u"KCST"_s).toString() == u"1";
    return t;
}

} // namespace

Table CardTypeService::list() const
{
    // LB_C is the category name from the dictionary's SQL expression, so the list shows the name
    // beside the code.
    return m_db.table(u"SELECT BASE_CARD.*, %1 AS LB_C FROM BASE_CARD ORDER BY ID"_s.arg(
        Dictionary::NameSql(Dict::CardCategory, u"BASE_CARD.LB"_s)));
}

Table CardTypeService::enabled() const
{
    return m_db.table(u"SELECT * FROM BASE_CARD WHERE KCST = 1 ORDER BY BM ASC"_s);
}

std::optional<CardType> CardTypeService::find(const QString &code) const
{
    const Record r = m_db.row(u"SELECT * FROM BASE_CARD WHERE BM = ?"_s, {code});
    // An empty record means no row has that code.
    if (r.isEmpty())
        return std::nullopt;
    return fromRow(r);
}

CardType CardTypeService::blank() const
{
    CardType t;
    // A new type starts with the code ProposeCode suggests; every other field keeps CardType's
    // defaults.
    t.BM = ProposeCode(m_db, CodeTable::CardType);
    return t;
}

Result<QString> CardTypeService::save(const CardType &in, const QString &referenceCode, bool isNew)
{
    // The trimmed code is the one checked, stored and returned; referenceCode is compared as
    // given.
    const QString code = in.BM.trimmed();
    if (code.isEmpty())
        return Result<QString>::refuse(u"会员卡编码不能为空"_s, u"BM"_s);
    if (in.NAME.trimmed().isEmpty())
        return Result<QString>::refuse(u"会员卡名称不能为空"_s, u"NAME"_s);
    // Deposits divide by it; 999999 is how a shop says "no deposit points".
    if (in.CKJF.isZero() || in.CKJF.isNegative())
        return Result<QString>::refuse(
            u"该数字不能为0\n若充值10元积1分，请设为10\n若充值不积分，请设为999999"_s, u"CKJF"_s);
    // The field named is FWZK when the service factor fails, otherwise CPZK.
    if (!in.FWZK.isPositive() || !in.CPZK.isPositive())
        return Result<QString>::refuse(u"消费服务折扣，产品消费折扣都不能为0，无打折其数值为1"_s,
                                       !in.FWZK.isPositive() ? u"FWZK"_s : u"CPZK"_s);

    // The duplicate check and the writes run inside TransactResult with this failure text.
    return TransactResult(m_db, u"保存失败：%1"_s, [&]() -> Result<QString> {
        // The duplicate check runs only for a new type or a changed code; otherwise an unchanged
        // code would find its own row.
        if (isNew || code != referenceCode) {
            const QVariant taken = m_db.scalar(u"SELECT ID FROM BASE_CARD WHERE BM = ?"_s, {code});
            if (taken.isValid())
                return Result<QString>::refuse(u"编码重复，请重新录入编码"_s, u"BM"_s);
        }
        if (isNew) {
            // LB is written only here; the update below leaves a stored category as it is.
            m_db.insert(u"INSERT INTO BASE_CARD (BM, NAME, LB, VM, MZ, ZSJF, FWZK, CPZK, FWJF, "
                        "CPJF, CKJF, KCST) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                        {code, in.NAME.trimmed(), in.LB, in.VM, in.MZ.toDb(), in.ZSJF,
                         in.FWZK.toDb(), in.CPZK.toDb(), in.FWJF.toDb(), in.CPJF.toDb(),
                         in.CKJF.toDb(), in.KCST ? 1 : 0});
        } else {
            // Matches on the old code, referenceCode, because BM itself may be changing.
            const int changed = m_db.change(
                u"UPDATE BASE_CARD SET BM = ?, NAME = ?, VM = ?, MZ = ?, ZSJF = ?, FWZK = ?, "
                "CPZK = ?, FWJF = ?, CPJF = ?, CKJF = ?, KCST = ? WHERE BM = ?"_s,
                {code, in.NAME.trimmed(), in.VM, in.MZ.toDb(), in.ZSJF, in.FWZK.toDb(),
                 in.CPZK.toDb(), in.FWJF.toDb(), in.CPJF.toDb(), in.CKJF.toDb(), in.KCST ? 1 : 0,
                 referenceCode});
            // Zero rows changed means the type was deleted since the list was read.
            if (changed == 0)
                return Result<QString>::refuse(u"该会员卡类型已被删除，请刷新列表"_s);
            if (code != referenceCode) {
                // Rules and current holders follow the type; the card log and
                // slips keep the code they were written with.
                m_db.change(u"UPDATE BASE_CARD_JC SET BM = ? WHERE BM = ?"_s,
                            {code, referenceCode});
                m_db.change(u"UPDATE BASE_CARD_ZK SET KBM = ? WHERE KBM = ?"_s,
                            {code, referenceCode});
                m_db.change(u"UPDATE BASE_KH SET HYCARD = ? WHERE HYCARD = ?"_s,
                            {code, referenceCode});
            }
        }
        // Returns the trimmed code now stored, which differs from referenceCode after a rename.
        return Result<QString>::success(code);
    });
}

Result<bool> CardTypeService::remove(const QString &code, Interaction &ui)
{
    try {
        // One holder is enough to refuse, and this check runs before the user is asked.
        const QVariant holder =
            m_db.scalar(u"SELECT ID FROM BASE_KH WHERE HYCARD = ? LIMIT 1"_s, {code});
        if (holder.isValid())
            return Result<bool>::refuse(
                u"会员卡类型已经被会员使用，请先在会员管理中删除所有使用此会员卡类型的会员，再删除此会员类型。"_s);
    } catch (const DbError &e) {
        return Result<bool>::refuse(u"删除失败：%1"_s.arg(e.message()));
    }
    // Answering No returns success with false: nothing is deleted.
    if (!ui.ask(u"是否删除这条记录"_s))
        return Result<bool>::success(false);
    return TransactResult(m_db, u"删除失败：%1"_s, [&] {
        // Counted items and discounts go before the type's row, all in the same transaction.
        m_db.change(u"DELETE FROM BASE_CARD_JC WHERE BM = ?"_s, {code});
        // A later type can be given the same code again; it must not inherit
        // the old type's per-item discounts.
        m_db.change(u"DELETE FROM BASE_CARD_ZK WHERE KBM = ?"_s, {code});
        m_db.change(u"DELETE FROM BASE_CARD WHERE BM = ?"_s, {code});
        return Result<bool>::success(true);
    });
}

QVector<CountedItem> CardTypeService::countedItems(const QString &code) const
{
    QVector<CountedItem> out;
    QSqlQuery q =
        m_db.exec(u"SELECT BASE_CARD_JC.ID, BASE_CARD_JC.JCXM, "
                  "(SELECT NAME FROM BASE_FW WHERE BASE_FW.BM = BASE_CARD_JC.JCXM) AS JCXM_C, "
                  "BASE_CARD_JC.YC, BASE_CARD_JC.JG FROM BASE_CARD_JC WHERE BASE_CARD_JC.BM = ? "
                  "ORDER BY BASE_CARD_JC.ID"_s,
                  {code});
    while (q.next())
        out.push_back({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                       q.value(3).toInt(), Money::fromDb(q.value(4))});
    return out;
}

Result<int> CardTypeService::addCountedItems(const QString &code, const QStringList &serviceCodes)
{
    if (code.trimmed().isEmpty())
        return Result<int>::refuse(u"会员卡编码不能为空"_s);
    return TransactResult(m_db, u"保存失败：%1"_s, [&] {
        // Two desks adding one item to the same type must not both find it
        // missing: the type's row is held until commit (FOR UPDATE on a
        // server).
        m_db.scalar(u"SELECT ID FROM BASE_CARD WHERE BM = ?"_s +
                        SqlDialect::forUpdate(m_db.engine()),
                    {code});
        int added = 0;
        for (const QString &service : serviceCodes) {
            // Counted services are skipped, so a code listed twice, or one already present, is
            // added once; the check sees rows inserted earlier in this transaction.
            const QVariant present = m_db.scalar(
                u"SELECT ID FROM BASE_CARD_JC WHERE BM = ? AND JCXM = ?"_s, {code, service});
            if (present.isValid())
                continue;
            const Record fw = m_db.row(u"SELECT FJG FROM BASE_FW WHERE BM = ?"_s, {service});
            if (fw.isEmpty())
                continue; // gone since the list was read
            // A new counted item takes the service's current price FJG per use and starts at 0
            // uses.
            const Money price = Money::fromDb(fw.value(u"FJG"_s));
            m_db.insert(u"INSERT INTO BASE_CARD_JC (BM, JCXM, YC, JG) VALUES (?, ?, 0, ?)"_s,
                        {code, service, price.toDb()});
            ++added;
        }
        // Counts only rows inserted: three codes, one present and one gone, give 1.
        return Result<int>::success(added);
    });
}

Result<void> CardTypeService::saveCountedItem(qint64 id, int uses, Money price)
{
    // Zero uses is allowed; only negative values are refused.
    if (uses < 0)
        return Result<void>::refuse(u"可用次数不能小于0"_s, u"YC"_s);
    if (price.isNegative())
        return Result<void>::refuse(u"单次价格不能小于0"_s, u"JG"_s);
    try {
        // An id that no longer exists changes nothing and still reports success.
        m_db.change(u"UPDATE BASE_CARD_JC SET YC = ?, JG = ? WHERE ID = ?"_s,
                    {uses, price.toDb(), id});
    } catch (const DbError &e) {
        return Result<void>::refuse(u"保存失败：%1"_s.arg(e.message()));
    }
    return Result<void>::success();
}

Result<void> CardTypeService::removeCountedItem(qint64 id)
{
    try {
        m_db.change(u"DELETE FROM BASE_CARD_JC WHERE ID = ?"_s, {id});
    } catch (const DbError &e) {
        return Result<void>::refuse(u"删除失败：%1"_s.arg(e.message()));
    }
    return Result<void>::success();
}

Table CardTypeService::serviceCategories() const
{
    // Only BASE_LB rows with FTYPE = 2, in descending code order.
    return m_db.table(u"SELECT BM, NAME FROM BASE_LB WHERE FTYPE = 2 ORDER BY BM DESC"_s);
}

Table CardTypeService::services(const QString &category, const QString &pinyin) const
{
    // WHERE 1 = 1 lets each filter below be appended with AND.
    QString sql =
        u"SELECT BASE_FW.ID, BASE_FW.BM, BASE_FW.NAME, BASE_FW.FPY, "
        "(SELECT NAME FROM BASE_LB WHERE BASE_LB.BM = BASE_FW.FLB) AS FLB_C, "
        "%1 AS FDW_C, BASE_FW.FJG, BASE_FW.FDZ, BASE_FW.FJF FROM BASE_FW WHERE 1 = 1"_s.arg(
            Dictionary::NameSql(Dict::Unit, u"BASE_FW.FDW"_s));
    QVariantList values;
    // An empty category lists services of every category.
    if (!category.isEmpty()) {
        sql += u" AND BASE_FW.FLB = ?"_s;
        values << category;
    }
    const QString typed = pinyin.trimmed();
    if (!typed.isEmpty()) {
        // A plain substring test: the typed text is never a pattern.
        sql += u" AND "_s + SqlDialect::containsIgnoringCase(u"BASE_FW.FPY"_s);
        // The typed text is bound as a value, never spliced into the SQL text.
        values << SqlDialect::containsPattern(typed);
    }
    sql += u" ORDER BY BASE_FW.BM DESC"_s;
    return m_db.table(sql, values);
}

} // namespace velora
