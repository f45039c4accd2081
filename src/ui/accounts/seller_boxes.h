#pragma once

#include "core/accounts/seller_commissions.h"

#include <QWidget>

#include <array>

QT_BEGIN_NAMESPACE
class QComboBox;
class QLineEdit;
QT_END_NAMESPACE

namespace velora {

struct UiContext;

// "员工1：" to "员工4：", the employees who sold a card or took a deposit,
// each with its read-only "分享比率：" in percent. Every employee is offered
// by name; a box also takes an employee's code or staff card number typed or
// swiped into it.
class SellerBoxes : public QWidget
{
    Q_OBJECT

public:
    explicit SellerBoxes(UiContext &ctx, QWidget *parent = nullptr);

    // Employee codes by box; empty for a box without an employee, the text
    // itself for one that names nobody (the issue refuses it).
    SellerCommissions::Sellers sellers() const;
    QComboBox *box(int slot) const { return m_boxes.at(slot); }
    QLineEdit *share(int slot) const { return m_shares.at(slot); }

private:
    // The employee code a box stands for.
    QString codeOf(int slot) const;
    // Typed text that names an employee selects that employee.
    void settle(int slot);
    void updateShares();

    UiContext &m_ctx;
    std::array<QComboBox *, SellerCommissions::kSlots> m_boxes{};
    std::array<QLineEdit *, SellerCommissions::kSlots> m_shares{};
};

} // namespace velora
