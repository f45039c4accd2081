#include "core/cashier/slip_reversal.h"

#include "core/accounts/member_ledger.h"
#include "core/base/clock.h"
#include "core/cards/chip_card_reader.h"
#include "core/cashier/sales_slip.h"
#include "core/cashier/settlement.h"
#include "core/cashier/slip_moves.h"
#include "core/db/transact_result.h"
#include "core/settings/app_config.h"

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

const QString kSlipGone = u"单据不存在"_s;
const QString kCardWriteFailed = u"写入IC卡失败，单据未撤销"_s;

} // namespace

SlipReversal::SlipReversal(Database &db, const Clock &clock, const AppConfig &config,
                           ChipCardReader *reader)
    : m_db(db), m_clock(clock), m_config(config), m_reader(reader)
{
}

QString SlipReversal::unsettledText()
{
    return u"单据未结算"_s;
}

QString SlipReversal::otherShopCardText()
{
    return u"异店卡不能撤单！"_s;
}

Result<ReversalDone> SlipReversal::reverse(const QString &dno, Interaction &ui)
{
    const bool chip = m_reader && m_reader->hasChipReader();
    std::optional<TMemberInfo> previous;
    bool cardTouched = false;
    bool written = false;
    Result<ReversalDone> done =
        TransactResult(m_db, u"撤单失败：%1"_s, [&]() -> Result<ReversalDone> {
            // As for settlement: once the card was written only the commit
            // was left, and it is not run again.
            if (cardTouched)
                return Result<ReversalDone>::refuse(Database::busyMessage());
            const std::optional<SlipHeader> slip = LoadSlipHeader(m_db, dno.trimmed(), true);
            if (!slip)
                return Result<ReversalDone>::refuse(kSlipGone);
            if (!slip->settled())
                return Result<ReversalDone>::refuse(unsettledText());
            // Another shop's card holds its own money: with a reader the card
            // would have to be put back as well, which its shop's figures do
            // not allow.
            if (chip && slip->otherShop())
                return Result<ReversalDone>::refuse(otherShopCardText());

            const int changed =
                m_db.change(u"UPDATE XS_DAN SET DSTATUS = ? WHERE DNO = ? AND DSTATUS = ?"_s,
                            {SlipCode::Unsettled, slip->DNO, SlipCode::Settled});
            if (changed != 1)
                return Result<ReversalDone>::refuse(unsettledText());

            ReversalDone out;
            out.dno = slip->DNO;
            QString cardNo = slip->CARDNO;
            const QVector<SlipLine> lines = LoadSlipLines(m_db, slip->DNO);
            const bool member = slip->hasMember() && !slip->otherShop();
            if (member) {
                // Exactly what the settlement applied, as the slip holds it:
                // the points spent are M_JF, whatever SY_JF_M says today.
                const QString code = slip->KH_ID;
                MemberLedger ledger(m_db, m_clock);
                Result<void> moved = Result<void>::success();
                if (!slip->M_HY.isZero())
                    moved = ledger.moveBalance(code, slip->M_HY);
                // Points earned may have been spent since: they are taken
                // back all the same.
                if (moved && slip->M_JF - slip->X_JF != 0)
                    moved = ledger.movePoints(code, slip->M_JF - slip->X_JF, Overdraw::Allow);
                if (moved && !slip->M_YS.isZero())
                    moved = ledger.addSpending(code, -slip->M_YS);
                if (moved)
                    moved = MoveCountedUses(m_db, ledger, code, lines, +1);
                if (!moved)
                    return Result<ReversalDone>::refusedAs(moved);
                const Record after =
                    m_db.row(u"SELECT CARDNO, KYE, KJF, KYC FROM BASE_KH WHERE BM = ?"_s, {code});
                // The member's card now: a card replaced since the sale is the
                // one to write.
                cardNo = after.value(u"CARDNO"_s).toString().trimmed();
                out.balanceAfter = Money::fromDb(after.value(u"KYE"_s));
                out.pointsAfter = qRound64(after.value(u"KJF"_s).toDouble());
                out.usesAfter = qRound64(after.value(u"KYC"_s).toDouble());
            }
            MoveStock(m_db, lines, +1);

            // The chip card last; without a card on the reader the database,
            // the master, is enough.
            if (!member || !chip)
                return Result<ReversalDone>::success(out);
            cardTouched = true;
            const std::optional<TMemberInfo> onCard = m_reader->imageToRestore(ui);
            if (!onCard)
                return Result<ReversalDone>::success(out);
            previous = onCard;
            if (onCard->cardNo.trimmed() != cardNo)
                return Result<ReversalDone>::refuse(Settlement::wrongCardText());
            if (!m_reader->writeCard(
                    ui, TMemberInfo{cardNo, out.balanceAfter, out.pointsAfter, onCard->extra}))
                return Result<ReversalDone>::refuse(kCardWriteFailed);
            written = true;
            return Result<ReversalDone>::success(out);
        });
    if (!done && written)
        done.message = RestoreCardAfterFailure(*m_reader, ui, *previous, done.message);
    return done;
}

} // namespace velora
