/*
 * Reads and writes BASE_CARD_ZK rows, the per-item discounts of card types, and lists the BASE_FW
 * or BASE_CP items they attach to. save checks the fields first. Inside a try block it then
 * confirms the card type exists and that no other row has the same card type, class and item,
 * before inserting or updating. A DbError from any call becomes a refusal carrying its message.
 */
#include "core/cards/card_item_discount_service.h"

using namespace Qt::Literals::StringLiterals;

namespace velora {

Table CardItemDiscountService::items(const QString &xmlb) const
{
    // Any class other than Product lists service items, so an unknown class reads BASE_FW.
    const QString table = xmlb == Product ? u"BASE_CP"_s : u"BASE_FW"_s;
    return m_db.table(u"SELECT ID, BM, NAME FROM %1 ORDER BY BM"_s.arg(table));
}

QVector<CardItemDiscount> CardItemDiscountService::overrides(const QString &xmlb,
                                                             const QString &xmbm) const
{
    QVector<CardItemDiscount> out;
    // The card type's name comes from a correlated subquery; a KBM without a BASE_CARD row gives a
    // null name, read as empty text.
    QSqlQuery q = m_db.exec(
        u"SELECT ID, KBM, (SELECT NAME FROM BASE_CARD WHERE BASE_CARD.BM = BASE_CARD_ZK.KBM), "
        "XMLB, XMBM, FWZK, FWJF FROM BASE_CARD_ZK WHERE XMLB = ? AND XMBM = ? ORDER BY ID DESC"_s,
        {xmlb, xmbm});
    while (q.next()) {
        CardItemDiscount d;
        d.id = q.value(0).toLongLong();
        d.KBM = q.value(1).toString();
        d.KBM_C = q.value(2).toString();
        d.XMLB = q.value(3).toString();
        d.XMBM = q.value(4).toString();
        d.FWZK = Rate::fromDb(q.value(5));
        d.FWJF = Rate::fromDb(q.value(6));
        out.push_back(d);
    }
    return out;
}

CardItemDiscount CardItemDiscountService::blank(const QString &xmlb, const QString &xmbm)
{
    CardItemDiscount d;
    d.XMLB = xmlb;
    d.XMBM = xmbm;
    return d;
}

Result<qint64> CardItemDiscountService::save(const CardItemDiscount &d)
{
    // The item is checked before the card type, so a row missing both reports the item.
    if (d.XMBM.trimmed().isEmpty() || (d.XMLB != ServiceItem && d.XMLB != Product))
        return Result<qint64>::refuse(u"请先选定服务项目或产品"_s, u"XMBM"_s);
    if (d.KBM.trimmed().isEmpty())
        return Result<qint64>::refuse(u"请选择会员卡类型"_s, u"KBM"_s);
    if (!d.FWZK.isPositive())
        return Result<qint64>::refuse(u"折扣不能为0，无打折其数值为1"_s, u"FWZK"_s);
    try {
        if (!m_db.scalar(u"SELECT ID FROM BASE_CARD WHERE BM = ?"_s, {d.KBM}).isValid())
            return Result<qint64>::refuse(u"请选择会员卡类型"_s, u"KBM"_s);
        // Excluding the row's own id lets an edit keep its card type. A new row has id 0, which
        // matches no stored row, so any existing row for that type and item refuses it.
        const QVariant other = m_db.scalar(
            u"SELECT ID FROM BASE_CARD_ZK WHERE KBM = ? AND XMLB = ? AND XMBM = ? AND ID <> ?"_s,
            {d.KBM, d.XMLB, d.XMBM, d.id});
        if (other.isValid())
            return Result<qint64>::refuse(u"该会员卡类型已设置此项目的折扣"_s, u"KBM"_s);
        if (d.id == 0) {
            // Returns the id the insert gives, so the caller knows the stored row.
            const qint64 id = m_db.insert(
                u"INSERT INTO BASE_CARD_ZK (KBM, XMLB, XMBM, FWZK, FWJF) VALUES (?, ?, ?, ?, ?)"_s,
                {d.KBM, d.XMLB, d.XMBM, d.FWZK.toDb(), d.FWJF.toDb()});
            return Result<qint64>::success(id);
        }
        // XMLB and XMBM stay as stored: an override stays with its item, and only its card type
        // and rates change.
        const int changed =
            m_db.change(u"UPDATE BASE_CARD_ZK SET KBM = ?, FWZK = ?, FWJF = ? WHERE ID = ?"_s,
                        {d.KBM, d.FWZK.toDb(), d.FWJF.toDb(), d.id});
        // No row changed means the id was deleted since the list was read.
        if (changed == 0)
            return Result<qint64>::refuse(u"该折扣已被删除，请刷新列表"_s);
        return Result<qint64>::success(d.id);
    } catch (const DbError &e) {
        return Result<qint64>::refuse(u"保存失败：%1"_s.arg(e.message()));
    }
}

Result<void> CardItemDiscountService::remove(qint64 id)
{
    try {
        // An id that is already gone changes nothing and still reports success.
        m_db.change(u"DELETE FROM BASE_CARD_ZK WHERE ID = ?"_s, {id});
    } catch (const DbError &e) {
        return Result<void>::refuse(u"删除失败：%1"_s.arg(e.message()));
    }
    return Result<void>::success();
}

} // namespace velora
