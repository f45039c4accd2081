/*
 * Reads and writes the member register BASE_KH through one Database, taking the registration time
 * from a Clock when none is given. Rows become Member values through fromRow. The editor's writes
 * check code and name first, then run their duplicate checks and writes together inside
 * TransactResult, so another desk cannot take the code in between. Card issue is split: checkIssue
 * and checkIssueToExisting only read, and openCard writes inside the caller's transaction, testing
 * the status in its own UPDATE. Deletion runs checkRemove before the question, then remove checks
 * again under a row lock and calls erase for the deletes.
 */
#include "core/accounts/member_service.h"

#include "core/accounts/card_password.h"
#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/db/sql_dialect.h"
#include "core/db/transact_result.h"
#include "core/shopdb/member_pinyin.h"

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

// An invalid date binds a null QVariant, so an unset birthday is stored as NULL rather than as
// text.
QVariant dateValue(const QDate &d)
{
    return d.isValid() ? QVariant(DateTimeText::toDb(d)) : QVariant();
}

// hasCardPassword is true only when CARDPWD is non-empty; the stored value itself is not copied
// into the Member.
Member fromRow(const Record &r)
{
    Member m;
    m.id = r.value(u"ID"_s).toLongLong();
    m.BM = r.value(u"BM"_s).toString();
    m.NAME = r.value(u"NAME"_s).toString();
    m.SEX = r.value(u"SEX"_s).toString();
    m.BDAY = DateTimeText::dateFromDb(r.value(u"BDAY"_s));
    m.TEL = r.value(u"TEL"_s).toString();
    m.QQ = r.value(u"QQ"_s).toString();
    m.MAIL = r.value(u"MAIL"_s).toString();
    m.POSTCODE = r.value(u"POSTCODE"_s).toString();
    m.IDCARD = r.value(u"IDCARD"_s).toString();
    m.ADDR = r.value(u"ADDR"_s).toString();
    m.SM = r.value(u"SM"_s).toString();
    m.photo = r.value(u"Photo"_s).toString();
    m.MDATE = DateTimeText::fromDb(r.value(u"MDATE"_s));
    m.OPT_MAN = r.value(u"OPT_MAN"_s).toString();
    m.MOD_MAN = r.value(u"MOD_MAN"_s).toString();
    m.CARDNO = r.value(u"CARDNO"_s).toString();
    m.hasCardPassword = !r.value(u"CARDPWD"_s).toString().isEmpty();
    m.HYCARD = r.value(u"HYCARD"_s).toString();
    m.KST = r.value(u"KST"_s).toString();
    m.KYE = Money::fromDb(r.value(u"KYE"_s));
    m.KYC = r.value(u"KYC"_s).toLongLong();
    m.KJF = r.value(u"KJF"_s).toLongLong();
    m.KKDATE = DateTimeText::fromDb(r.value(u"KKDATE"_s));
    m.VM = r.value(u"VM"_s).toString();
    m.XFSUM = Money::fromDb(r.value(u"XFSUM"_s));
    m.LDATE = DateTimeText::fromDb(r.value(u"LDATE"_s));
    return m;
}

// The two checks every mode of the editor starts with.
Result<void> checkCodeAndName(const Member &m)
{
    // Both tests trim, so a code or name of spaces alone is refused; the second argument names the
    // column the message belongs to.
    if (m.BM.trimmed().isEmpty())
        return Result<void>::refuse(u"顾客编码不能为空"_s, u"BM"_s);
    if (m.NAME.trimmed().isEmpty())
        return Result<void>::refuse(u"顾客姓名不能为空"_s, u"NAME"_s);
    return Result<void>::success();
}

// A card in use or reported lost still holds the member's money.
Result<void> deleteRefusal(const QString &kst)
{
    // Any other status, including no card, allows the delete.
    if (kst == Member::CardInUse)
        return Result<void>::refuse(u"正式办理会员卡用户不能删除"_s);
    if (kst == Member::CardLost)
        return Result<void>::refuse(u"会员卡已挂失的用户不能删除，请先补卡或激活后销卡"_s);
    return Result<void>::success();
}

} // namespace

std::optional<Member> MemberService::loadWhere(const QString &condition,
                                               const QVariant &value) const
{
    // condition is pasted in as a column name; the callers here pass only ID, BM or CARDNO. An
    // empty record means no such row.
    const Record r = m_db.row(u"SELECT * FROM BASE_KH WHERE %1 = ?"_s.arg(condition), {value});
    if (r.isEmpty())
        return std::nullopt;
    return fromRow(r);
}

std::optional<Member> MemberService::load(qint64 id) const
{
    return loadWhere(u"ID"_s, id);
}

