/*
 * Issues and deletes runs of anonymous member cards whose numbers are consecutive integers after a
 * shared prefix. parseNumbers turns the typed start and end into integers through the local digit
 * check. issue and remove then run the administrator check and a confirmation through Interaction
 * before touching the database. Each walks the numbers inside one Transaction and reports every
 * card through a local line lambda, which keeps the text in the outcome and also forwards it to
 * the optional progress sink. issue builds each member through MemberService and puts the card
 * type's opening values on through MemberLedger; remove erases members through MemberService. A
 * DbError ends either run before its commit and comes back as a refusal carrying the engine's
 * message.
 */
#include "core/accounts/batch_cards.h"

#include "core/accounts/member.h"
#include "core/accounts/member_ledger.h"
#include "core/accounts/member_photo.h"
#include "core/accounts/member_service.h"
#include "core/base/clock.h"
#include "core/base/interaction.h"
#include "core/cards/card_type_service.h"
#include "core/db/sql_dialect.h"
#include "core/dictionary/dictionary.h"

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

// The name every batch-issued member is stored with; the cards are sold later to whoever buys
// them.
const QString kNoName = u"无记名"_s;
// The SEX code written on every batch member, the same for each card of the run.
const QString kFemale = u"1002"_s;
// Eighteen digits always fit a qint64, and the count of a run with them too.
constexpr int kMaxDigits = 18;

// Accepts only a trimmed run of 1 to 18 ASCII digits; empty, longer, signed or spaced input gives
// nullopt. For example " 0012 " gives 12, while "12a" and "-5" give nothing. Because the
// characters are checked first, toLongLong never sees text it would reject, and its result needs
// no status check.
std::optional<qint64> number(const QString &typed)
{
    const QString t = typed.trimmed();
    if (t.isEmpty() || t.size() > kMaxDigits)
        return std::nullopt;
    for (const QChar c : t) {
        // Only '0' to '9' pass, so full-width or other Unicode digits are refused.
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    return t.toLongLong();
}

} // namespace

bool BatchCardType::isCounted() const
{
    // A type counts as counted when its category code LB equals CardTypeService::Counted.
    return type.LB == CardTypeService::Counted;
}

qint64 BatchCardType::totalUses() const
{
    // The sum of the four slot uses; for example slots of 10, 5, 0 and 0 give 15.
    qint64 total = 0;
    for (qint64 uses : slotUses)
        total += uses;
    return total;
}

Table BatchCards::cardTypes() const
{
    return CardTypeService(m_db).enabled();
}

// Returns nothing for a blank or unknown code. Otherwise it fills the type, its category's
// dictionary name and the four slots from one BASE_CARD query, whose subselects look up each
// slot's service name in BASE_FW. A slot without a service reads as an empty code, an empty name
// and 0 uses.
std::optional<BatchCardType> BatchCards::cardType(const QString &code) const
{
    const QString bm = code.trimmed();
    if (bm.isEmpty())
        return std::nullopt;
    const std::optional<CardType> type = CardTypeService(m_db).find(bm);
    if (!type)
        return std::nullopt;
    BatchCardType out;
    out.type = *type;
    out.kindName = Dictionary(m_db).name(Dict::CardCategory, type->LB);
    const Record r =
        m_db.row(u"SELECT JCXM1, JCXM2, JCXM3, JCXM4, JCXMC1, JCXMC2, JCXMC3, JCXMC4, "
                 "(SELECT NAME FROM BASE_FW WHERE BASE_FW.BM = BASE_CARD.JCXM1) AS JCXM1_C, "
                 "(SELECT NAME FROM BASE_FW WHERE BASE_FW.BM = BASE_CARD.JCXM2) AS JCXM2_C, "
                 "(SELECT NAME FROM BASE_FW WHERE BASE_FW.BM = BASE_CARD.JCXM3) AS JCXM3_C, "
                 "(SELECT NAME FROM BASE_FW WHERE BASE_FW.BM = BASE_CARD.JCXM4) AS JCXM4_C "
                 "FROM BASE_CARD WHERE BM = ?"_s,
                 {bm});
    // Column names are built from the slot index: slot 0 reads JCXM1, JCXM1_C and JCXMC1.
    for (int i = 0; i < 4; ++i) {
        out.slotServices[i] = r.value(u"JCXM%1"_s.arg(i + 1)).toString().trimmed();
        out.slotNames[i] = r.value(u"JCXM%1_C"_s.arg(i + 1)).toString();
        out.slotUses[i] = r.value(u"JCXMC%1"_s.arg(i + 1)).toLongLong();
    }
    return out;
}

