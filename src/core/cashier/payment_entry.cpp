/*
 * Keeps the payment dialog's amounts consistent as the cashier edits them. Each setter stores its
 * field and then recomputes one of two things. For a member, followCash recomputes cash from the
 * other parts. For a walk-in, followChange recomputes change from cash, bank and voucher. The plan
 * given at construction never changes; only the entered amounts and the free flag do.
 */
#include "core/cashier/payment_entry.h"

#include <algorithm>

namespace velora {

PaymentEntry::PaymentEntry(const PaymentPlan &plan)
    : m_plan(plan), m_cash(plan.cash), m_card(member() ? plan.cardPayment : Money())
{
    // Cash keeps the plan's figure; change is derived from it, and is 0 for a member.
    followChange();
}

qint64 PaymentEntry::offsetPoints() const
{
    const qint64 per100 = m_plan.yuanPer100Points.fen();
    if (!offsetEnabled() || per100 <= 0 || m_offset.fen() <= 0)
        return 0;
    // offset × 100 / SY_JF_M, both in fen, truncated: 3 yuan at 5 yuan per
    // 100 points is 60 points.
    return m_offset.fen() * 100 / per100;
}

void PaymentEntry::setCash(Money cash)
{
    m_cash = cash;
    followChange();
}

void PaymentEntry::leaveCash()
{
    if (m_plan.kind == CustomerKind::StoredValue)
        followCash();
}

void PaymentEntry::setCardPayment(Money amount)
{
    if (!member())
        return;
    m_card = amount;
    followCash();
}

void PaymentEntry::leaveCardPayment()
{
    if (!member())
        return;
    // A negative card balance counts as 0, so the card payment is then cut to 0.
    const Money balance = std::max(m_plan.cardBalance, Money());
    if (m_card > balance)
        m_card = balance;
    if (m_card.isNegative())
        m_card = Money();
    followCash();
}

void PaymentEntry::setBank(Money amount)
{
    m_bank = amount;
    if (m_plan.kind == CustomerKind::StoredValue)
        followCash();
    followChange();
}

void PaymentEntry::setVoucher(Money amount)
{
    m_voucher = amount;
    if (m_plan.kind == CustomerKind::StoredValue)
        followCash();
    followChange();
}

void PaymentEntry::setOffset(Money amount)
{
    if (!offsetEnabled())
        return;
    m_offset = amount;
    followCash();
}

void PaymentEntry::leaveOffset()
{
    if (!offsetEnabled())
        return;
    if (m_offset > *m_plan.maxOffset)
        m_offset = *m_plan.maxOffset;
    if (m_offset.isNegative())
        m_offset = Money();
    followCash();
}

void PaymentEntry::setFree(bool free)
{
    m_free = free;
    if (free) {
        // Change is zeroed along with every payment part, so nothing is left to hand back.
        m_card = m_bank = m_voucher = m_offset = m_cash = m_change = Money();
        return;
    }
    // Unticking restores cash to the full amount due, not to whatever was typed before ticking.
    m_cash = m_plan.amountDue;
    followChange();
}

void PaymentEntry::followCash()
{
    if (!member())
        return;
    Money paid = m_card + m_bank + m_voucher;
    if (offsetEnabled())
        paid += m_offset;
    // The other parts may cover more than is due; cash then stays at 0
    // rather than turning into a negative payment.
    m_cash = std::max(m_plan.amountDue - paid, Money());
}

void PaymentEntry::followChange()
{
    if (member()) {
        m_change = Money();
        return;
    }
    // Less than due gives no change: the parts need not add up.
    m_change = std::max(m_cash + m_bank + m_voucher - m_plan.amountDue, Money());
}

} // namespace velora
