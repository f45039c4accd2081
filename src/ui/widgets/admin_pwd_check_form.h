#pragma once

#include "ui/widgets/base_form.h"

QT_BEGIN_NAMESPACE
class QLabel;
class QLineEdit;
class QTimer;
QT_END_NAMESPACE

namespace velora {

struct UiContext;

// "录入管理员密码": asks for the password of an administrator (admin or an
// account granted user management) before a sensitive operation. "确定" (or
// Enter) with a wrong password says "管理员密码错误" and stays; a right one
// closes with verified() true; "退出" closes unverified. After three wrong
// passwords in a row (over every prompt of the run) each further try waits
// 1 s, 2 s, 4 s … up to 30 s, shown in the window; a try during the wait
// says how long is left and is not checked.
class TAdminPwdCheckForm : public TBaseForm
{
    Q_OBJECT
public:
    explicit TAdminPwdCheckForm(UiContext &ctx, QWidget *parent = nullptr);

    bool verified() const { return m_verified; }
    QLineEdit *passwordEdit() const { return m_passwordEdit; }
    // "密码错误次数过多，请N秒后再试"
    static QString waitText(qint64 secs);

private:
    void confirm();
    void showWait();

    UiContext &m_ctx;
    QLineEdit *m_passwordEdit = nullptr;
    QLabel *m_waitLabel = nullptr;
    QTimer *m_waitTimer = nullptr;
    bool m_verified = false;
};

// Shows the dialog modally; true only when an administrator password was given.
bool AskAdminPassword(UiContext &ctx, QWidget *parent = nullptr);

} // namespace velora