QString BatchCards::cardNo(const QString &prefix, qint64 number)
{
    // Leading zeros are not kept: prefix " A" and the number parsed from "0012" give "A12".
    return prefix.trimmed() + QString::number(number);
}

// The start is checked before the end, so a bad start is reported even when the end is bad too.
// The message tells a missing value from one that is not a number, and the field name lets the
// window point at the box.
Result<BatchCards::Numbers> BatchCards::parseNumbers(const CardRun &run)
{
    const std::optional<qint64> first = number(run.first);
    if (!first) {
        return Result<Numbers>::refuse(run.first.trimmed().isEmpty() ? u"请输入开始卡号"_s
                                                                     : u"开始卡号必须是数字"_s,
                                       u"first"_s);
    }
    const std::optional<qint64> last = number(run.last);
    if (!last) {
        return Result<Numbers>::refuse(run.last.trimmed().isEmpty() ? u"请输入结束卡号"_s
                                                                    : u"结束卡号必须是数字"_s,
                                       u"last"_s);
    }
    return Result<Numbers>::success({*first, *last});
}

Result<BatchOutcome> BatchCards::issue(const CardRun &run, Interaction &ui, const AdminCheck &admin,
                                       const QString &operatorName, const LineSink &progress)
{
    // The typed values are checked first, so a refusal here costs no password prompt and no
    // question.
    if (run.cardType.trimmed().isEmpty())
        return Result<BatchOutcome>::refuse(u"请选择会员卡类型"_s, u"cardType"_s);
    const Result<Numbers> numbers = parseNumbers(run);
    if (!numbers)
        return Result<BatchOutcome>::refusedAs(numbers);
    // An empty AdminCheck skips the password. A refused password or a No answer returns success
    // with ran false: nothing happened, and it is not reported as an error.
    if (admin && !admin())
        return Result<BatchOutcome>::success({});
    if (!ui.ask(u"你要批量增加%1个号码，你确定吗？"_s.arg(numbers->count())))
        return Result<BatchOutcome>::success({});

    BatchOutcome out;
    out.ran = true;
    // Lines are both kept in the outcome and sent to the sink, so a caller without a sink still
    // gets them all at the end.
    const auto line = [&](const QString &text) {
        out.lines << text;
        if (progress)
            progress(text);
    };
    // Both writers use m_db, so their writes fall inside tx below and are stored only by its
    // commit.
    MemberService members(m_db, m_clock);
    MemberLedger ledger(m_db, m_clock);
    try {
        Transaction tx(m_db);
        // Read inside the run: a type disabled or deleted since the window
        // listed it is no longer sold.
        const std::optional<BatchCardType> type = cardType(run.cardType);
        // This refusal returns before the commit, so nothing of the run is stored.
        if (!type || !type->type.KCST)
            return Result<BatchOutcome>::refuse(u"请选择会员卡类型"_s, u"cardType"_s);
        const QDateTime now = m_clock.now();
        // Codes continue after the largest member ID; for example, a largest ID of 57 makes the
        // first code V58.
        qint64 k = m_db.scalar(u"SELECT COALESCE(MAX(ID), 0) FROM BASE_KH"_s).toLongLong() + 1;
        for (qint64 n = numbers->first; n <= numbers->last; ++n) {
            const QString card = cardNo(run.prefix, n);
            // A card number some member already holds is skipped. It is not counted in changed and
            // does not use up a code.
            if (m_db.scalar(u"SELECT ID FROM BASE_KH WHERE CARDNO = ?"_s, {card}).isValid()) {
                line(u"会员卡 %1已存在"_s.arg(card));
                continue;
            }
            // A code typed by hand may hold the number already.
            while (
                m_db.scalar(u"SELECT ID FROM BASE_KH WHERE BM = ?"_s, {u"V%1"_s.arg(k)}).isValid())
                ++k;
            Member m;
            m.BM = u"V%1"_s.arg(k);
            m.NAME = kNoName;
            m.SEX = kFemale;
            m.MDATE = now;
            m.photo = MemberPhoto::noPhoto();
            // A refusal from any member or ledger writer returns at once, before the commit, so
            // the cards made earlier in this run are not stored either.
            const Result<qint64> id = members.addCustomer(m, operatorName);
            if (!id)
                return Result<BatchOutcome>::refusedAs(id);
            Result<void> st =
                members.openCard(*id, card, type->type.BM, now, type->type.VM, operatorName);
            // Each opening value is put on only while every earlier step succeeded. The order is
            // slot services, face value, points, each slot's uses, then the total uses.
            if (st)
                members.setCountedSlots(*id, type->slotServices);
            if (st && !type->type.MZ.isZero())
                st = ledger.moveBalance(m.BM, type->type.MZ);
            if (st && type->type.ZSJF != 0)
                st = ledger.movePoints(m.BM, type->type.ZSJF);
            for (int i = 0; st && i < 4; ++i) {
                if (type->slotUses[i] != 0)
                    st = ledger.moveSlotUses(m.BM, i + 1, type->slotUses[i]);
            }
            // The total is moved as well as each slot: slots of 10 and 5 move 10 and 5 into their
            // slots and 15 into the member's uses.
            if (st && type->totalUses() != 0)
                st = ledger.moveUses(m.BM, type->totalUses());
            if (!st)
                return Result<BatchOutcome>::refusedAs(st);
            line(u"会员卡%1生成"_s.arg(card));
            ++out.changed;
            // k moves on only after a card is made, so the next number starts its search from the
            // following code.
            ++k;
        }
        // The commit comes only after the whole loop, so progress lines shown during the run
        // describe cards not yet stored.
        tx.commit();
    } catch (const DbError &e) {
        return Result<BatchOutcome>::refuse(u"批量增加失败：%1"_s.arg(e.message()));
    }
    // The completion notice is shown only after the commit succeeded.
    ui.inform(u"批量增加完成"_s);
    return Result<BatchOutcome>::success(out);
}

