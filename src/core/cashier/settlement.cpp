/*
 * Settles a cashier slip in two stages. prepare() reads the slip without locks, runs the shared
 * checks and proposes a payment plan. settle() repeats every check under row locks inside one
 * TransactResult transaction, then updates the slip header, the member ledger and stock, and
 * writes the chip card last. The anonymous helpers work out earned points, whole-yuan rounding and
 * the points-to-cash offset, and resolve who pays. Inside settle(), cardTouched, previous and
 * written survive retries of the transaction body, so a card once read is not read again and a
 * card written before a failed commit gets its earlier image back.
 */
#include "core/cashier/settlement.h"

#include "core/accounts/member_ledger.h"
#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/base/interaction.h"
#include "core/cards/chip_card_reader.h"
#include "core/cashier/slip_moves.h"
#include "core/db/sql_dialect.h"
#include "core/db/transact_result.h"
#include "core/money/points.h"
#include "core/points/points_cash_rate.h"
#include "core/settings/app_config.h"
#include "core/settings/shop_settings.h"
#include "core/sms/auto_message.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

// Refusal texts handed to Result::refuse and shown by the window as they stand, so editing one
// changes what the desk reads.
const QString kSlipGone = u"单据不存在"_s;
const QString kEmpty = u"消费明细为空"_s;
const QString kShortage = u"计次余额不足，请重新输入！"_s;
const QString kSlotsShort = u"会员计次不足"_s;
const QString kNoMember = u"此会员不存在"_s;
const QString kLost = u"该会员卡号已挂失"_s;
const QString kCustomerChanged = u"单据的顾客已更改，请重新选择单据"_s;
const QString kNegativeDue = u"应收金额不能小于0"_s;
const QString kNegativePart = u"付款金额不能小于0"_s;
const QString kWalkInPaysNoCard = u"散客不能使用会员卡或积分付款"_s;
const QString kCardOverBalance = u"会员卡付款不能大于卡内余额"_s;
const QString kNoOffset = u"不能使用积分抵现"_s;
const QString kOffsetOver = u"抵现不能大于可抵金额"_s;
const QString kShortPoints = u"积分不足"_s;
const QString kOtherShopNeedsReader = u"异店卡只能在设置了IC卡读写器时结算"_s;
const QString kCardReadFailed = u"读取IC卡失败，单据未结算"_s;
const QString kCardWriteFailed = u"写入IC卡失败，单据未结算"_s;

// A slip's lines, what points they earn: unit price × factor of the lines
// whose item takes points, quantity not counted, at the card type's rates.
// Kept exact (fen × micro-factor × micro-rate) until the one truncation.
qint64 ratePoints(Database &db, const QString &dno, Rate servicePercent, Rate productPercent)
{
    // Only lines whose item has FJF = 1 are fetched: service lines (CP_LB 1001) are matched
    // against BASE_FW and product lines (1002) against BASE_CP.
    const Table rows =
        db.table(u"SELECT C.CP_LB, C.CP_JG, C.CP_YH FROM XS_CPS C WHERE C.DNO = ? AND ("
                 "(C.CP_LB = '1001' AND C.BM IN (SELECT F.BM FROM BASE_FW F WHERE F.FJF = 1)) OR "
                 "(C.CP_LB = '1002' AND C.BM IN (SELECT P.BM FROM BASE_CP P WHERE P.FJF = 1)))"_s,
                 {dno});
    // 128-bit sums, because price in fen times a micro-unit factor times a micro-unit rate can
    // exceed the 64-bit range.
    __int128 services = 0;
    __int128 products = 0;
    for (const Record &r : rows) {
        const __int128 value = static_cast<__int128>(Money::fromDb(r.value(u"CP_JG"_s)).fen()) *
                               Rate::fromDb(r.value(u"CP_YH"_s)).micros();
        // Any CP_LB other than the product code is summed as a service.
        if (r.value(u"CP_LB"_s).toString().trimmed() == SlipCode::ProductLine)
            products += value;
        else
            services += value;
    }
    // Worked case with M = Rate::kMicrosPerUnit: one 100.00 yuan service line (10000 fen) at
    // factor 1 (M micros) and a service rate of 10 (10·M micros) gives 10000·M·10M / (100·M·M·100)
    // = 10 points.
    const __int128 total = services * servicePercent.micros() + products * productPercent.micros();
    // fen per yuan × micro-units of the factor × micro-units of the rate × percent
    const __int128 unit =
        static_cast<__int128>(100) * Rate::kMicrosPerUnit * Rate::kMicrosPerUnit * 100;
    // Integer division truncates toward zero, so fractions of a point are dropped.
    return static_cast<qint64>(total / unit);
}

