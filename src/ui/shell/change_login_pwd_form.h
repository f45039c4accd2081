#pragma once

#include "ui/widgets/base_form.h"

class QLineEdit;
class QPushButton;

namespace velora {

struct UiContext;

// "修改登录密码": the logged-in account changes its own password.
class TChangeLoginPwdForm : public TBaseForm
{
    Q_OBJECT
public:
    explicit TChangeLoginPwdForm(UiContext &ctx, QWidget *parent = nullptr);

private:
    void confirm();

    UiContext &m_ctx;
    QLineEdit *m_userEdit = nullptr;
    QLineEdit *m_oldEdit = nullptr;
    QLineEdit *m_newEdit = nullptr;
    QLineEdit *m_repeatEdit = nullptr;
};

} // namespace velora
