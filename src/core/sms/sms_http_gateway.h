#pragma once

#include "core/sms/sms_gateway.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPair>
#include <QUrl>

#include <chrono>

class QNetworkReply;

namespace velora {

// The gateway over HTTP: form posts to <endpoint>/acct, /pwd and /sms/send,
// answered with the result code as plain text (docs/sms-gateway.md). A shop
// points [SMS] url at its provider's adapter.
//
// Every failure to get an answer (no endpoint, refused connection, HTTP error,
// a redirect, an answer longer than 64 KB, no answer within the timeout) reads
// as -12. Passwords travel in the request body only and are never logged;
// answers are logged as a short excerpt.
class SmsHttpGateway : public QObject, public SmsGateway
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{10000};
    static constexpr qint64 kMaxAnswerBytes = 64 * 1024;

    explicit SmsHttpGateway(const QUrl &endpoint,
                            std::chrono::milliseconds timeout = kDefaultTimeout,
                            QObject *parent = nullptr);
    // The endpoint as written in config.ini; empty or malformed text gives a
    // gateway that answers every call with -12.
    explicit SmsHttpGateway(const QString &endpoint,
                            std::chrono::milliseconds timeout = kDefaultTimeout,
                            QObject *parent = nullptr);

    QString GetAcct(const QString &ecode, const QString &user, const QString &pwd) override;
    QString SmsGetAcct(const QString &ecode, const QString &user, const QString &pwd) override;
    QString ChangePwd(const QString &ecode, const QString &user, const QString &oldPwd,
                      const QString &newPwd) override;
    void SmsSendMsg(const QString &ecode, const QString &user, const QString &pwd,
                    const QString &mobile, const QString &text) override;
    QString SendMsg(const QString &ecode, const QString &user, const QString &pwd,
                    const QString &mobiles, const QString &text) override;

    QUrl endpoint() const { return m_endpoint; }
    bool hasEndpoint() const;
    // Automatic messages whose answer has not come yet.
    int pendingMessages() const { return m_pending; }

signals:
    // An automatic message got its answer (-12 when none came); for logs and tests.
    void messageFinished(const QString &mobile, const QString &result);

private:
    using Form = QList<QPair<QString, QString>>;

    QNetworkReply *post(const QString &path, const Form &form);
    // Posts and waits in a local event loop for at most the timeout.
    QString call(const QString &path, const Form &form);
    static QString answerOf(QNetworkReply *reply);

    QNetworkAccessManager m_manager;
    QUrl m_endpoint;
    std::chrono::milliseconds m_timeout;
    int m_pending = 0;
};

} // namespace velora