// The amount due in whole yuan, halves to the even yuan: 48.5 is 48, 49.5 is 50.
Money wholeYuanHalfEven(Money amount)
{
    // Worked case for 48.51: fen 4851, yuan 48, rest 51 is above 50, so the result is 49.
    const qint64 fen = amount.fen();
    qint64 yuan = fen / 100;
    qint64 rest = fen % 100;
    // C++ % keeps the dividend's sign. For -1.50 (-150 fen), yuan -1 and rest -50 become yuan -2
    // and rest 50; -2 is even, so the result stays -2.
    if (rest < 0) {
        rest += 100;
        --yuan;
    }
    if (rest > 50 || (rest == 50 && yuan % 2 != 0))
        ++yuan;
    return Money::fromYuan(yuan);
}

// Points may pay: SY_JF on and a usable SY_JF_M.
std::optional<PointsCashRate> offsetRate(Database &db)
{
    // Any value other than "1" after trimming, empty included, turns offsets off. When it is "1",
    // fromSettings still decides whether the configured rate is usable.
    if (GetSetting(db, u"SY_JF"_s).trimmed() != u"1")
        return std::nullopt;
    return PointsCashRate::fromSettings(db);
}

// "可抵": what the points pay at the rate, truncated to the fen.
Money largestOffset(const PointsCashRate &rate, qint64 points)
{
    if (points <= 0)
        return Money();
    // Worked case: at 1.00 yuan per 100 points (100 fen), 250 points give 100·250/100 = 250 fen.
    // At 0.50 yuan, 99 points give 50·99/100 = 49 fen, with the half fen dropped.
    return Money::fromFen(rate.yuanPer100Points().fen() * points / 100);
}

// Inverse of largestOffset: the points an offset uses up, truncated. 2.50 yuan at 1.00 yuan per
// 100 points is 250·100/100 = 250 points.
qint64 offsetPoints(const PointsCashRate &rate, Money offset)
{
    return offset.fen() * 100 / rate.yuanPer100Points().fen();
}

// The member a slip is settled against, as stored under its lock.
struct Payer
{
    // Stays WalkIn when the slip has no card number.
    CustomerKind kind = CustomerKind::WalkIn;
    bool otherShop = false;
    // The member's BM, or SlipCode::OtherShopMemberCode for another shop's card.
    QString code;
    QString cardNo;
    QString name;
    QString phone;
    // For another shop's card these first come from the request; settle() replaces them with what
    // the chip holds.
    Money balance;
    qint64 points = 0;
    // Filled only for members of this shop; walk-ins and other-shop cards keep the default rates.
    Rate servicePoints;
    Rate productPoints;
};

