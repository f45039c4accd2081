#pragma once

#include "core/shell/login_service.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;

namespace velora {

struct UiContext;

// The login window. A successful login writes the account and employee names
// into the context; every other ending means the program ends, which the
// caller carries out (so that the window can be driven in tests).
class TLoginForm : public QDialog
{
    Q_OBJECT
public:
    enum class Outcome { Pending, LoggedIn, Quit, TooManyFailures };

    TLoginForm(UiContext &ctx, const QString &heading, QWidget *parent = nullptr);

    Outcome outcome() const { return m_outcome; }
    bool programMustEnd() const
    {
        return m_outcome == Outcome::Quit || m_outcome == Outcome::TooManyFailures;
    }

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    void confirm();
    void askForNewPassword();

    UiContext &m_ctx;
    LoginService m_login;
    Outcome m_outcome = Outcome::Pending;
    QComboBox *m_nameBox = nullptr;
    QLineEdit *m_passwordEdit = nullptr;
    QLabel *m_hintLabel = nullptr;
};

} // namespace velora
