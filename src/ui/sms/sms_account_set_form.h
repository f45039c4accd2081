#pragma once

#include "core/sms/sms_account_service.h"
#include "ui/widgets/base_form.h"

QT_BEGIN_NAMESPACE
class QLineEdit;
class QPushButton;
QT_END_NAMESPACE

namespace velora {

class SmsGateway;
struct AppConfig;

// "短信帐号设置": the SMS account of [SMS] in config.ini, shared by both
// programs. Checks it against the provider, saves it, changes its password.
// While the provider is asked the buttons are disabled; the window keeps
// painting.
class TSmsAccountSetForm : public TBaseForm
{
    Q_OBJECT

public:
    TSmsAccountSetForm(const QString &configPath, AppConfig &config, SmsGateway &gateway,
                       QWidget *parent = nullptr);

private:
    void verify();
    void save();
    void changePassword();
    void setBusy(bool busy);

    SmsAccountService m_service;
    QLineEdit *m_ecodeEdit = nullptr;
    QLineEdit *m_userEdit = nullptr;
    QLineEdit *m_pwdEdit = nullptr;
    QList<QPushButton *> m_buttons;
};

} // namespace velora