std::optional<Member> MemberService::loadByCode(const QString &code) const
{
    // An empty code is still queried, unlike an empty card number below.
    return loadWhere(u"BM"_s, code.trimmed());
}

std::optional<Member> MemberService::loadByCardNo(const QString &cardNo) const
{
    const QString number = cardNo.trimmed();
    // An empty number returns nullopt without a query, so members stored with an empty CARDNO are
    // never matched.
    if (number.isEmpty())
        return std::nullopt;
    return loadWhere(u"CARDNO"_s, number);
}

QVector<CountedItem> MemberService::countedItems(const QString &memberCode) const
{
    QVector<CountedItem> out;
    // Columns are read by position in the SELECT order: ID, JCXM, JCXM_C, YC, JG. JCXM_C comes
    // from a subquery on BASE_FW by the service code.
    for (Query q =
             m_db.exec(u"SELECT BASE_KH_JC.ID, BASE_KH_JC.JCXM, "
                       "(SELECT NAME FROM BASE_FW WHERE BASE_FW.BM = BASE_KH_JC.JCXM) AS JCXM_C, "
                       "BASE_KH_JC.YC, BASE_KH_JC.JG FROM BASE_KH_JC WHERE BASE_KH_JC.BM = ? "
                       "ORDER BY BASE_KH_JC.ID"_s,
                       {memberCode.trimmed()});
         q.next();)
        out.push_back({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                       q.value(3).toInt(), Money::fromDb(q.value(4))});
    return out;
}

QString MemberService::proposeCode() const
{
    // With IDs up to 41 the offer is "42"; if a hand-typed code "42" exists, 43 is tried, and so
    // on. An empty table gives "1".
    qint64 next = m_db.scalar(u"SELECT COALESCE(MAX(ID), 0) FROM BASE_KH"_s).toLongLong() + 1;
    // A code typed by hand may already hold the number.
    while (m_db.scalar(u"SELECT ID FROM BASE_KH WHERE BM = ?"_s, {QString::number(next)}).isValid())
        ++next;
    return QString::number(next);
}

Result<qint64> MemberService::addCustomer(const Member &in, const QString &operatorName)
{
    // Refused before any transaction is opened, so these two checks cost no database work.
    const Result<void> first = checkCodeAndName(in);
    if (!first)
        return Result<qint64>::refusedAs(first);
    const QString code = in.BM.trimmed();
    return TransactResult(m_db, u"保存失败：%1"_s, [&]() -> Result<qint64> {
        // The duplicate test runs in the same transaction as the insert.
        if (m_db.scalar(u"SELECT ID FROM BASE_KH WHERE BM = ?"_s, {code}).isValid())
            return Result<qint64>::refuse(u"顾客编码重复，请重新录入编码"_s, u"BM"_s);
        const QDateTime registered = in.MDATE.isValid() ? in.MDATE : m_clock.now();
        // PY is derived from the trimmed name, so pinyin search follows the name as saved; SM and
        // the photo are stored untrimmed.
        const qint64 id = m_db.insert(
            u"INSERT INTO BASE_KH (BM, NAME, PY, SEX, BDAY, QQ, TEL, MAIL, POSTCODE, IDCARD, "
            "ADDR, SM, Photo, MDATE, OPT_MAN, MOD_MAN, KST) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
            {code, in.NAME.trimmed(), MemberPinyin(in.NAME.trimmed()), in.SEX, dateValue(in.BDAY),
             in.QQ.trimmed(), in.TEL.trimmed(), in.MAIL.trimmed(), in.POSTCODE.trimmed(),
             in.IDCARD.trimmed(), in.ADDR.trimmed(), in.SM, in.photo,
             DateTimeText::toDb(registered), operatorName, operatorName, Member::NoCard});
        return Result<qint64>::success(id);
    });
}

