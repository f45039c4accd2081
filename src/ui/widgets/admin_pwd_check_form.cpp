/*
 * Asks for an administrator password while enforcing a throttle on wrong guesses. The throttle
 * lives in the shared context, so its count spans every prompt. confirm() first checks the
 * remaining wait, and only then checks the password through UserAccounts; it reports each outcome
 * to the throttle. After every outcome, showWait() refreshes the label and starts or stops the
 * one-second timer that keeps the countdown moving. AskAdminPassword runs the dialog modally and
 * returns verified().
 */
#include "ui/widgets/admin_pwd_check_form.h"

#include "core/base/clock.h"
#include "core/shell/user_accounts.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/ui_context.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velora {

TAdminPwdCheckForm::TAdminPwdCheckForm(UiContext &ctx, QWidget *parent)
    : TBaseForm(parent), m_ctx(ctx)
{
    setWindowTitle(u"录入管理员密码"_s);

    m_passwordEdit = new QLineEdit(this);
    m_passwordEdit->setObjectName(u"passwordEdit"_s);
    m_passwordEdit->setAccessibleName(u"密码："_s);
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    // The typed characters show as "#".
    m_passwordEdit->setStyleSheet(u"lineedit-password-character: 35;"_s);

    auto *form = new QFormLayout;
    form->addRow(u"密码："_s, m_passwordEdit);

    // After three wrong passwords in a row: how long until the next try.
    m_waitLabel = new QLabel(this);
    m_waitLabel->setObjectName(u"waitLabel"_s);
    m_waitLabel->setStyleSheet(u"color: #c00000;"_s);
    m_waitTimer = new QTimer(this);
    // Each tick calls showWait(), which recomputes the wait from the clock. The timer therefore
    // stops on its own once the wait reaches zero.
    m_waitTimer->setInterval(1000);
    connect(m_waitTimer, &QTimer::timeout, this, &TAdminPwdCheckForm::showWait);

    // A prompt: Enter in the field is "确定".
    setEnterKey(EnterKey::Confirm);
    QHBoxLayout *buttons = makeConfirmButtons([this] { confirm(); });

    contentLayout()->addLayout(form);
    contentLayout()->addWidget(m_waitLabel);
    contentLayout()->addLayout(buttons);
    setMinimumWidth(300);
    // Called at construction so that a wait left over from an earlier prompt shows at once.
    showWait();
    m_passwordEdit->setFocus();
}

QString TAdminPwdCheckForm::waitText(qint64 secs)
{
    return u"密码错误次数过多，请%1秒后再试"_s.arg(secs);
}

void TAdminPwdCheckForm::showWait()
{
    // The remaining seconds are counted from the clock's current time, not from when the label was
    // last shown.
    const qint64 secs = m_ctx.adminPasswordGuesses.waitSecs(m_ctx.clock.now());
    m_waitLabel->setText(secs > 0 ? waitText(secs) : QString());
    m_waitLabel->setVisible(secs > 0);
    if (secs > 0)
        m_waitTimer->start();
    else
        m_waitTimer->stop();
}

void TAdminPwdCheckForm::confirm()
{
    PasswordGuessThrottle &guesses = m_ctx.adminPasswordGuesses;
    // While the wait runs the password is not even looked at.
    if (const qint64 secs = guesses.waitSecs(m_ctx.clock.now()); secs > 0) {
        showWait();
        MessageBox::error(this, waitText(secs));
        m_passwordEdit->setFocus();
        return;
    }
    if (!UserAccounts(m_ctx.db).verifyAdministratorPassword(m_passwordEdit->text())) {
        // The wrong guess is recorded before showWait() runs, so a wait it starts appears
        // immediately.
        guesses.failed(m_ctx.clock.now());
        MessageBox::error(this, u"管理员密码错误"_s);
        showWait();
        m_passwordEdit->setFocus();
        m_passwordEdit->selectAll();
        return;
    }
    guesses.succeeded();
    showWait();
    m_verified = true;
    accept();
}

bool AskAdminPassword(UiContext &ctx, QWidget *parent)
{
    TAdminPwdCheckForm form(ctx, parent);
    // The result of exec() is ignored: only a correct password sets verified(), so every other way
    // of closing returns false.
    form.exec();
    return form.verified();
}

} // namespace velora
