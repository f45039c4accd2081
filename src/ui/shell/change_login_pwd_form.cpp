/*
 * Asks the logged-in user for the old password and a new one typed twice, then passes all three to
 * LoginService, which decides whether the change is allowed. The user name comes from the UI
 * context and is shown read-only. If the change is refused, the service's message is shown and
 * focus moves to the field it names. If it succeeds, the message is shown and the dialog accepts.
 */
#include "ui/shell/change_login_pwd_form.h"

#include "core/shell/login_service.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/ui_context.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

// A masked edit with an object name, so the field can be found by name.
QLineEdit *passwordEdit(const QString &name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setEchoMode(QLineEdit::Password);
    edit->setObjectName(name);
    return edit;
}

} // namespace

TChangeLoginPwdForm::TChangeLoginPwdForm(UiContext &ctx, QWidget *parent)
    : TBaseForm(parent), m_ctx(ctx)
{
    setWindowTitle(u"修改登录密码"_s);
    setMinimumWidth(360);

    m_userEdit = new QLineEdit(m_ctx.loginName, this);
    m_userEdit->setReadOnly(true);
    m_userEdit->setObjectName(u"userEdit"_s);
    m_oldEdit = passwordEdit(u"oldEdit"_s, this);
    m_newEdit = passwordEdit(u"newEdit"_s, this);
    m_repeatEdit = passwordEdit(u"repeatEdit"_s, this);

    auto *form = new QFormLayout;
    const struct
    {
        QString label;
        QLineEdit *edit;
    } rows[] = {{u"系统用户："_s, m_userEdit},
                {u"原密码："_s, m_oldEdit},
                {u"新密码："_s, m_newEdit},
                {u"验证密码："_s, m_repeatEdit}};
    // Each label is also used as the accessible name of its field.
    for (const auto &r : rows) {
        r.edit->setAccessibleName(r.label);
        form->addRow(r.label, r.edit);
    }

    QHBoxLayout *buttons = makeConfirmButtons([this] { confirm(); });

    QVBoxLayout *layout = contentLayout();
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(320);

    m_oldEdit->setFocus();
}

// The service's message is shown for success and failure alike. A field tag of "new" or "repeat"
// picks that edit; any other tag, including an empty one, falls back to the old-password edit. The
// chosen field's text is selected so typing replaces it.
void TChangeLoginPwdForm::confirm()
{
    LoginService login(m_ctx.db);
    const Result<void> st = login.changePassword(m_ctx.loginName, m_oldEdit->text(),
                                                 m_newEdit->text(), m_repeatEdit->text());
    MessageBox::info(this, st.message);
    if (!st.ok()) {
        QLineEdit *field = st.field == u"new"      ? m_newEdit
                           : st.field == u"repeat" ? m_repeatEdit
                                                   : m_oldEdit;
        field->setFocus();
        field->selectAll();
        return;
    }
    accept();
}

} // namespace velora
