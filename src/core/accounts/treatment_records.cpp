/*
 * Stores and reads perm or dye treatment rows for one TreatmentKind; m_kind picks the table and
 * the detail columns of that kind. commonColumns() and detailColumns() fix the column order that
 * save() builds its SET list from, and load() reads the same columns back into a TreatmentRecord.
 * add() creates a bare row whose ID the caller later fills through save(). memberForCard() and
 * isMemberType() read BASE_KH and the customer-kind dictionary to fill a member's contact details.
 */
#include "core/accounts/treatment_records.h"

#include "core/accounts/member.h"
#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/db/sql_dialect.h"
#include "core/dictionary/dictionary.h"

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

const QStringList &commonColumns()
{
    // The order must match the values list in save() one to one: a column added here needs its
    // value at the same position there.
    static const QStringList columns = {u"KH_TYPE"_s, u"KH_NAME"_s,   u"KH_SEX"_s, u"KH_TEL"_s,
                                        u"QQ"_s,      u"KH_CARDNO"_s, u"KH_SM"_s,  u"TF_DATE"_s,
                                        u"YY_DATE"_s, u"SJ_MAN"_s,    u"ZL_MAN"_s, u"QT_MAN"_s,
                                        u"YQQT"_s,    u"DXTM"_s,      u"DXTM1"_s,  u"DXTM2"_s,
                                        u"KH_MYD"_s,  u"JTJG"_s,      u"JG"_s};
    return columns;
}

QString searchColumn(TreatmentRecords::SearchKey key)
{
    switch (key) {
    case TreatmentRecords::SearchKey::CardNo:
        return u"KH_CARDNO"_s;
    case TreatmentRecords::SearchKey::Name:
        return u"KH_NAME"_s;
    case TreatmentRecords::SearchKey::Phone:
        return u"KH_TEL"_s;
    }
    // Reached only for a value outside the three enumerators; such a key then searches by name.
    return u"KH_NAME"_s;
}

} // namespace

QString TreatmentRecords::table() const
{
    return m_kind == TreatmentKind::Perm ? u"KH_TF_ZL"_s : u"KH_RF_ZL"_s;
}

QStringList TreatmentRecords::detailColumns() const
{
    // The list is built on each call, and its order is the order of the detail columns in save()'s
    // SET list, after the common ones.
    if (m_kind == TreatmentKind::Perm)
        return {u"KH_FL"_s, u"KH_FZ"_s, u"FXXG"_s, u"TFJD"_s, u"TFLX"_s, u"TFCP"_s,
                u"DXCP"_s,  u"TQCL"_s,  u"TZCL"_s, u"THCL"_s, u"TSM"_s};
    return {u"KH_FS"_s, u"KH_BF"_s, u"FXSD"_s, u"FXSDA"_s, u"RFLX"_s, u"RFCP"_s,
            u"RFQT"_s,  u"FGCL"_s,  u"FZCL"_s, u"FWCL"_s,  u"RSM"_s};
}

TableCursor TreatmentRecords::list() const
{
    return m_db.cursor(u"SELECT %1.*, %2 AS KH_TYPE_C FROM %1 ORDER BY ID"_s.arg(
        table(), Dictionary::NameSql(Dict::CustomerKind, table() + u".KH_TYPE"_s)));
}

TableCursor TreatmentRecords::search(SearchKey key, const QString &text) const
{
    // The trimmed text goes in as a bound pattern. Searching Phone for " 138 " looks for "138"
    // inside KH_TEL in any case.
    return m_db.cursor(u"SELECT %1.*, %2 AS KH_TYPE_C FROM %1 WHERE %3 ORDER BY ID"_s.arg(
                           table(),
                           Dictionary::NameSql(Dict::CustomerKind, table() + u".KH_TYPE"_s),
                           SqlDialect::containsIgnoringCase(searchColumn(key))),
                       {SqlDialect::containsPattern(text.trimmed())});
}

std::optional<TreatmentRecord> TreatmentRecords::load(qint64 id) const
{
    const Record r = m_db.row(u"SELECT * FROM %1 WHERE ID = ?"_s.arg(table()), {id});
    // An empty record means no row has this ID.
    if (r.isEmpty())
        return std::nullopt;
    TreatmentRecord t;
    t.id = r.value(u"ID"_s).toLongLong();
    t.KH_TYPE = r.value(u"KH_TYPE"_s).toString();
    t.KH_NAME = r.value(u"KH_NAME"_s).toString();
    t.KH_SEX = r.value(u"KH_SEX"_s).toString();
    t.KH_TEL = r.value(u"KH_TEL"_s).toString();
    t.QQ = r.value(u"QQ"_s).toString();
    t.KH_CARDNO = r.value(u"KH_CARDNO"_s).toString();
    t.KH_SM = r.value(u"KH_SM"_s).toString();
    // fromDb accepts the stored text forms and gives an invalid time for null or empty values.
    t.TF_DATE = DateTimeText::fromDb(r.value(u"TF_DATE"_s));
    t.YY_DATE = DateTimeText::dateFromDb(r.value(u"YY_DATE"_s));
    t.SJ_MAN = r.value(u"SJ_MAN"_s).toString();
    t.ZL_MAN = r.value(u"ZL_MAN"_s).toString();
    t.QT_MAN = r.value(u"QT_MAN"_s).toString();
    t.YQQT = r.value(u"YQQT"_s).toString();
    t.DXTM = r.value(u"DXTM"_s).toLongLong();
    t.DXTM1 = r.value(u"DXTM1"_s).toLongLong();
    t.DXTM2 = r.value(u"DXTM2"_s).toLongLong();
    t.KH_MYD = r.value(u"KH_MYD"_s).toString();
    t.JTJG = r.value(u"JTJG"_s).toString();
    t.JG = Money::fromDb(r.value(u"JG"_s));
    // Every detail column of the kind gets a key, holding empty text when the column is null.
    for (const QString &c : detailColumns())
        t.details.insert(c, r.value(c).toString());
    return t;
}

