/*
 * Serves a small HTTP/1.1 form protocol on loopback. accept() gives each connection an empty
 * buffer in m_buffers, and readFrom() collects bytes until the headers and the Content-Length body
 * have arrived. It then parses the form, and handle() dispatches by path suffix to account(),
 * changePassword() or send(), which return a numeric answer code as text. respond() writes one
 * reply and closes, so a connection carries one request. send() passes each addressed number to
 * record(), which keeps it in m_messages and writes a tab-separated line when a log device is set.
 */
#include "smssim/sms_simulator.h"

#include <QHostAddress>
#include <QIODevice>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

// Answers of the protocol (docs/sms-gateway.md).
constexpr int kSent = 1;
constexpr int kMissingField = -1;
constexpr int kNoBalance = -2;
constexpr int kBadNumber = -3;
constexpr int kEmptyText = -4;
constexpr int kWrongPassword = -5;
constexpr int kWrongOldPassword = -6;
constexpr int kTooManyNumbers = -7;
constexpr int kUnknownUser = -50;
constexpr int kCommunicationError = -12;
// A send naming more than this many numbers is answered with kTooManyNumbers.
constexpr int kMaxBatch = 100;

// A request larger than this is not a gateway call.
constexpr qsizetype kMaxRequest = 1024 * 1024;

// '+' must become a space before percent-decoding, so that an encoded plus survives: "a+b%2Bc"
// gives "a b+c".
QString decodeFormPart(QByteArray part)
{
    part.replace('+', ' ');
    return QUrl::fromPercentEncoding(part);
}

// Empty pieces between '&' are skipped, a key without '=' gets an empty value, and a repeated key
// keeps its last value.
QHash<QString, QString> parseForm(const QByteArray &body)
{
    QHash<QString, QString> form;
    for (const QByteArray &pair : body.split('&')) {
        if (pair.isEmpty())
            continue;
        const qsizetype eq = pair.indexOf('=');
        const QByteArray key = eq < 0 ? pair : pair.left(eq);
        const QByteArray value = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        form.insert(decodeFormPart(key), decodeFormPart(value));
    }
    return form;
}

// Accepts 5 to 20 characters of digits, with an optional '+' in first place only: "+861234"
// passes, "12-345" and "1+2345" do not.
bool isMobile(const QString &number)
{
    if (number.size() < 5 || number.size() > 20)
        return false;
    for (qsizetype i = 0; i < number.size(); ++i) {
        const QChar c = number.at(i);
        if (!(c.isDigit() || (i == 0 && c == u'+')))
            return false;
    }
    return true;
}

// The backslash is escaped first so that the escapes added afterwards are not doubled. A text
// "a\nb" is logged as the four characters a, \, n, b on one line.
QString oneLine(QString text)
{
    text.replace(u'\\', u"\\\\"_s);
    text.replace(u'\n', u"\\n"_s);
    text.replace(u'\r', u"\\r"_s);
    text.replace(u'\t', u"\\t"_s);
    return text;
}

} // namespace

SmsSimulator::SmsSimulator(QObject *parent) : QObject(parent), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &SmsSimulator::accept);
}

SmsSimulator::~SmsSimulator()
{
    // The sockets go with the server; they may still report their end while
    // the members they touch are alive.
    delete m_server;
}

bool SmsSimulator::listen(quint16 port, QString *error)
{
    if (m_server->listen(QHostAddress::LocalHost, port))
        return true;
    if (error)
        *error = m_server->errorString();
    return false;
}

void SmsSimulator::close()
{
    m_server->close();
    // The keys are taken as a copy because the disconnected handler removes sockets from
    // m_buffers.
    const auto sockets = m_buffers.keys();
    for (QTcpSocket *socket : sockets)
        socket->abort();
}

quint16 SmsSimulator::port() const
{
    return m_server->serverPort();
}

QString SmsSimulator::url() const
{
    return u"http://127.0.0.1:"_s + QString::number(port());
}

void SmsSimulator::setAccount(const QString &user, const QString &password, const QString &ecode)
{
    m_user = user;
    m_password = password;
    m_ecode = ecode;
}

void SmsSimulator::accept()
{
    // Drains every pending connection per signal. The disconnected handler forgets the buffer and
    // schedules the socket's deletion.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        m_buffers.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void SmsSimulator::readFrom(QTcpSocket *socket)
{
    // A socket whose buffer is already gone has disconnected, and its late data is ignored.
    auto it = m_buffers.find(socket);
    if (it == m_buffers.end())
        return;
    QByteArray &buffer = it.value();
    buffer += socket->readAll();
    // The size is checked before looking for the header end, so a client that never finishes its
    // headers cannot grow a buffer past 1 MiB.
    if (buffer.size() > kMaxRequest) {
        respond(socket, 413, "Payload Too Large", u"request too large"_s);
        return;
    }
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;

    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    // A request line such as "POST /sms/send HTTP/1.1" yields the method and the target. The
    // version is not checked.
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    if (requestLine.size() < 2) {
        respond(socket, 400, "Bad Request", u"bad request"_s);
        return;
    }
    qsizetype length = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        // Header names are compared case-insensitively, the last Content-Length wins, and without
        // one the body length is 0.
        if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length")
            length = line.mid(colon + 1).trimmed().toLongLong();
    }
    // With the headers ending at 100 and a length of 20, the request is complete once 124 bytes
    // have arrived.
    if (buffer.size() < headerEnd + 4 + length)
        return; // the body is still on its way

    Request request;
    request.method = requestLine.at(0);
    const QByteArray target = requestLine.at(1);
    const qsizetype query = target.indexOf('?');
    // The query string is dropped, and only the form in the body is read.
    request.path = QUrl::fromPercentEncoding(query < 0 ? target : target.left(query));
    request.form = parseForm(buffer.mid(headerEnd + 4, length));
    buffer.clear();

    if (m_failure == FailureMode::Silent)
        return; // read, never answered: the client has to give up by itself

    if (request.method != "POST") {
        respond(socket, 405, "Method Not Allowed", u"use POST"_s);
        return;
    }
    bool known = false;
    const QString answer = handle(request, &known);
    if (!known) {
        respond(socket, 404, "Not Found", u"unknown call"_s);
        return;
    }
    respond(socket, 200, "OK", answer);
    // Only calls answered with 200 are counted and signalled.
    ++m_requests;
    emit answered(request.path, answer);
}