Result<void> MemberService::saveDetails(const Member &in, const QString &operatorName)
{
    const Result<void> first = checkCodeAndName(in);
    if (!first)
        return first;
    const QString code = in.BM.trimmed();
    return TransactResult(m_db, u"保存失败：%1"_s, [&]() -> Result<void> {
        // The counted items and open slips follow the code read here: held
        // until commit (FOR UPDATE on a server) so that another desk's change
        // of it cannot slip in between.
        const QVariant oldCode = m_db.scalar(u"SELECT BM FROM BASE_KH WHERE ID = ?"_s +
                                                 SqlDialect::forUpdate(m_db.engine()),
                                             {in.id});
        // No row means another desk deleted the customer after the editor opened.
        if (!oldCode.isValid())
            return Result<void>::refuse(u"该顾客已被删除，请刷新列表"_s);
        // Compared with the trimmed code; an unchanged code skips the duplicate test, which would
        // otherwise have to exclude this row.
        const bool codeChanged = oldCode.toString() != code;
        if (codeChanged &&
            m_db.scalar(u"SELECT ID FROM BASE_KH WHERE BM = ? AND ID <> ?"_s, {code, in.id})
                .isValid())
            return Result<void>::refuse(u"编码重复，请重新录入编码"_s, u"BM"_s);

        const QDateTime registered = in.MDATE.isValid() ? in.MDATE : m_clock.now();
        // The SET list leaves the card number, card type, status, balances and OPT_MAN untouched,
        // so editing details never changes the card.
        m_db.change(u"UPDATE BASE_KH SET BM = ?, NAME = ?, PY = ?, SEX = ?, BDAY = ?, QQ = ?, "
                    "TEL = ?, MAIL = ?, POSTCODE = ?, IDCARD = ?, ADDR = ?, SM = ?, Photo = ?, "
                    "MDATE = ?, MOD_MAN = ? WHERE ID = ?"_s,
                    {code, in.NAME.trimmed(), MemberPinyin(in.NAME.trimmed()), in.SEX,
                     dateValue(in.BDAY), in.QQ.trimmed(), in.TEL.trimmed(), in.MAIL.trimmed(),
                     in.POSTCODE.trimmed(), in.IDCARD.trimmed(), in.ADDR.trimmed(), in.SM, in.photo,
                     DateTimeText::toDb(registered), operatorName, in.id});
        // These run after the BASE_KH update in the same transaction, so the code and its
        // dependants change together or not at all.
        if (codeChanged) {
            const QString old = oldCode.toString();
            // Remaining uses are balances: the cashier finds them by the
            // member's code. A slip still open is settled under the new one.
            m_db.change(u"UPDATE BASE_KH_JC SET BM = ? WHERE BM = ?"_s, {code, old});
            m_db.change(u"UPDATE XS_DAN SET KH_ID = ? WHERE KH_ID = ? AND DSTATUS = '1001'"_s,
                        {code, old});
        }
        return Result<void>::success(u"操作成功"_s);
    });
}

Result<void> MemberService::checkIssue(const Member &in, EditorMode mode) const
{
    const Result<void> first = checkCodeAndName(in);
    if (!first)
        return first;
    const QString code = in.BM.trimmed();
    const QString cardNo = in.CARDNO.trimmed();
    if (cardNo.isEmpty())
        return Result<void>::refuse(u"会员卡号不能为空"_s, u"CARDNO"_s);
    if (in.HYCARD.trimmed().isEmpty())
        return Result<void>::refuse(u"请选择会员卡类型"_s, u"HYCARD"_s);

    // New mode passes 0, so "ID <> 0" excludes no row with a non-zero ID; other modes exclude the
    // member being edited.
    const qint64 self = mode == EditorMode::New ? 0 : in.id;
    const bool codeTaken =
        m_db.scalar(u"SELECT ID FROM BASE_KH WHERE BM = ? AND ID <> ?"_s, {code, self}).isValid();
    const bool cardTaken =
        m_db.scalar(u"SELECT ID FROM BASE_KH WHERE CARDNO = ? AND ID <> ?"_s, {cardNo, self})
            .isValid();
    // New mode reports a taken code before a taken card number; Edit and IssueToExisting report
    // the card number first.
    if (mode == EditorMode::New) {
        if (codeTaken)
            return Result<void>::refuse(u"顾客编码重复，请重新录入编码"_s, u"BM"_s);
        if (cardTaken)
            return Result<void>::refuse(u"会员卡编码重复，请重新录入编码"_s, u"CARDNO"_s);
        return Result<void>::success();
    }
    if (cardTaken)
        return Result<void>::refuse(u"会员卡编码重复，请重新录入编码"_s, u"CARDNO"_s);
    if (codeTaken)
        return Result<void>::refuse(u"会员编码重复，请重新录入编码"_s, u"BM"_s);
    return Result<void>::success();
}

Result<void> MemberService::checkIssueToExisting(qint64 id) const
{
    const QVariant kst = m_db.scalar(u"SELECT KST FROM BASE_KH WHERE ID = ?"_s, {id});
    if (!kst.isValid())
        return Result<void>::refuse(u"该顾客已被删除，请刷新列表"_s);
    if (kst.toString() == Member::CardInUse)
        return Result<void>::refuse(u"该顾客已办理会员卡"_s);
    if (kst.toString() == Member::CardLost)
        return Result<void>::refuse(u"该顾客的会员卡已挂失，请办理补卡或激活"_s);
    return Result<void>::success();
}

