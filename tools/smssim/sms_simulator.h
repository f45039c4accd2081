#pragma once

#include <QDateTime>
#include <QHash>
#include <QIODevice>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QTcpServer;
class QTcpSocket;

namespace velora {

// An SMS provider on this machine for tests and demos: a small HTTP server on
// loopback that speaks the protocol of docs/sms-gateway.md, keeps one
// account with a balance and records every message it is asked to send.
// Runs in the caller's thread and event loop, so a test can start it on an
// ephemeral port and call it in-process.
class SmsSimulator : public QObject
{
    Q_OBJECT

public:
    enum class FailureMode {
        None,
        Error,  // every call answers -12
        Silent, // requests are read and never answered (a hung provider)
    };

    // One number of one send request.
    struct Message
    {
        QDateTime at;
        QString ecode;
        QString user;
        QString mobile;
        QString text;
        QString result; // the answer of the request it came with
    };

    explicit SmsSimulator(QObject *parent = nullptr);
    ~SmsSimulator() override;

    // Listens on 127.0.0.1; port 0 picks a free one.
    bool listen(quint16 port = 0, QString *error = nullptr);
    void close();
    quint16 port() const;
    // "http://127.0.0.1:<port>", the value for [SMS] url.
    QString url() const;

    // The one account. An empty store code accepts any code.
    void setAccount(const QString &user, const QString &password, const QString &ecode = {});
    QString password() const { return m_password; }
    void setBalance(int balance) { m_balance = balance; }
    int balance() const { return m_balance; }
    void setFailureMode(FailureMode mode) { m_failure = mode; }
    FailureMode failureMode() const { return m_failure; }

    // One line per message (time, result, number, text) on the device; the
    // device is not owned. Passwords are never written.
    void setLog(QIODevice *device) { m_log = device; }

    const QList<Message> &messages() const { return m_messages; }
    void clearMessages() { m_messages.clear(); }
    // Requests answered so far (any path).
    int requestCount() const { return m_requests; }

signals:
    // A request was answered with `answer` (path as requested).
    void answered(const QString &path, const QString &answer);

private:
    struct Request
    {
        QByteArray method;
        QString path;
        QHash<QString, QString> form;
    };

    void accept();
    void readFrom(QTcpSocket *socket);
    void respond(QTcpSocket *socket, int status, const QByteArray &reason, const QString &body);
    QString handle(const Request &request, bool *known);
    QString account(const QHash<QString, QString> &form);
    QString changePassword(const QHash<QString, QString> &form);
    QString send(const QHash<QString, QString> &form);
    // 0 when the account matches, otherwise the answer for the mismatch.
    int authenticate(const QHash<QString, QString> &form, int wrongPassword, int unknownUser) const;
    void record(const Message &message);

    QTcpServer *m_server = nullptr;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QString m_ecode;
    QString m_user;
    QString m_password;
    int m_balance = 0;
    FailureMode m_failure = FailureMode::None;
    QPointer<QIODevice> m_log;
    QList<Message> m_messages;
    int m_requests = 0;
};

} // namespace velora