// With lock set, the dialect's FOR UPDATE clause is appended, so settle() holds the member row
// until commit. prepare() passes false.
Result<Payer> payerOf(Database &db, const SlipHeader &slip, const SettleRequest &request, bool lock)
{
    Payer payer;
    payer.phone = slip.KH_TEL.trimmed();
    payer.name = slip.KH_NAME;
    // The window settles the customer it shows: a slip changed by another
    // desk since is refused rather than charged to someone else.
    const QString shown = request.member ? request.member->cardNo.trimmed() : QString();
    // A walk-in slip has an empty CARDNO, so it matches only a request without a member. A
    // difference either way is refused.
    if (shown != slip.CARDNO)
        return Result<Payer>::refuse(kCustomerChanged);
    if (slip.CARDNO.isEmpty()) {
        // A walk-in's number is the one typed into "电话".
        if (request.edits.phone)
            payer.phone = request.edits.phone->trimmed();
        if (request.edits.customerName)
            payer.name = request.edits.customerName->trimmed();
        return Result<Payer>::success(payer);
    }
    payer.cardNo = slip.CARDNO;
    // Another shop's card has no BASE_KH row here, so its balance and points come from the
    // request's member snapshot.
    if (slip.otherShop()) {
        payer.kind = CustomerKind::StoredValue;
        payer.otherShop = true;
        payer.code = SlipCode::OtherShopMemberCode;
        payer.balance = request.member->balance;
        payer.points = request.member->points;
        return Result<Payer>::success(payer);
    }
    const Record m = db.row(u"SELECT BM, CARDNO, KST, HYCARD, NAME, TEL, KYE, KJF, KJCXMC1, "
                            "KJCXMC2, KJCXMC3, KJCXMC4 FROM BASE_KH WHERE BM = ?"_s +
                                (lock ? SqlDialect::forUpdate(db.engine()) : QString()),
                            {slip.KH_ID});
    if (m.isEmpty())
        return Result<Payer>::refuse(kNoMember);
    // The member is found by KH_ID, but the stored card number must still equal the slip's.
    // Otherwise the slip is refused as if the customer had changed.
    if (m.value(u"CARDNO"_s).toString().trimmed() != slip.CARDNO)
        return Result<Payer>::refuse(kCustomerChanged);
    // KST "2" is the state refused as a reported lost card.
    if (m.value(u"KST"_s).toString().trimmed() == u"2")
        return Result<Payer>::refuse(kLost);
    const Record type =
        db.row(u"SELECT LB, FWJF, CPJF FROM BASE_CARD WHERE BM = ?"_s, {m.value(u"HYCARD"_s)});
    // The card type's LB picks counted versus stored value. A missing type row gives an empty LB
    // and so a stored-value member.
    payer.kind = type.value(u"LB"_s).toString().trimmed() == SlipCode::CountedCard
                     ? CustomerKind::Counted
                     : CustomerKind::StoredValue;
    payer.code = m.value(u"BM"_s).toString();
    payer.balance = Money::fromDb(m.value(u"KYE"_s));
    // KJF is read as a number and rounded to whole points.
    payer.points = qRound64(m.value(u"KJF"_s).toDouble());
    payer.servicePoints = Rate::fromDb(type.value(u"FWJF"_s));
    payer.productPoints = Rate::fromDb(type.value(u"CPJF"_s));
    // Only stored-value members are refused for a negative count in any of the four KJCXMC slots.
    if (payer.kind == CustomerKind::StoredValue) {
        for (int slot = 1; slot <= 4; ++slot) {
            if (m.value(u"KJCXMC%1"_s.arg(slot)).toDouble() < 0)
                return Result<Payer>::refuse(kSlotsShort);
        }
    }
    return Result<Payer>::success(payer);
}

// The checks shared by prepare() and settle(), in the order the desk meets
// them; the slip's lines when they pass.
Result<QVector<SlipLine>> checkSlip(Database &db, const std::optional<SlipHeader> &slip,
                                    const QString &memberCode)
{
    // The order decides which refusal the desk sees first. An empty slip passes CountedUsesShort,
    // which returns false without counted items, and then meets kEmpty.
    if (!slip)
        return Result<QVector<SlipLine>>::refuse(kSlipGone);
    if (slip->settled())
        return Result<QVector<SlipLine>>::refuse(Settlement::settledText());
    const QVector<SlipLine> lines = LoadSlipLines(db, slip->DNO);
    // memberCode is the slip's KH_ID. A walk-in's is empty, which counts as short whenever the
    // slip has counted lines.
    if (CountedUsesShort(db, memberCode, lines))
        return Result<QVector<SlipLine>>::refuse(kShortage);
    if (lines.isEmpty())
        return Result<QVector<SlipLine>>::refuse(kEmpty);
    return Result<QVector<SlipLine>>::success(lines);
}

} // namespace