Result<qint64> TreatmentRecords::add(const QString &customerType)
{
    try {
        // ST is written only here; save() never sets it. The columns not listed here are left to
        // the table's defaults.
        const qint64 id =
            m_db.insert(u"INSERT INTO %1 (KH_TYPE, TF_DATE, DXTM, DXTM1, DXTM2, ST, JG) "
                        "VALUES (?, ?, 0, 0, 0, 0, 0)"_s.arg(table()),
                        {customerType, DateTimeText::toDb(m_clock.now())});
        return Result<qint64>::success(id);
    } catch (const DbError &e) {
        return Result<qint64>::refuse(u"保存失败：%1"_s.arg(e.message()));
    }
}

Result<void> TreatmentRecords::save(const TreatmentRecord &t)
{
    const QStringList details = detailColumns();
    // All detail keys are checked before anything is written, so one unknown key stops the whole
    // save. For example, a dye record carrying "KH_FL" is refused.
    for (auto it = t.details.cbegin(); it != t.details.cend(); ++it) {
        if (!details.contains(it.key()))
            return Result<void>::refuse(u"未知的资料项：%1"_s.arg(it.key()));
    }
    // TF_DATE is replaced by the current time on every save. An invalid YY_DATE is stored as null.
    // Name, phone, QQ and card number are trimmed; the other text is stored as given.
    QVariantList values = {t.KH_TYPE,
                           t.KH_NAME.trimmed(),
                           t.KH_SEX,
                           t.KH_TEL.trimmed(),
                           t.QQ.trimmed(),
                           t.KH_CARDNO.trimmed(),
                           t.KH_SM,
                           DateTimeText::toDb(m_clock.now()),
                           t.YY_DATE.isValid() ? QVariant(DateTimeText::toDb(t.YY_DATE))
                                               : QVariant(),
                           t.SJ_MAN,
                           t.ZL_MAN,
                           t.QT_MAN,
                           t.YQQT,
                           t.DXTM,
                           t.DXTM1,
                           t.DXTM2,
                           t.KH_MYD,
                           t.JTJG,
                           t.JG.toDb()};
    QStringList sets;
    for (const QString &c : commonColumns())
        sets << c + u" = ?"_s;
    for (const QString &c : details) {
        sets << c + u" = ?"_s;
        // A detail column missing from `details` gets an empty QString, so saving a record without
        // that key writes empty text to the column.
        values << t.details.value(c);
    }
    // The ID goes last, to bind the WHERE placeholder after all the SET values.
    values << t.id;
    try {
        // Zero changed rows means no row has this ID any more, which is reported as its own
        // refusal.
        if (m_db.change(u"UPDATE %1 SET %2 WHERE ID = ?"_s.arg(table(), sets.join(u", "_s)),
                        values) == 0)
            return Result<void>::refuse(u"该记录已不存在"_s);
    } catch (const DbError &e) {
        return Result<void>::refuse(u"保存失败：%1"_s.arg(e.message()));
    }
    return Result<void>::success();
}

Result<void> TreatmentRecords::remove(qint64 id)
{
    try {
        // The number of deleted rows is not checked, so removing an ID that no row has still
        // succeeds.
        m_db.change(u"DELETE FROM %1 WHERE ID = ?"_s.arg(table()), {id});
    } catch (const DbError &e) {
        return Result<void>::refuse(u"删除失败：%1"_s.arg(e.message()));
    }
    return Result<void>::success();
}

Result<TreatmentRecords::MemberContact> TreatmentRecords::memberForCard(const QString &cardNo) const
{
    using Found = Result<MemberContact>;
    const QString number = cardNo.trimmed();
    if (number.isEmpty())
        return Found::notice(u"请输入会员卡号"_s, u"KH_CARDNO"_s);
    const Record r =
        m_db.row(u"SELECT NAME, TEL, SEX, QQ, KST FROM BASE_KH WHERE CARDNO = ?"_s, {number});
    // When no card holder has the number the record is empty and KST is empty text, so the
    // not-found message below applies.
    const QString status = r.value(u"KST"_s).toString();
    if (status == Member::CardLost)
        return Found::notice(u"该会员卡号已挂失"_s, u"KH_CARDNO"_s);
    // A customer registered without a card holds no card by that number.
    if (status != Member::CardInUse)
        return Found::notice(u"会员卡号不存在"_s, u"KH_CARDNO"_s);
    return Found::success(MemberContact{r.value(u"NAME"_s).toString(), r.value(u"TEL"_s).toString(),
                                        r.value(u"SEX"_s).toString(), r.value(u"QQ"_s).toString()});
}

bool TreatmentRecords::isMemberType(const QString &customerType) const
{
    // The code is compared by the name the dictionary gives it for CustomerKind, not by the code
    // itself.
    return Dictionary(m_db).name(Dict::CustomerKind, customerType) == u"会员"_s;
}

} // namespace velora
