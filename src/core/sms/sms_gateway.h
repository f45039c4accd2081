#pragma once

#include <QString>

namespace velora {

// The SMS provider as both programs see it: six calls, their arguments in the
// provider's order, every answer the provider's text. Callers act on a few
// codes only (below); the rest is passed to GetResultStr for the user.
//
// GetAcct, SmsGetAcct, ChangePwd and SendMsg wait for the answer (an
// implementation may run a local event loop meanwhile, so a window calling
// them keeps painting and must keep the user from starting a second call).
// SmsSendMsg never waits: an automatic message must not hold up, or undo, the
// card issue, deposit or settlement that sent it.
class SmsGateway
{
public:
    // Codes of the provider's answers that callers rely on.
    static constexpr int kSent = 1;
    static constexpr int kAuthFailed = -5;          // wrong user or password
    static constexpr int kAuthFailedUser = -50;     // unknown store code or user
    static constexpr int kPwdAuthFailed = -6;       // ChangePwd: wrong old password
    static constexpr int kCommunicationError = -12; // also: no answer, timeout, bad endpoint
    // Most numbers one SendMsg takes.
    static constexpr int kMaxBatch = 100;

    virtual ~SmsGateway() = default;

    // Messages left on the account, or -5/-50 (authentication) or -12.
    virtual QString GetAcct(const QString &ecode, const QString &user, const QString &pwd) = 0;
    // The same balance, as shown after a bulk send ("短信余额：" + value + "条").
    virtual QString SmsGetAcct(const QString &ecode, const QString &user, const QString &pwd) = 0;
    // -12 communication error, -5/-6 authentication; any other answer means changed.
    virtual QString ChangePwd(const QString &ecode, const QString &user, const QString &oldPwd,
                              const QString &newPwd) = 0;
    // One automatic message to one number; returns at once, its answer is not reported.
    virtual void SmsSendMsg(const QString &ecode, const QString &user, const QString &pwd,
                            const QString &mobile, const QString &text) = 0;
    // One text to at most 100 numbers joined by commas; "1" when sent.
    virtual QString SendMsg(const QString &ecode, const QString &user, const QString &pwd,
                            const QString &mobiles, const QString &text) = 0;
    // The text shown to the user for a SendMsg result code.
    virtual QString GetResultStr(int code);

    // "用户名密码认证失败"
    static QString authFailedText();
    // "系统出现异常，导致的通信数据传送错误"
    static QString communicationErrorText();
    // -5 or -50: how GetAcct reports wrong credentials.
    static bool isAuthFailure(const QString &answer);
    // The answer as a whole number; false when it is not one.
    static bool toCode(const QString &answer, int *code);
};

} // namespace velora