// A free entry returns every part as zero with only free set. The card part is taken only with a
// member attached, and the offset and its points only when the entry has offsets enabled.
Payment Payment::from(const PaymentEntry &entry)
{
    Payment p;
    p.free = entry.free();
    if (p.free)
        return p;
    p.cash = entry.cash();
    p.cardPayment = entry.member() ? entry.cardPayment() : Money();
    p.bank = entry.bank();
    p.voucher = entry.voucher();
    if (entry.offsetEnabled()) {
        p.offset = entry.offset();
        p.offsetPoints = entry.offsetPoints();
    }
    p.change = entry.change();
    return p;
}

Settlement::Settlement(Database &db, const Clock &clock, const AppConfig &config,
                       ChipCardReader *reader)
    : m_db(db), m_clock(clock), m_config(config), m_reader(reader)
{
}

// Shared by checkSlip and the status-change gate in settle(), so both ways of finding a settled
// slip give the same text.
QString Settlement::settledText()
{
    return u"单据已结算"_s;
}

QString Settlement::jointQuestion()
{
    return u"是否启用联合结账"_s;
}

QString Settlement::wrongCardText()
{
    return u"IC卡号与结算卡号不是同一张卡，请确认后重试"_s;
}

Result<PaymentPlan> Settlement::prepare(const SettleRequest &request, Interaction &ui) const
{
    PaymentPlan plan;
    try {
        // Unlocked read: the plan is only a proposal, and settle() repeats every check under lock.
        const std::optional<SlipHeader> slip = LoadSlipHeader(m_db, request.edits.dno, false);
        const Result<QVector<SlipLine>> lines =
            checkSlip(m_db, slip, slip ? slip->KH_ID : QString());
        if (!lines)
            return Result<PaymentPlan>::refusedAs(lines);
        // Checked after checkSlip, so an already settled other-shop slip still reports that it is
        // settled.
        if (slip->otherShop() && !(m_reader && m_reader->hasChipReader()))
            return Result<PaymentPlan>::refuse(kOtherShopNeedsReader);
        const Result<Payer> payer = payerOf(m_db, *slip, request, false);
        if (!payer)
            return Result<PaymentPlan>::refusedAs(payer);

        plan.kind = payer->kind;
        // The amount due as edited in the window, not the slip's stored M_YS.
        plan.amountDue = request.edits.amountDue;
        if (plan.kind == CustomerKind::WalkIn) {
            plan.cash = plan.amountDue;
            return Result<PaymentPlan>::success(plan);
        }
        plan.cardBalance = payer->balance;
        plan.points = payer->points;
        // A member is first proposed to pay everything by card. Counted members return here, with
        // no offset and no joint payment.
        plan.cardPayment = plan.amountDue;
        if (plan.kind != CustomerKind::StoredValue)
            return Result<PaymentPlan>::success(plan);
        if (const std::optional<PointsCashRate> rate = offsetRate(m_db)) {
            plan.maxOffset = largestOffset(*rate, plan.points);
            plan.yuanPer100Points = rate->yuanPer100Points();
        }
        // The rounded amount is compared. 49.50 against a balance of 49.70 rounds to 50 and asks
        // the question.
        if (wholeYuanHalfEven(plan.amountDue) > plan.cardBalance) {
            plan.jointPayment = ui.ask(jointQuestion());
            // The balance, never more than is due: 49.5 against 49.7 asks
            // too (it rounds to 50), and then the card pays all of it.
            if (plan.jointPayment) {
                // Worked cases: balance 30.00 and due 49.50 give card 30.00 and cash 19.50. A
                // negative balance clamps to 0, leaving everything to cash.
                plan.cardPayment =
                    std::clamp(plan.cardBalance, Money(), std::max(plan.amountDue, Money()));
                plan.cash = plan.amountDue - plan.cardPayment;
            }
        }
    } catch (const DbError &e) {
        // A database error becomes a refusal carrying its message. prepare() writes nothing.
        return Result<PaymentPlan>::refuse(u"读取单据失败：%1"_s.arg(e.message()));
    }
    return Result<PaymentPlan>::success(plan);
}

