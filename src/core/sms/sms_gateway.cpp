/*
 * Turns the provider's numeric answers into the texts shown to users, and parses an answer into a
 * code. Only GetResultStr can be overridden; the helpers are static.
 */
#include "core/sms/sms_gateway.h"

using namespace Qt::Literals::StringLiterals;

namespace velora {

// A code without a case of its own shows its number, e.g. -9 gives "未知错误，错误码为-9".
QString SmsGateway::GetResultStr(int code)
{
    // The codes of the protocol in docs/sms-gateway.md; an adapter for another
    // provider translates its own codes into these.
    switch (code) {
    case kSent:
        return u"发送成功"_s;
    case 0:
        return u"发送失败"_s;
    case -1:
        return u"提交的参数不完整"_s;
    case -2:
        return u"帐号余额不足"_s;
    case -3:
        return u"手机号码格式错误"_s;
    case -4:
        return u"短信内容为空"_s;
    case kAuthFailed:
    case kAuthFailedUser:
    case kPwdAuthFailed:
        return authFailedText();
    case -7:
        return u"发送号码超过100个"_s;
    case -8:
        return u"短信内容含有禁止发送的内容"_s;
    case kCommunicationError:
        return communicationErrorText();
    default:
        return u"未知错误，错误码为"_s + QString::number(code);
    }
}

QString SmsGateway::authFailedText()
{
    return u"用户名密码认证失败"_s;
}

QString SmsGateway::communicationErrorText()
{
    return u"系统出现异常，导致的通信数据传送错误"_s;
}

bool SmsGateway::isAuthFailure(const QString &answer)
{
    int code = 0;
    // Only -5 and -50 count here; -6 and answers that are not numbers do not.
    return toCode(answer, &code) && (code == kAuthFailed || code == kAuthFailedUser);
}

bool SmsGateway::toCode(const QString &answer, int *code)
{
    bool ok = false;
    // Surrounding whitespace is ignored, so " -5\n" gives -5, while "12条" fails and leaves *code
    // unchanged.
    const int value = answer.trimmed().toInt(&ok);
    if (ok && code)
        *code = value;
    return ok;
}

} // namespace velora
