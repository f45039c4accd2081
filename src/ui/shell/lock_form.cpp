/*
 * Covers the screen with a frameless, always-on-top, full-screen modal dialog until the logged-in
 * user types their password again. lock resets the state and blocks in exec. unlock checks the
 * password through LoginService and only then sets m_unlocked and accepts. While m_unlocked is
 * false, closing, Escape, reject and minimising are all refused or undone, so that flag gates
 * every way out.
 */
#include "ui/shell/lock_form.h"

#include "core/shell/login_service.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/ui_context.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velora {

TLockForm::TLockForm(UiContext &ctx, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_ctx(ctx)
{
    setWindowTitle(u"屏幕锁定"_s);
    setModal(true);

    auto *text = new QLabel(u"屏幕锁定请输入密码"_s, this);
    QFont big = text->font();
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    text->setFont(big);
    text->setAlignment(Qt::AlignCenter);

    m_passwordEdit = new QLineEdit(this);
    m_passwordEdit->setObjectName(u"passwordEdit"_s);
    m_passwordEdit->setAccessibleName(u"屏幕锁定请输入密码"_s);
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_passwordEdit->setFixedWidth(240);
    connect(m_passwordEdit, &QLineEdit::returnPressed, this, &TLockForm::unlock);

    auto *button = new QPushButton(u"解除锁定"_s, this);
    button->setAccessibleName(button->text());
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, &TLockForm::unlock);

    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(m_passwordEdit);
    row->addWidget(button);
    row->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(text);
    layout->addSpacing(16);
    layout->addLayout(row);
    layout->addStretch();
}

void TLockForm::lock()
{
    // Cleared on every lock, so a form reused after an earlier unlock blocks closing again. The
    // old text is wiped as well.
    m_unlocked = false;
    m_passwordEdit->clear();
    setWindowState(windowState() | Qt::WindowFullScreen);
    m_passwordEdit->setFocus();
    // Blocks here until unlock accepts the dialog.
    exec();
}

void TLockForm::unlock()
{
    LoginService login(m_ctx.db);
    // After a wrong password the text is selected so the next keystrokes replace it.
    if (!login.verifyPassword(m_ctx.loginName, m_passwordEdit->text())) {
        MessageBox::warn(this, u"密码错误"_s);
        m_passwordEdit->selectAll();
        m_passwordEdit->setFocus();
        return;
    }
    m_unlocked = true;
    m_passwordEdit->clear();
    accept();
}

// While locked, the minimised bit is removed and full screen is set again. After unlocking, a
// minimise goes through untouched.
void TLockForm::changeEvent(QEvent *event)
{
    // Minimising would uncover the desk; put the cover back.
    if (event->type() == QEvent::WindowStateChange && !m_unlocked &&
        (windowState() & Qt::WindowMinimized))
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowFullScreen);
    QDialog::changeEvent(event);
}

// While locked, the close event is ignored, so the window stays up when the user or the window
// system tries to close it.
void TLockForm::closeEvent(QCloseEvent *event)
{
    if (m_unlocked)
        QDialog::closeEvent(event);
    else
        event->ignore();
}

void TLockForm::keyPressEvent(QKeyEvent *event)
{
    // Escape is swallowed here, because QDialog's own handling of it would reject the dialog.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TLockForm::reject()
{
    // Only the right password ends the lock.
    if (m_unlocked)
        QDialog::reject();
}

} // namespace velora
