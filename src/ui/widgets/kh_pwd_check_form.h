#pragma once

#include "ui/widgets/base_form.h"

QT_BEGIN_NAMESPACE
class QLineEdit;
QT_END_NAMESPACE

namespace velora {

struct UiContext;

// "请输入会员卡密码": the card password before a card is paid from or
// changed. "确定" (or Enter) checks the typed password against the card's
// stored one: a wrong one says "会员卡密码错误" and stays, a right one closes
// with verified() true; "退出" closes unverified. A card without a password
// takes an empty entry.
class TKHPwdCheckForm : public TBaseForm
{
    Q_OBJECT
public:
    TKHPwdCheckForm(UiContext &ctx, const QString &cardNo, QWidget *parent = nullptr);

    bool verified() const { return m_verified; }
    QLineEdit *passwordEdit() const { return m_passwordEdit; }

private:
    void confirm();

    UiContext &m_ctx;
    QString m_cardNo;
    QLineEdit *m_passwordEdit = nullptr;
    bool m_verified = false;
};

// Shows the dialog modally; true only when the card's password was given.
bool AskCardPassword(UiContext &ctx, const QString &cardNo, QWidget *parent = nullptr);

} // namespace velora