Result<void> MemberService::openCard(qint64 id, const QString &cardNo, const QString &cardType,
                                     const QDateTime &openedAt, int validityMonths,
                                     const QString &operatorName)
{
    // COALESCE maps a NULL status to '', so customers with no status still qualify; only statuses
    // other than in use and lost are updated.
    const int changed = m_db.change(
        u"UPDATE BASE_KH SET CARDNO = ?, HYCARD = ?, KST = ?, KKDATE = ?, VM = ?, MOD_MAN = ? "
        "WHERE ID = ? AND COALESCE(KST, '') NOT IN (?, ?)"_s,
        {cardNo.trimmed(), cardType, Member::CardInUse, DateTimeText::toDb(openedAt),
         QString::number(validityMonths), operatorName, id, Member::CardInUse, Member::CardLost});
    // One changed row means the card was written; zero means the status test or the ID did not
    // match.
    if (changed == 1)
        return Result<void>::success();
    // A gone or lost customer gets checkIssueToExisting's message; if that check now passes, the
    // card is still refused as already held.
    const Result<void> refused = checkIssueToExisting(id);
    return refused ? Result<void>::refuse(u"该顾客已办理会员卡"_s) : refused;
}

Result<void> MemberService::checkRemove(qint64 id) const
{
    const QVariant kst = m_db.scalar(u"SELECT KST FROM BASE_KH WHERE ID = ?"_s, {id});
    if (!kst.isValid())
        return Result<void>::refuse(u"该顾客已被删除，请刷新列表"_s);
    return deleteRefusal(kst.toString());
}

Result<void> MemberService::remove(qint64 id)
{
    return TransactResult(m_db, u"删除失败：%1"_s, [&]() -> Result<void> {
        // The row lock keeps the status read here valid until the deletes commit; BM is read for
        // erase.
        const Record r = m_db.row(u"SELECT BM, KST FROM BASE_KH WHERE ID = ?"_s +
                                      SqlDialect::forUpdate(m_db.engine()),
                                  {id});
        if (r.isEmpty())
            return Result<void>::refuse(u"该顾客已被删除，请刷新列表"_s);
        const Result<void> refused = deleteRefusal(r.value(u"KST"_s).toString());
        // A card in use or lost ends the transaction with nothing deleted.
        if (!refused)
            return refused;
        erase(id, r.value(u"BM"_s).toString());
        return Result<void>::success();
    });
}

void MemberService::erase(qint64 id, const QString &memberCode)
{
    // Counted items go by the member's code and before the customer row, both inside the caller's
    // transaction.
    m_db.change(u"DELETE FROM BASE_KH_JC WHERE BM = ?"_s, {memberCode});
    m_db.change(u"DELETE FROM BASE_KH WHERE ID = ?"_s, {id});
}

void MemberService::setCountedSlots(qint64 id, const std::array<QString, 4> &services)
{
    // All four slots are overwritten, empty strings included; an unknown ID changes nothing and is
    // not reported.
    m_db.change(u"UPDATE BASE_KH SET KJCXM1 = ?, KJCXM2 = ?, KJCXM3 = ?, KJCXM4 = ? WHERE ID = ?"_s,
                {services[0], services[1], services[2], services[3], id});
}

Result<void> MemberService::setCardPassword(const QString &cardNo, const QString &password)
{
    try {
        // A DbError is turned into a refusal carrying its message; zero changed rows means no
        // member holds that card number.
        const int changed = m_db.change(u"UPDATE BASE_KH SET CARDPWD = ? WHERE CARDNO = ?"_s,
                                        {CardPassword::toStore(password), cardNo.trimmed()});
        if (changed == 0)
            return Result<void>::refuse(u"此会员不存在"_s);
    } catch (const DbError &e) {
        return Result<void>::refuse(u"保存失败：%1"_s.arg(e.message()));
    }
    return Result<void>::success();
}

Result<void> MemberService::verifyCardPassword(const QString &cardNo, const QString &password) const
{
    // Looked up by the trimmed number; no row means no such member, reported before the password
    // is checked.
    const Record r =
        m_db.row(u"SELECT CARDPWD FROM BASE_KH WHERE CARDNO = ?"_s, {cardNo.trimmed()});
    if (r.isEmpty())
        return Result<void>::refuse(u"此会员不存在"_s);
    if (!CardPassword::matches(password, r.value(u"CARDPWD"_s)))
        return Result<void>::refuse(u"会员卡密码错误"_s);
    return Result<void>::success();
}

} // namespace velora
