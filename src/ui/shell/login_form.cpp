/*
 * Builds a borderless login dialog whose name list comes from LoginService, and whose confirm step
 * passes the chosen name and the typed password to tryLogin(). Each show resets the failure count,
 * the outcome and the password field. The outcome then ends as LoggedIn, Quit or TooManyFailures,
 * and the caller reads it after exec() returns. A successful login copies the account and employee
 * names into the shared UiContext. For an account still on its initial password, it also runs the
 * change-password window before the caller's exec() returns.
 */
#include "ui/shell/login_form.h"

#include "ui/shell/change_login_pwd_form.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/ui_context.h"

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velora {

TLoginForm::TLoginForm(UiContext &ctx, const QString &heading, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_ctx(ctx), m_login(ctx.db)
{
    setWindowTitle(heading);

    // Borderless, so the frame is drawn by the window itself.
    auto *frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);

    auto *title = new QLabel(heading, frame);
    title->setObjectName(u"heading"_s);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);

    m_nameBox = new QComboBox(frame);
    m_nameBox->setObjectName(u"nameBox"_s);
    m_nameBox->setAccessibleName(u"用户名称："_s);
    m_nameBox->addItems(m_login.loginNames());
    // An empty name list leaves the box with no selection (-1), so currentText() is empty and
    // tryLogin() receives an empty name.
    m_nameBox->setCurrentIndex(m_nameBox->count() > 0 ? 0 : -1);

    m_passwordEdit = new QLineEdit(frame);
    m_passwordEdit->setObjectName(u"passwordEdit"_s);
    m_passwordEdit->setAccessibleName(u"用户密码："_s);
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    // Enter in the password field confirms, like the 确认 button; both buttons have autoDefault off,
    // so Enter is not also routed to a button and confirm() runs once.
    connect(m_passwordEdit, &QLineEdit::returnPressed, this, &TLoginForm::confirm);

    m_hintLabel = new QLabel(frame);
    m_hintLabel->setObjectName(u"hint"_s);
    m_hintLabel->setWordWrap(true);

    auto *form = new QFormLayout;
    form->addRow(u"用户名称："_s, m_nameBox);
    form->addRow(u"用户密码："_s, m_passwordEdit);

    auto *ok = new QPushButton(u"确认"_s, frame);
    ok->setAccessibleName(ok->text());
    ok->setAutoDefault(false);
    auto *quit = new QPushButton(u"退出"_s, frame);
    quit->setAccessibleName(quit->text());
    quit->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &TLoginForm::confirm);
    connect(quit, &QPushButton::clicked, this, &TLoginForm::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(quit);

    auto *inner = new QVBoxLayout(frame);
    inner->setContentsMargins(24, 18, 24, 18);
    inner->setSpacing(12);
    inner->addWidget(title);
    inner->addLayout(form);
    inner->addWidget(m_hintLabel);
    inner->addLayout(buttons);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    setMinimumWidth(380);
}

void TLoginForm::showEvent(QShowEvent *event)
{
    // Runs on every show, so the form starts with no failures counted, a Pending outcome, the
    // current hint and an empty focused password field.
    m_login.resetFailures();
    m_outcome = Outcome::Pending;
    m_hintLabel->setText(m_login.hintText());
    m_passwordEdit->clear();
    m_passwordEdit->setFocus();
    QDialog::showEvent(event);
}

void TLoginForm::reject()
{
    // "退出" (and Escape) end the program unless a login already succeeded.
    if (m_outcome == Outcome::Pending)
        m_outcome = Outcome::Quit;
    QDialog::reject();
}

void TLoginForm::confirm()
{
    const LoginOutcome out = m_login.tryLogin(m_nameBox->currentText(), m_passwordEdit->text());
    switch (out.kind) {
    case LoginOutcome::Success:
        m_ctx.loginName = out.loginName;
        m_ctx.userName = out.userName;
        m_outcome = Outcome::LoggedIn;
        m_passwordEdit->clear();
        // accept() closes the dialog first, so the change-password window that follows opens on
        // the parent rather than over the login window.
        accept();
        if (out.mustChangePassword)
            askForNewPassword();
        return;
    case LoginOutcome::WrongPassword:
        MessageBox::warn(this, out.message);
        m_passwordEdit->selectAll();
        m_passwordEdit->setFocus();
        return;
    case LoginOutcome::TooManyFailures:
        MessageBox::warn(this, out.message);
        m_outcome = Outcome::TooManyFailures;
        // The base reject() ends exec() with the outcome set just above, so programMustEnd() is
        // true for the caller.
        QDialog::reject();
        return;
    }
}

void TLoginForm::askForNewPassword()
{
    // The initial password is printed on the login window, so it must not stay.
    MessageBox::info(parentWidget(), u"您正在使用初始密码，请立即修改密码"_s);
    // Modal on the main window; the login stays accepted whatever this form returns.
    TChangeLoginPwdForm form(m_ctx, parentWidget());
    form.exec();
}

} // namespace velora
