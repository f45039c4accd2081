#include "ui/widgets/admin_pwd_check_form.h"

#include "core/shell/user_accounts.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/ui_context.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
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

    // A prompt: Enter in the field is "确定".
    setEnterKey(EnterKey::Confirm);
    QHBoxLayout *buttons = makeConfirmButtons([this] { confirm(); });

    contentLayout()->addLayout(form);
    contentLayout()->addLayout(buttons);
    setMinimumWidth(300);
    m_passwordEdit->setFocus();
}

void TAdminPwdCheckForm::confirm()
{
    if (!UserAccounts(m_ctx.db).verifyAdministratorPassword(m_passwordEdit->text())) {
        MessageBox::error(this, u"管理员密码错误"_s);
        m_passwordEdit->setFocus();
        m_passwordEdit->selectAll();
        return;
    }
    m_verified = true;
    accept();
}

bool AskAdminPassword(UiContext &ctx, QWidget *parent)
{
    TAdminPwdCheckForm form(ctx, parent);
    form.exec();
    return form.verified();
}

} // namespace velora
