#pragma once

#include "core/cashier/payment_entry.h"
#include "core/cashier/settlement.h"
#include "ui/widgets/base_form.h"

#include <optional>

QT_BEGIN_NAMESPACE
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
QT_END_NAMESPACE

namespace velora {

struct UiContext;

// "结算": how the customer pays the slip. The figures follow each other as
// PaymentEntry says; this window only shows them. "结算(F5)", F5 or Enter
// cuts the card payment and the offset to their limits once more, asks for
// the card's password when the card has one, and closes with the payment;
// "取消" (or a password prompt left with "退出") closes without one. "免单"
// asks for an administrator's password first when the shop requires it (MD
// "1"); without it the box goes back as it was and nothing changes.
class TSYJSForm : public TBaseForm
{
    Q_OBJECT

public:
    // `cardNo`: the slip's own-shop card, whose password is asked for; empty
    // for a walk-in and another shop's card.
    TSYJSForm(UiContext &ctx, const PaymentPlan &plan, const QString &cardNo,
              QWidget *parent = nullptr);

    // What "结算(F5)" produced; nothing when the dialog was cancelled.
    const std::optional<Payment> &payment() const { return m_payment; }
    const PaymentEntry &entry() const { return m_entry; }

    // The field whose label (or caption) is `label`, for tests and tools.
    QWidget *field(const QString &label) const;
    QCheckBox *freeBox() const { return m_free; }
    QPushButton *settleButton() const { return m_settle; }

    void settle(); // "结算(F5)"

private:
    // Shows the entry's figures in every box but `typing`.
    void showEntry(const QDoubleSpinBox *typing = nullptr);
    void freeClicked(bool ticked);
    void wire(QDoubleSpinBox *box, void (PaymentEntry::*set)(Money),
              void (PaymentEntry::*leave)() = nullptr);

    UiContext &m_ctx;
    PaymentEntry m_entry;
    QString m_cardNo;
    std::optional<Payment> m_payment;
    bool m_showing = false;

    QDoubleSpinBox *m_due = nullptr;
    QDoubleSpinBox *m_cash = nullptr;
    QLabel *m_balance = nullptr;
    QDoubleSpinBox *m_card = nullptr;
    QDoubleSpinBox *m_bank = nullptr;
    QDoubleSpinBox *m_voucher = nullptr;
    QLabel *m_points = nullptr;
    QLabel *m_maxOffset = nullptr;
    QDoubleSpinBox *m_offset = nullptr;
    QLabel *m_offsetPoints = nullptr;
    QDoubleSpinBox *m_change = nullptr;
    QCheckBox *m_free = nullptr;
    QPushButton *m_settle = nullptr;
};

} // namespace velora
