#pragma once

#include "ui/widgets/base_form.h"

QT_BEGIN_NAMESPACE
class QLineEdit;
QT_END_NAMESPACE

namespace velora {

struct UiContext;

// "录入管理员密码": asks for the password of an administrator (admin or an
// account granted user management) before a sensitive operation. "确定" (or
// Enter) with a wrong password says "管理员密码错误" and stays; a right one
// closes with verified() true; "退出" closes unverified.
class TAdminPwdCheckForm : public TBaseForm
{
    Q_OBJECT
public:
    explicit TAdminPwdCheckForm(UiContext &ctx, QWidget *parent = nullptr);

    bool verified() const { return m_verified; }
    QLineEdit *passwordEdit() const { return m_passwordEdit; }

private:
    void confirm();

    UiContext &m_ctx;
    QLineEdit *m_passwordEdit = nullptr;
    bool m_verified = false;
};

// Shows the dialog modally; true only when an administrator password was given.
bool AskAdminPassword(UiContext &ctx, QWidget *parent = nullptr);

} // namespace velora
