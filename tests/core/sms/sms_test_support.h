#pragma once

#include "core/sms/sms_gateway.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace velora::test {

// Runs the event loop (network, the in-process simulator) until `done` holds
// or `ms` have passed; true when it held.
inline bool waitUntil(const std::function<bool()> &done, int ms = 5000)
{
    if (done())
        return true;
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (done() || clock.elapsed() > ms)
            loop.quit();
    });
    tick.start(5);
    loop.exec();
    return done();
}

// A gateway that answers from fields and records what it was asked to send.
class RecordingSmsGateway : public SmsGateway
{
public:
    struct Sent
    {
        QString ecode, user, pwd, mobile, text;
    };

    QString acctAnswer = QStringLiteral("100");
    QString pwdAnswer = QStringLiteral("1");
    QString sendAnswer = QStringLiteral("1");
    QList<Sent> sent;
    QStringList calls; // operation names in call order

    QString GetAcct(const QString &, const QString &, const QString &) override
    {
        calls << QStringLiteral("GetAcct");
        return acctAnswer;
    }
    QString SmsGetAcct(const QString &, const QString &, const QString &) override
    {
        calls << QStringLiteral("SmsGetAcct");
        return acctAnswer;
    }
    QString ChangePwd(const QString &, const QString &, const QString &, const QString &) override
    {
        calls << QStringLiteral("ChangePwd");
        return pwdAnswer;
    }
    void SmsSendMsg(const QString &ecode, const QString &user, const QString &pwd,
                    const QString &mobile, const QString &text) override
    {
        calls << QStringLiteral("SmsSendMsg");
        sent.append({ecode, user, pwd, mobile, text});
    }
    QString SendMsg(const QString &ecode, const QString &user, const QString &pwd,
                    const QString &mobiles, const QString &text) override
    {
        calls << QStringLiteral("SendMsg");
        sent.append({ecode, user, pwd, mobiles, text});
        return sendAnswer;
    }
};

} // namespace velora::test
