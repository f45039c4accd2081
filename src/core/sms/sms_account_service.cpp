/*
 * Checks, saves and changes the SMS account that is kept in the config file and mirrored in the
 * shared AppConfig. verify and changePassword ask the gateway and turn its numeric answer codes
 * into user texts. save and a successful changePassword go through store, which writes the file
 * first and updates the in-memory config only after that write succeeds.
 */
#include "core/sms/sms_account_service.h"

#include "core/settings/app_config.h"
#include "core/sms/sms_gateway.h"

using namespace Qt::Literals::StringLiterals;

namespace velora {

SmsAccountService::SmsAccountService(QString configPath, AppConfig &config, SmsGateway &gateway)
    : m_configPath(std::move(configPath)), m_config(config), m_gateway(gateway)
{
}

// A non-numeric answer is shown exactly as it came. A numeric answer that is not one of the three
// error codes is taken as the remaining message count and wrapped, so "120" becomes "短信余额：120条".
QString SmsAccountService::balanceText(const QString &answer)
{
    int code = 0;
    if (!SmsGateway::toCode(answer, &code))
        return answer;
    if (code == SmsGateway::kAuthFailed || code == SmsGateway::kAuthFailedUser)
        return SmsGateway::authFailedText();
    if (code == SmsGateway::kCommunicationError)
        return SmsGateway::communicationErrorText();
    return u"短信余额："_s + answer.trimmed() + u"条"_s;
}

Result<void> SmsAccountService::verify(const QString &ecode, const QString &user,
                                       const QString &pwd)
{
    const QString answer = m_gateway.GetAcct(ecode, user, pwd);
    int code = 0;
    // Only the three error codes refuse. Any other answer, numeric or not, succeeds. Both branches
    // carry balanceText's wording, so the window can show it either way.
    const bool failed = SmsGateway::toCode(answer, &code) &&
                        (code == SmsGateway::kAuthFailed || code == SmsGateway::kAuthFailedUser ||
                         code == SmsGateway::kCommunicationError);
    const QString text = balanceText(answer);
    return failed ? Result<void>::refuse(text) : Result<void>::success(text);
}

Result<void> SmsAccountService::save(const QString &ecode, const QString &user, const QString &pwd)
{
    return store(ecode, user, pwd, u"操作成功"_s);
}

Result<void> SmsAccountService::changePassword(const QString &newPwd)
{
    // The provider is asked with the account held in m_config, not the one being edited. Only the
    // communication and the two listed authentication codes stop the change here, before the
    // config is touched.
    const QString answer =
        m_gateway.ChangePwd(m_config.smsEcode, m_config.smsUser, m_config.smsPwd, newPwd);
    int code = 0;
    if (SmsGateway::toCode(answer, &code)) {
        if (code == SmsGateway::kCommunicationError)
            return Result<void>::refuse(SmsGateway::communicationErrorText());
        if (code == SmsGateway::kAuthFailed || code == SmsGateway::kPwdAuthFailed)
            return Result<void>::refuse(SmsGateway::authFailedText());
    }
    const Result<void> stored =
        store(m_config.smsEcode, m_config.smsUser, newPwd, u"修改密码成功"_s);
    if (!stored.ok()) // the provider already has the new password: say so
        return Result<void>::refuse(u"密码已修改，但未能保存到配置文件："_s + stored.message);
    return stored;
}

Result<void> SmsAccountService::store(const QString &ecode, const QString &user, const QString &pwd,
                                      const QString &doneText)
{
    // Work on a copy, so that a failed write leaves m_config exactly as it was. When the save
    // gives no error text, a generic "保存失败" is returned instead.
    AppConfig changed = m_config;
    changed.smsEcode = ecode;
    changed.smsUser = user;
    changed.smsPwd = pwd;
    QString error;
    if (!SaveSmsAccount(m_configPath, changed, &error))
        return Result<void>::refuse(error.isEmpty() ? u"保存失败"_s : error);
    // Memory follows the file only once the file holds it.
    m_config.smsEcode = ecode;
    m_config.smsUser = user;
    m_config.smsPwd = pwd;
    return Result<void>::success(doneText);
}

} // namespace velora