void SmsSimulator::respond(QTcpSocket *socket, int status, const QByteArray &reason,
                           const QString &body)
{
    const QByteArray bytes = body.toUtf8();
    // Content-Length is the UTF-8 byte count, not the number of characters.
    QByteArray response = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
    response += "Content-Type: text/plain; charset=utf-8\r\n";
    response += "Content-Length: " + QByteArray::number(bytes.size()) + "\r\n";
    response += "Connection: close\r\n\r\n";
    response += bytes;
    socket->write(response);
    socket->disconnectFromHost();
}

QString SmsSimulator::handle(const Request &request, bool *known)
{
    *known = true;
    // Matching on the suffix lets any prefix reach a call, so "/api/acct" is answered like
    // "/acct".
    if (request.path.endsWith(u"/acct"))
        return account(request.form);
    if (request.path.endsWith(u"/pwd"))
        return changePassword(request.form);
    if (request.path.endsWith(u"/sms/send"))
        return send(request.form);
    *known = false;
    return {};
}

// Returns 0 when all checks pass. A wrong user, or a wrong store code when one is set, gives
// unknownUser before the password is compared at all.
int SmsSimulator::authenticate(const QHash<QString, QString> &form, int wrongPassword,
                               int unknownUser) const
{
    if (form.value(u"user"_s) != m_user ||
        (!m_ecode.isEmpty() && form.value(u"ecode"_s) != m_ecode))
        return unknownUser;
    if (form.value(u"pwd"_s) != m_password)
        return wrongPassword;
    return 0;
}

QString SmsSimulator::account(const QHash<QString, QString> &form)
{
    if (m_failure == FailureMode::Error)
        return QString::number(kCommunicationError);
    if (const int code = authenticate(form, kWrongPassword, kUnknownUser))
        return QString::number(code);
    return QString::number(m_balance);
}

QString SmsSimulator::changePassword(const QHash<QString, QString> &form)
{
    if (m_failure == FailureMode::Error)
        return QString::number(kCommunicationError);
    // For /pwd the codes shift: an unknown user answers kWrongPassword and a bad current password
    // answers kWrongOldPassword.
    if (const int code = authenticate(form, kWrongOldPassword, kWrongPassword))
        return QString::number(code);
    const QString newPassword = form.value(u"newpwd"_s);
    if (newPassword.isEmpty())
        return QString::number(kMissingField);
    // The new password holds for every later call until it is changed again.
    m_password = newPassword;
    return QString::number(kSent);
}

QString SmsSimulator::send(const QHash<QString, QString> &form)
{
    const QString text = form.value(u"content"_s);
    QStringList numbers;
    // Numbers are comma-separated, trimmed, and blanks are dropped: " 123456, ,789012" gives two
    // numbers.
    const QStringList parts = form.value(u"mobile"_s).split(u',');
    for (const QString &part : parts) {
        if (!part.trimmed().isEmpty())
            numbers << part.trimmed();
    }

    // The first failing check sets the code: no numbers with empty text gives kBadNumber. The
    // balance is compared per number, so three numbers against a balance of 2 give kNoBalance and
    // nothing is deducted.
    int code = kSent;
    if (m_failure == FailureMode::Error)
        code = kCommunicationError;
    else if (const int auth = authenticate(form, kWrongPassword, kUnknownUser))
        code = auth;
    else if (numbers.isEmpty())
        code = kBadNumber;
    else if (numbers.size() > kMaxBatch)
        code = kTooManyNumbers;
    else if (std::any_of(numbers.cbegin(), numbers.cend(),
                         [](const QString &n) { return !isMobile(n); }))
        code = kBadNumber;
    else if (text.isEmpty())
        code = kEmptyText;
    else if (m_balance < numbers.size())
        code = kNoBalance;

    const QString result = QString::number(code);
    if (code == kSent)
        m_balance -= int(numbers.size());
    const QDateTime now = QDateTime::currentDateTime();
    // Each number is recorded with the same time and result, failed sends included. A request with
    // no numbers records nothing.
    for (const QString &number : std::as_const(numbers))
        record({now, form.value(u"ecode"_s), form.value(u"user"_s), number, text, result});
    return result;
}

void SmsSimulator::record(const Message &message)
{
    m_messages << message;
    if (!m_log)
        return;
    // Each log line holds the time, the result code, the number and the escaped text, separated by
    // tabs.
    const QString line = message.at.toString(u"yyyy-MM-dd HH:mm:ss"_s) + u'\t' + message.result +
                         u'\t' + message.mobile + u'\t' + oneLine(message.text) + u'\n';
    m_log->write(line.toUtf8());
}

} // namespace velora