Result<BatchOutcome> BatchCards::remove(const CardRun &run, Interaction &ui,
                                        const AdminCheck &admin, const LineSink &progress)
{
    const Result<Numbers> numbers = parseNumbers(run);
    if (!numbers)
        return Result<BatchOutcome>::refusedAs(numbers);
    // Same as in issue: no password or a No answer returns an empty outcome with ran false.
    if (admin && !admin())
        return Result<BatchOutcome>::success({});
    if (!ui.ask(u"你要批量删除%1个号码，你确定吗？"_s.arg(numbers->count())))
        return Result<BatchOutcome>::success({});

    BatchOutcome out;
    out.ran = true;
    const auto line = [&](const QString &text) {
        out.lines << text;
        if (progress)
            progress(text);
    };
    MemberService members(m_db, m_clock);
    try {
        Transaction tx(m_db);
        for (qint64 n = numbers->first; n <= numbers->last; ++n) {
            const QString card = cardNo(run.prefix, n);
            // The holder is read with the engine's clause from SqlDialect::forUpdate, and its ID
            // and code are then passed to erase.
            const Record r = m_db.row(u"SELECT ID, BM FROM BASE_KH WHERE CARDNO = ?"_s +
                                          SqlDialect::forUpdate(m_db.engine()),
                                      {card});
            // A number nobody holds is reported and skipped; it does not count in changed.
            if (r.isEmpty()) {
                line(u"会员卡%1不存在"_s.arg(card));
                continue;
            }
            // The counted items go with the member, as the member list's
            // own delete takes them: left behind they would be uses nobody
            // holds, and a later member given the same code would inherit them.
            members.erase(r.value(u"ID"_s).toLongLong(), r.value(u"BM"_s).toString());
            line(u"会员卡%1删除成功"_s.arg(card));
            ++out.changed;
        }
        tx.commit();
    } catch (const DbError &e) {
        return Result<BatchOutcome>::refuse(u"批量删除失败：%1"_s.arg(e.message()));
    }
    ui.inform(u"批量删除完成"_s);
    return Result<BatchOutcome>::success(out);
}

} // namespace velora
