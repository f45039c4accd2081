/*
 * Reads and writes the BASE_LP gift catalogue. fromRecord maps one selected row to a Gift for
 * gifts() and find(). parse checks a grid row typed as text. save first runs its own Gift back
 * through parse, then, in one transaction, either inserts the gift or updates it with the stock
 * applied as a change from `stockShown`. Failures from the Database, thrown as DbError, are
 * returned as refusals with their message.
 */
#include "core/points/gift_catalogue.h"

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

Gift fromRecord(const Record &r)
{
    Gift g;
    g.id = r.value(u"ID"_s).toLongLong();
    g.name = r.value(u"NAME"_s).toString();
    g.price = Money::fromDb(r.value(u"JG"_s));
    // JF and COU are read with toLongLong, so a null or unreadable value becomes 0.
    g.points = r.value(u"JF"_s).toLongLong();
    g.stock = r.value(u"COU"_s).toLongLong();
    return g;
}

// A whole number of at least 0 as typed; empty is 0, as a new row is.
std::optional<qint64> wholeNumber(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    // toLongLong accepts only a whole number, so "1.5" or "abc" are refused here. A typed negative
    // number parses but is refused by the `n < 0` check.
    const qint64 n = t.toLongLong(&ok);
    if (!ok || n < 0)
        return std::nullopt;
    return n;
}

} // namespace

QVector<Gift> GiftCatalogue::gifts() const
{
    QVector<Gift> out;
    // gifts() is built from list(), so both share its ORDER BY ID.
    const Table t = list();
    for (int r = 0; r < t.rowCount(); ++r)
        out.push_back(fromRecord(t.record(r)));
    return out;
}

Table GiftCatalogue::list() const
{
    return m_db.table(u"SELECT ID, NAME, JG, JF, COU FROM BASE_LP ORDER BY ID"_s);
}

std::optional<Gift> GiftCatalogue::find(qint64 id) const
{
    const Record r = m_db.row(u"SELECT ID, NAME, JG, JF, COU FROM BASE_LP WHERE ID = ?"_s, {id});
    if (r.isEmpty())
        return std::nullopt;
    return fromRecord(r);
}

Result<Gift> GiftCatalogue::parse(const QString &name, const QString &price, const QString &points,
                                  const QString &stock)
{
    Gift g;
    g.name = name.trimmed();
    if (g.name.isEmpty())
        return Result<Gift>::refuse(u"礼品名称不能为空"_s, u"NAME"_s);
    const std::optional<Money> amount =
        price.trimmed().isEmpty() ? std::optional<Money>(Money()) : Money::parse(price);
    if (!amount || amount->isNegative())
        return Result<Gift>::refuse(u"价格必须是不小于0的金额"_s, u"JG"_s);
    g.price = *amount;
    const std::optional<qint64> jf = wholeNumber(points);
    if (!jf)
        return Result<Gift>::refuse(u"兑换积分必须是不小于0的整数"_s, u"JF"_s);
    g.points = *jf;
    const std::optional<qint64> cou = wholeNumber(stock);
    if (!cou)
        return Result<Gift>::refuse(u"库存必须是不小于0的整数"_s, u"COU"_s);
    g.stock = *cou;
    return Result<Gift>::success(g);
}

Result<qint64> GiftCatalogue::save(const Gift &gift, qint64 stockShown)
{
    // The gift's own fields are checked again as text, so a Gift built in code meets the same
    // rules as a typed row. `checked` holds the trimmed name.
    const Result<Gift> checked = parse(gift.name, gift.price.toString(),
                                       QString::number(gift.points), QString::number(gift.stock));
    if (!checked)
        return Result<qint64>::refusedAs(checked);
    try {
        qint64 id = gift.id;
        Result<qint64> out = Result<qint64>::success(id);
        // The outcome is carried out of the lambda through `out`. A refusal is assigned, not
        // thrown, and the lambda returns normally.
        m_db.transact([&] {
            // A new gift is inserted with its stock as given, and stockShown is not used.
            if (gift.id == 0) {
                id = m_db.insert(
                    u"INSERT INTO BASE_LP (NAME, JG, JF, COU) VALUES (?, ?, ?, ?)"_s,
                    {checked->name, checked->price.toDb(), checked->points, checked->stock});
                out = Result<qint64>::success(id);
                return;
            }
            // Example: the row showed 10 and the user typed 12, so the move is +2. If another desk
            // gave out 3 in the meantime, the database holds 7 and 9 is stored.
            const qint64 move = checked->stock - stockShown;
            // COALESCE counts a null stock as 0. The WHERE clause refuses a move that would go
            // below zero: if the row showed 10, the user typed 2 (a move of -8) and the database
            // now holds 5, no row changes.
            const int changed = m_db.change(
                u"UPDATE BASE_LP SET NAME = ?, JG = ?, JF = ?, COU = COALESCE(COU, 0) + ? "
                "WHERE ID = ? AND COALESCE(COU, 0) + ? >= 0"_s,
                {checked->name, checked->price.toDb(), checked->points, move, gift.id, move});
            if (changed == 1) {
                out = Result<qint64>::success(id);
                return;
            }
            // A missing row gives an invalid QVariant, which tells a deleted gift apart from a
            // stock that has moved.
            const QVariant now = m_db.scalar(u"SELECT COU FROM BASE_LP WHERE ID = ?"_s, {gift.id});
            out =
                now.isValid()
                    ? Result<qint64>::refuse(
                          u"库存已被其他操作改变（现为%1），请重新录入库存"_s.arg(now.toLongLong()),
                          u"COU"_s)
                    : Result<qint64>::refuse(u"该礼品已被删除"_s);
        });
        return out;
    } catch (const DbError &e) {
        return Result<qint64>::refuse(u"保存失败：%1"_s.arg(e.message()));
    }
}

Result<void> GiftCatalogue::remove(qint64 id)
{
    try {
        // The count of deleted rows is not checked, so removing an id that no longer exists still
        // succeeds.
        m_db.change(u"DELETE FROM BASE_LP WHERE ID = ?"_s, {id});
    } catch (const DbError &e) {
        return Result<void>::refuse(u"删除失败：%1"_s.arg(e.message()));
    }
    return Result<void>::success();
}

} // namespace velora
