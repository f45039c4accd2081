#pragma once

#include "ui/widgets/base_form.h"

QT_BEGIN_NAMESPACE
class QLineEdit;
class QPushButton;
QT_END_NAMESPACE

namespace velora {

class PointsMemberPanel;
struct UiContext;

// "积分返现金": a member's points paid out in whole yuan at the shop's rate
// (SY_JF_M, yuan per 100 points). Once a member is found, "可兑现金：" shows
// the most the points pay; typing "兑换现金：" shows what it costs in
// "兑换积分："; "兑换" (or Enter in "兑换现金：") pays it out. Every rule is
// PointsExchange's. Without a rate the window says "系统设置：积分无法兑换现金"
// and closes.
class TIntegralToCashForm : public TBaseForm
{
    Q_OBJECT

public:
    explicit TIntegralToCashForm(UiContext &ctx, QWidget *parent = nullptr);

    PointsMemberPanel *memberPanel() const { return m_member; }
    QLineEdit *payoutLimitEdit() const { return m_limit; }
    QLineEdit *cashEdit() const { return m_cash; }
    QLineEdit *pointsEdit() const { return m_points; }

    void exchangeCash(); // "兑换"

private:
    void memberChanged();
    void cashTyped();

    UiContext &m_ctx;
    PointsMemberPanel *m_member = nullptr;
    QLineEdit *m_limit = nullptr;
    QLineEdit *m_cash = nullptr;
    QLineEdit *m_points = nullptr;
    QPushButton *m_exchange = nullptr;
};

// Opens the window, unless points are not paid out at all (the message is
// shown instead).
void OpenIntegralToCash(UiContext &ctx, QWidget *parent);

} // namespace velora
