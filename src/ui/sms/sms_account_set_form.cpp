/*
 * Settings dialog for the SMS account. The three fields start from the config values. Each button
 * passes the current field texts to the owned SmsAccountService, which checks, saves or changes
 * the password and returns a message to show. verify and changePassword wrap their service call in
 * setBusy, which disables the buttons and shows a wait cursor; save does not.
 */
#include "ui/sms/sms_account_set_form.h"

#include "core/settings/app_config.h"
#include "ui/widgets/message_box.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velora {

TSmsAccountSetForm::TSmsAccountSetForm(const QString &configPath, AppConfig &config,
                                       SmsGateway &gateway, QWidget *parent)
    : TBaseForm(parent), m_service(configPath, config, gateway)
{
    setWindowTitle(u"短信帐号设置"_s);
    setMinimumWidth(360);

    m_ecodeEdit = new QLineEdit(config.smsEcode, this);
    m_ecodeEdit->setObjectName(u"ecodeEdit"_s);
    m_userEdit = new QLineEdit(config.smsUser, this);
    m_userEdit->setObjectName(u"userEdit"_s);
    m_pwdEdit = new QLineEdit(config.smsPwd, this);
    m_pwdEdit->setObjectName(u"pwdEdit"_s);
    m_pwdEdit->setEchoMode(QLineEdit::Password);

    auto *form = new QFormLayout;
    // Pairs each label with its field, so every row's accessible name equals its visible label.
    const struct
    {
        QString label;
        QLineEdit *edit;
    } rows[] = {{u"门店代码："_s, m_ecodeEdit},
                {u" 用 户 名："_s, m_userEdit},
                {u"密    码："_s, m_pwdEdit}};
    for (const auto &r : rows) {
        r.edit->setAccessibleName(r.label);
        form->addRow(r.label, r.edit);
    }

    auto *note = new QLabel(u"短信帐号向提供商购买，1角/条，1000条起冲"_s, this);
    note->setObjectName(u"noteLabel"_s);
    note->setWordWrap(true);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    const struct
    {
        QString caption;
        // Member-function pointers let one loop create, label and connect all three buttons.
        // m_buttons collects them for setBusy.
        void (TSmsAccountSetForm::*handler)();
    } actions[] = {{u"验证"_s, &TSmsAccountSetForm::verify},
                   {u"保存"_s, &TSmsAccountSetForm::save},
                   {u"修改密码"_s, &TSmsAccountSetForm::changePassword}};
    for (const auto &a : actions) {
        auto *button = new QPushButton(a.caption, this);
        button->setAccessibleName(a.caption);
        // Keeps these buttons from becoming the dialog's default button, which Enter would press.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, a.handler);
        buttons->addWidget(button);
        m_buttons << button;
    }

    contentLayout()->addLayout(form);
    contentLayout()->addWidget(note);
    contentLayout()->addLayout(buttons);
    m_ecodeEdit->setFocus();
}

void TSmsAccountSetForm::setBusy(bool busy)
{
    // Calls must pair: each setBusy(true) pushes an override cursor that only setBusy(false) pops.
    for (QPushButton *button : std::as_const(m_buttons))
        button->setEnabled(!busy);
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TSmsAccountSetForm::verify()
{
    setBusy(true);
    const Result<void> st =
        m_service.verify(m_ecodeEdit->text(), m_userEdit->text(), m_pwdEdit->text());
    setBusy(false);
    // The message is shown as information whether the check passed or failed.
    MessageBox::info(this, st.message);
}

void TSmsAccountSetForm::save()
{
    const Result<void> st =
        m_service.save(m_ecodeEdit->text(), m_userEdit->text(), m_pwdEdit->text());
    // Both outcomes carry a message; only the style of the box differs.
    if (st.ok())
        MessageBox::info(this, st.message);
    else
        MessageBox::error(this, st.message);
}

void TSmsAccountSetForm::changePassword()
{
    setBusy(true);
    // Only the password field's text is handed to the service here.
    const Result<void> st = m_service.changePassword(m_pwdEdit->text());
    setBusy(false);
    // A failed change is shown as a warning, not as an error box.
    if (st.ok())
        MessageBox::info(this, st.message);
    else
        MessageBox::warn(this, st.message, u"提示:"_s);
}

} // namespace velora
