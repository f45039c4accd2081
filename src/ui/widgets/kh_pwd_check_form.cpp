/*
 * A modal prompt for a member card's password. confirm() checks the typed text through
 * MemberService. A refusal or a database error is shown, the field is refocused with its text
 * selected, and the dialog stays open. Only success sets m_verified and accepts, so
 * AskCardPassword returns verified() rather than the result of exec().
 */
#include "ui/widgets/kh_pwd_check_form.h"

#include "core/accounts/member_service.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/ui_context.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velora {

TKHPwdCheckForm::TKHPwdCheckForm(UiContext &ctx, const QString &cardNo, QWidget *parent)
    : TBaseForm(parent), m_ctx(ctx), m_cardNo(cardNo)
{
    setWindowTitle(u"请输入会员卡密码"_s);
    setObjectName(u"TKHPwdCheckForm"_s);

    m_passwordEdit = new QLineEdit(this);
    m_passwordEdit->setObjectName(u"passwordEdit"_s);
    m_passwordEdit->setAccessibleName(u"密码："_s);
    m_passwordEdit->setEchoMode(QLineEdit::Password);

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

void TKHPwdCheckForm::confirm()
{
    Result<void> checked = Result<void>::success();
    // A DbError is turned into a refusal, so it is shown the same way as a wrong password.
    try {
        checked = MemberService(m_ctx.db, m_ctx.clock)
                      .verifyCardPassword(m_cardNo, m_passwordEdit->text());
    } catch (const DbError &e) {
        checked = Result<void>::refuse(e.message());
    }
    if (!checked) {
        MessageBox::refusal(this, checked);
        m_passwordEdit->setFocus();
        m_passwordEdit->selectAll();
        return;
    }
    m_verified = true;
    accept();
}

bool AskCardPassword(UiContext &ctx, const QString &cardNo, QWidget *parent)
{
    TKHPwdCheckForm form(ctx, cardNo, parent);
    form.exec();
    // Any other way of closing leaves m_verified false.
    return form.verified();
}

} // namespace velora
