#pragma once

#include "core/base/result.h"

#include <QString>

namespace velora {

class SmsGateway;
struct AppConfig;

// The operations of the account window "短信帐号设置" (both programs): check
// an account against the provider, store it in [SMS] of config.ini, change its
// password. The in-memory config is updated together with the file.
class SmsAccountService
{
public:
    SmsAccountService(QString configPath, AppConfig &config, SmsGateway &gateway);

    // "验证": GetAcct with the typed account. The status' message is the text
    // to show: the failure text for -5, -50 and -12 (not ok), otherwise
    // "短信余额：" + value + "条"; an answer that is not a number unchanged.
    Result<void> verify(const QString &ecode, const QString &user, const QString &pwd);
    // "保存": writes ecode, user and pwd (hex) and keeps them in memory; "操作成功".
    Result<void> save(const QString &ecode, const QString &user, const QString &pwd);
    // "修改密码": ChangePwd with the stored account and the new password;
    // -12 and -5/-6 refuse with their texts, anything else stores the new
    // password like save() and says "修改密码成功".
    Result<void> changePassword(const QString &newPwd);

    // The message for a balance answer, as "验证" and the SMS program show it.
    static QString balanceText(const QString &answer);

private:
    Result<void> store(const QString &ecode, const QString &user, const QString &pwd,
                       const QString &doneText);

    QString m_configPath;
    AppConfig &m_config;
    SmsGateway &m_gateway;
};

} // namespace velora
