#pragma once

#include "core/cashier/sales_slip.h"
#include "core/money/money.h"

#include <optional>

namespace velora {

// What the payment dialog (TSYJSForm) opens with, decided by Settlement::prepare.
struct PaymentPlan
{
    CustomerKind kind = CustomerKind::WalkIn;
    Money amountDue;   // "消费总额"
    Money cash;        // "实付现金"
    Money cardBalance; // "卡内余额"
    Money cardPayment; // "会员卡付款"
    qint64 points = 0; // "会员积分："
    // "可抵": the largest offset in yuan, points × SY_JF_M / 100; nothing
    // when points may not offset cash (SY_JF off, or SY_JF_M not above 0),
    // and "抵现" is disabled then.
    std::optional<Money> maxOffset;
    // SY_JF_M, yuan per 100 points, when offsetting is on.
    Money yuanPer100Points;
    bool jointPayment = false; // "是否启用联合结账" answered Yes
};

// The fields of the payment dialog and how each follows the others. The
// dialog shows these values and calls the setter of the field the user
// changed or left; tests drive it the same way.
//
// Amounts: for a walk-in "找零" = cash + bank + voucher − due, for every
// change of those. For a stored-value member, changing the card payment,
// bank or voucher or leaving cash sets cash = due − (card + bank + voucher
// + offset); for a counted-card member only the card payment does. The
// change stays 0 for members. Leaving the card payment cuts it to the
// balance, leaving the offset to "可抵"; an empty one is 0. The parts need
// not add up to the amount due. "免单" zeroes every part (cash = due when
// unticked again).
class PaymentEntry
{
public:
    explicit PaymentEntry(const PaymentPlan &plan);

    const PaymentPlan &plan() const { return m_plan; }
    bool member() const { return m_plan.kind != CustomerKind::WalkIn; }
    bool offsetEnabled() const { return member() && m_plan.maxOffset.has_value(); }

    Money cash() const { return m_cash; }
    Money cardPayment() const { return m_card; }
    Money bank() const { return m_bank; }
    Money voucher() const { return m_voucher; }
    Money offset() const { return m_offset; }
    // "消费积分：": offset × 100 / SY_JF_M, truncated.
    qint64 offsetPoints() const;
    Money change() const { return m_change; }
    bool free() const { return m_free; }

    void setCash(Money cash);
    void leaveCash();
    void setCardPayment(Money amount);
    void leaveCardPayment();
    void setBank(Money amount);
    void setVoucher(Money amount);
    void setOffset(Money amount);
    void leaveOffset();
    void setFree(bool free);

private:
    void followCash();
    void followChange();

    PaymentPlan m_plan;
    Money m_cash, m_card, m_bank, m_voucher, m_offset, m_change;
    bool m_free = false;
};

} // namespace velora