Result<qint64> Settlement::pointsEarned(const QString &dno, const MemberSnapshot &member,
                                        Money amountDue) const
{
    // Amount-based points win when isJEJF is set and JEJF parses above zero. An unparsable or zero
    // JEJF falls back to the line rates.
    if (m_config.isJEJF) {
        const std::optional<Money> perPoint = Money::parse(m_config.JEJF);
        if (perPoint && perPoint->fen() > 0)
            return Result<qint64>::success(PointsPerUnit(amountDue, *perPoint));
    }
    try {
        return Result<qint64>::success(
            ratePoints(m_db, dno, member.servicePoints, member.productPoints));
    } catch (const DbError &e) {
        return Result<qint64>::refuse(u"读取单据失败：%1"_s.arg(e.message()));
    }
}

Result<SettlementDone> Settlement::settle(const SettleRequest &request, const Payment &payment,
                                          Interaction &ui)
{
    // Refused before any transaction starts. The field name lets the window point at the amount.
    const Money due = request.edits.amountDue;
    if (due.isNegative())
        return Result<SettlementDone>::refuse(kNegativeDue, u"amountDue"_s);
    // "免单": the whole amount is waived and nothing else is paid.
    Payment pay = payment;
    if (pay.free)
        pay = Payment{{}, {}, {}, {}, {}, 0, {}, true};
    // Each of the six money parts must be zero or more.
    for (const Money part :
         {pay.cash, pay.cardPayment, pay.bank, pay.voucher, pay.offset, pay.change}) {
        if (part.isNegative())
            return Result<SettlementDone>::refuse(kNegativePart);
    }

    // Worked out once outside the transaction body, so every retry sees the same answer.
    const bool chip = m_reader && m_reader->hasChipReader();
    // State captured by reference that outlives retries: the card image to restore, whether the
    // card was reached, and whether it was written.
    std::optional<TMemberInfo> previous;
    bool cardTouched = false;
    bool written = false;
    // TransactResult runs the body as one transaction and formats failures with the given text. A
    // refusal from the body rolls everything back.
    Result<SettlementDone> done =
        TransactResult(m_db, u"结算失败：%1"_s, [&]() -> Result<SettlementDone> {
            // A database found busy before the card was reached runs the whole
            // settlement again. Once the card was read and written, only the
            // commit was left: it is not run again, the card gets its earlier
            // image back below.
            if (cardTouched)
                return Result<SettlementDone>::refuse(Database::busyMessage());
            // Locked read. The other-shop reader check applies only to unsettled slips, so a
            // settled slip still gets the settled text from checkSlip.
            const std::optional<SlipHeader> slip = LoadSlipHeader(m_db, request.edits.dno, true);
            if (slip && !slip->settled() && slip->otherShop() && !chip)
                return Result<SettlementDone>::refuse(kOtherShopNeedsReader);
            const Result<QVector<SlipLine>> lines =
                checkSlip(m_db, slip, slip ? slip->KH_ID : QString());
            if (!lines)
                return Result<SettlementDone>::refusedAs(lines);
            Result<Payer> found = payerOf(m_db, *slip, request, true);
            if (!found)
                return Result<SettlementDone>::refusedAs(found);
            Payer payer = *found;

            // Another shop's card holds the money itself: read it before
            // anything is decided, and take the figures from it.
            std::optional<TMemberInfo> onCard;
            if (payer.otherShop) {
                cardTouched = true;
                // Reads the card's current image through the ui. previous keeps it so a failed
                // commit after writing can put it back.
                onCard = m_reader->imageToRestore(ui);
                if (!onCard)
                    return Result<SettlementDone>::refuse(kCardReadFailed);
                previous = onCard;
                // A different card on the reader is refused before anything is written.
                if (onCard->cardNo.trimmed() != payer.cardNo)
                    return Result<SettlementDone>::refuse(wrongCardText());
                payer.balance = onCard->balance;
                payer.points = onCard->points;
            }

            // The payment dialog's limits again: F5 pressed inside a field
            // must not overdraw the card or the points.
            qint64 pointsUsed = 0;
            if (payer.kind == CustomerKind::WalkIn) {
                if (!pay.cardPayment.isZero() || !pay.offset.isZero())
                    return Result<SettlementDone>::refuse(kWalkInPaysNoCard);
            } else {
                // A negative balance counts as 0 and allows no card payment at all.
                if (pay.cardPayment > std::max(payer.balance, Money()))
                    return Result<SettlementDone>::refuse(kCardOverBalance, u"cardPayment"_s);
                if (!pay.offset.isZero()) {
                    const std::optional<PointsCashRate> rate = offsetRate(m_db);
                    // Only stored-value members with offsets configured may pay with points.
                    // Counted members and a missing rate are refused.
                    if (payer.kind != CustomerKind::StoredValue || !rate)
                        return Result<SettlementDone>::refuse(kNoOffset, u"offset"_s);
                    if (pay.offset > largestOffset(*rate, payer.points))
                        return Result<SettlementDone>::refuse(kOffsetOver, u"offset"_s);
                    // The points used are worked out again from the offset amount at the current
                    // rate, and stored as M_JF.
                    pointsUsed = offsetPoints(*rate, pay.offset);
                }
            }
            qint64 earned = 0;
            // Only stored-value members earn points. Walk-ins and counted members store X_JF as 0.
            if (payer.kind == CustomerKind::StoredValue) {
                MemberSnapshot rates;
                rates.servicePoints = payer.servicePoints;
                rates.productPoints = payer.productPoints;
                const Result<qint64> points = pointsEarned(slip->DNO, rates, due);
                if (!points)
                    return Result<SettlementDone>::refusedAs(points);
                earned = *points;
            }

            // The walk-in's name and phone go in before the gate. If the gate then refuses, the
            // rollback removes them too.
            if (payer.kind == CustomerKind::WalkIn)
                StoreWalkInCustomer(m_db, request.edits);
            // The status change is the gate: another desk that settled the
            // slip meanwhile leaves no row to change.
            const SlipTotals totals = LineTotals(*lines);
            const HeaderEdits &e = request.edits;
            QString sql =
                u"UPDATE XS_DAN SET DSTATUS = ?, RU_MAN = ?, RU_DATE = ?, C_MK = ?, C_WK = ?, "
                "M_FWS = ?, M_CPS = ?, M_HJ = ?, M_YH = ?, M_YS = ?, RU_MEMO = ?, M_SDNO = ?, "
                "M_XJ = ?, M_HY = ?, M_XY = ?, M_DJ = ?, M_DX = ?, M_JF = ?, M_ZL = ?, M_MD = ?, "
                "X_JF = ?"_s;
            if (pay.free)
                sql += u", M_KQ = 0"_s;
            sql += u" WHERE DNO = ? AND DSTATUS = ?"_s;
            // Values follow the placeholders one for one, with the two WHERE values last. RU_DATE
            // is today's ISO date, and M_MD is the amount due only for a free slip.
            const int changed = m_db.change(sql, {SlipCode::Settled,
                                                  request.operatorName,
                                                  m_clock.today().toString(Qt::ISODate),
                                                  e.maleGuests,
                                                  e.femaleGuests,
                                                  totals.services.toDb(),
                                                  totals.products.toDb(),
                                                  totals.total().toDb(),
                                                  e.reduction.toDb(),
                                                  due.toDb(),
                                                  e.memo,
                                                  e.handNumber,
                                                  pay.cash.toDb(),
                                                  pay.cardPayment.toDb(),
                                                  pay.bank.toDb(),
                                                  pay.voucher.toDb(),
                                                  pay.offset.toDb(),
                                                  pointsUsed,
                                                  pay.change.toDb(),
                                                  (pay.free ? due : Money()).toDb(),
                                                  earned,
                                                  slip->DNO,
                                                  SlipCode::Unsettled});
            // No row changed means the slip no longer has the unsettled status. The refusal rolls
            // back everything done so far.
            if (changed != 1)
                return Result<SettlementDone>::refuse(settledText());

            SettlementDone out;
            out.dno = slip->DNO;
            out.kind = payer.kind;
            out.cardNo = payer.cardNo;
            out.memberName = payer.name;
            out.phone = payer.phone;
            out.amountDue = due;
            out.pointsEarned = earned;
            out.pointsUsed = pointsUsed;
            // The points before settlement. For this shop's members, payer.points is read again
            // after the ledger moves, so it is captured first.
            out.pointsShown = payer.points;

            if (payer.kind != CustomerKind::WalkIn && !payer.otherShop) {
                MemberLedger ledger(m_db, m_clock);
                Result<void> moved = Result<void>::success();
                // Ledger moves run in order: balance, net points, spending, counted uses. Zero
                // amounts are skipped, each move runs only if the earlier ones succeeded, and the
                // first failure is returned to roll back.
                if (!pay.cardPayment.isZero())
                    moved = ledger.moveBalance(payer.code, -pay.cardPayment);
                if (moved && earned - pointsUsed != 0)
                    moved = ledger.movePoints(payer.code, earned - pointsUsed);
                if (moved && !due.isZero())
                    moved = ledger.addSpending(payer.code, due);
                if (moved)
                    moved = MoveCountedUses(m_db, ledger, payer.code, *lines, -1);
                if (!moved)
                    return Result<SettlementDone>::refusedAs(moved);
                m_db.change(u"UPDATE BASE_KH SET LDATE = ? WHERE BM = ?"_s,
                            {DateTimeText::toDb(m_clock.now()), payer.code});
                // Read again after the moves, so the receipt, the SMS and the card show the stored
                // figures.
                const Record after =
                    m_db.row(u"SELECT KYE, KJF, KYC FROM BASE_KH WHERE BM = ?"_s, {payer.code});
                out.balanceAfter = Money::fromDb(after.value(u"KYE"_s));
                out.usesAfter = qRound64(after.value(u"KYC"_s).toDouble());
                payer.points = qRound64(after.value(u"KJF"_s).toDouble());
            } else if (payer.otherShop) {
                // Another shop's card has no ledger row. Its figures are only worked out for
                // writing to the card, refusing if the points would go below zero.
                if (payer.points + earned - pointsUsed < 0)
                    return Result<SettlementDone>::refuse(kShortPoints);
                out.balanceAfter = payer.balance - pay.cardPayment;
                payer.points += earned - pointsUsed;
            }

            // Takes each product line's quantity off stock, whatever the kind of customer.
            MoveStock(m_db, *lines, -1);

            // The chip card last, once everything else is in place: a card
            // that cannot be written leaves nothing stored.
            if (payer.kind == CustomerKind::WalkIn || !chip)
                return Result<SettlementDone>::success(out);
            // This shop's member's card is read only now. Another shop's card was read earlier,
            // and onCard still holds that image.
            if (!payer.otherShop) {
                cardTouched = true;
                onCard = m_reader->imageToRestore(ui);
                // No card on the reader: the database is the master.
                if (!onCard)
                    return Result<SettlementDone>::success(out);
                previous = onCard;
                if (onCard->cardNo.trimmed() != payer.cardNo)
                    return Result<SettlementDone>::refuse(wrongCardText());
            }
            // Writes the final balance and points, and keeps the extra data from the image just
            // read.
            if (!m_reader->writeCard(
                    ui, TMemberInfo{payer.cardNo, out.balanceAfter, payer.points, onCard->extra}))
                return Result<SettlementDone>::refuse(kCardWriteFailed);
            // Set only after a successful write, so the card is restored only when it really holds
            // the new figures.
            written = true;
            return Result<SettlementDone>::success(out);
        });
    // Only the commit can fail once the card is written: the card must not
    // show a settlement the database does not have.
    if (!done && written)
        done.message = RestoreCardAfterFailure(*m_reader, ui, *previous, done.message);
    return done;
}

// Picks the SMS by customer kind. Stored-value customers, other-shop cards included, get the
// balance after. Counted members get their remaining uses, and walk-ins only the amount.
void SendSettlementMessage(AutoMessage &messages, const SettlementDone &done)
{
    switch (done.kind) {
    case CustomerKind::WalkIn:
        messages.afterSettlement(SmsCustomer::WalkIn, done.phone, done.amountDue);
        break;
    case CustomerKind::StoredValue:
        messages.afterSettlement(SmsCustomer::StoredValue, done.phone, done.amountDue,
                                 BalanceOrUses(done.balanceAfter));
        break;
    case CustomerKind::Counted:
        messages.afterSettlement(SmsCustomer::Counted, done.phone, done.amountDue,
                                 BalanceOrUses(done.usesAfter));
        break;
    }
}

} // namespace velora
