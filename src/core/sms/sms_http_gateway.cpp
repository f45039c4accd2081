/*
 * Implements the gateway as HTTP form posts. post() builds the request under the endpoint's path
 * and caps the answer size. call() blocks in a local event loop until the reply finishes or its
 * deadline aborts it. answerOf() reduces any reply to the provider's text or -12. SmsSendMsg uses
 * post() without waiting, counts the reply in m_pending until its finished handler runs, and
 * reports through messageFinished; every request goes through the one manager whose proxy and
 * redirect settings the constructor fixes.
 */
#include "core/sms/sms_http_gateway.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

Q_LOGGING_CATEGORY(lcSms, "velora.sms")

QString communicationError()
{
    // -12 as text, the same form a provider's answer takes, so callers read it with toCode like
    // any other answer.
    return QString::number(SmsGateway::kCommunicationError);
}

// application/x-www-form-urlencoded, every byte outside the unreserved set
// escaped, so "+", "&" and "=" in a text or password arrive unchanged.
QByteArray encodeForm(const QList<QPair<QString, QString>> &form)
{
    QByteArray body;
    for (const auto &[key, value] : form) {
        if (!body.isEmpty())
            body += '&';
        // Pairs keep their order, and values are percent-encoded as UTF-8, so ("content", "a+b c")
        // becomes content=a%2Bb%20c.
        body += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    return body;
}

// A short, single-line piece of an answer for the log: an answer may be a
// provider's whole error page.
QString excerpt(const QString &answer)
{
    constexpr qsizetype kShown = 80;
    // A 200-character page logs as its first 80 characters with line breaks and space runs
    // collapsed, then "… (200 characters)".
    QString shown = answer.left(kShown).simplified();
    if (answer.size() > kShown)
        shown += QStringLiteral("… (%1 characters)").arg(answer.size());
    return shown;
}

bool isLoopback(const QUrl &url)
{
    const QString host = url.host();
    if (host.compare(u"localhost"_s, Qt::CaseInsensitive) == 0)
        return true;
    // Only the name localhost or a literal loopback address counts; other names are not looked up
    // and keep the proxy.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

SmsHttpGateway::SmsHttpGateway(const QUrl &endpoint, std::chrono::milliseconds timeout,
                               QObject *parent)
    : QObject(parent), m_endpoint(endpoint), m_timeout(timeout)
{
    // A gateway on this machine (the simulator, a local adapter) is never
    // reached through a proxy the desktop may have configured.
    if (isLoopback(m_endpoint))
        m_manager.setProxy(QNetworkProxy::NoProxy);
    // A redirect would carry the account and password to an address nobody
    // configured: it reads as a failed call instead.
    m_manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

// StrictMode turns malformed text into an invalid URL, which hasEndpoint() then rejects.
SmsHttpGateway::SmsHttpGateway(const QString &endpoint, std::chrono::milliseconds timeout,
                               QObject *parent)
    : SmsHttpGateway(QUrl(endpoint.trimmed(), QUrl::StrictMode), timeout, parent)
{
}

bool SmsHttpGateway::hasEndpoint() const
{
    const QString scheme = m_endpoint.scheme().toLower();
    return m_endpoint.isValid() && !m_endpoint.host().isEmpty() &&
           (scheme == u"http" || scheme == u"https");
}

QString SmsHttpGateway::GetAcct(const QString &ecode, const QString &user, const QString &pwd)
{
    return call(u"/acct"_s, {{u"ecode"_s, ecode}, {u"user"_s, user}, {u"pwd"_s, pwd}});
}

QString SmsHttpGateway::SmsGetAcct(const QString &ecode, const QString &user, const QString &pwd)
{
    return GetAcct(ecode, user, pwd);
}

QString SmsHttpGateway::ChangePwd(const QString &ecode, const QString &user, const QString &oldPwd,
                                  const QString &newPwd)
{
    return call(
        u"/pwd"_s,
        {{u"ecode"_s, ecode}, {u"user"_s, user}, {u"pwd"_s, oldPwd}, {u"newpwd"_s, newPwd}});
}

void SmsHttpGateway::SmsSendMsg(const QString &ecode, const QString &user, const QString &pwd,
                                const QString &mobile, const QString &text)
{
    QNetworkReply *reply = post(u"/sms/send"_s, {{u"ecode"_s, ecode},
                                                 {u"user"_s, user},
                                                 {u"pwd"_s, pwd},
                                                 {u"mobile"_s, mobile},
                                                 {u"content"_s, text}});
    // With no endpoint the signal is emitted at once, inside this call, carrying -12, and
    // m_pending stays unchanged.
    if (!reply) {
        qCWarning(lcSms) << "automatic message to" << mobile << "not sent: no SMS endpoint";
        emit messageFinished(mobile, communicationError());
        return;
    }
    // Counted only once a reply exists, and decremented in its finished handler, which also runs
    // after an abort.
    ++m_pending;
    // The reply owns its deadline; nothing waits for either.
    auto *deadline = new QTimer(reply);
    // The timer is a child of the reply and dies with it; its abort makes the reply finish, and
    // answerOf then gives -12.
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    connect(reply, &QNetworkReply::finished, this, [this, reply, mobile] {
        const QString result = answerOf(reply);
        reply->deleteLater();
        --m_pending;
        int code = 0;
        // Only an answer of exactly 1 after trimming goes unlogged.
        if (!toCode(result, &code) || code != kSent)
            qCWarning(lcSms).noquote()
                << "automatic message to" << mobile << "answered" << excerpt(result);
        emit messageFinished(mobile, result);
    });
    // This deadline bounds the whole exchange; the transfer timeout set in post() bounds only time
    // without data.
    deadline->start(m_timeout);
}

QString SmsHttpGateway::SendMsg(const QString &ecode, const QString &user, const QString &pwd,
                                const QString &mobiles, const QString &text)
{
    return call(u"/sms/send"_s, {{u"ecode"_s, ecode},
                                 {u"user"_s, user},
                                 {u"pwd"_s, pwd},
                                 {u"mobile"_s, mobiles},
                                 {u"content"_s, text}});
}

QNetworkReply *SmsHttpGateway::post(const QString &path, const Form &form)
{
    if (!hasEndpoint())
        return nullptr;
    QUrl url = m_endpoint;
    QString base = url.path();
    while (base.endsWith(u'/'))
        base.chop(1);
    url.setPath(base + path);

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      u"application/x-www-form-urlencoded; charset=utf-8"_s);
    request.setTransferTimeout(int(m_timeout.count()));
    // A 3xx answer comes back as it is, without being followed, and answerOf turns its status into
    // -12.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = m_manager.post(request, encodeForm(form));
    // An answer is a code or a short text: one that grows past the limit (a
    // server streaming without end) is cut off and fails, whatever it says
    // its length is, before it can fill the memory.
    reply->setReadBufferSize(kMaxAnswerBytes + 1);
    // The read buffer holds one byte over the limit, so an over-long answer shows as more bytes
    // available than kMaxAnswerBytes. The check runs when headers arrive and on each chunk; a
    // missing Content-Length reads as 0 and passes the header test.
    const auto cutIfTooLong = [reply] {
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (announced > kMaxAnswerBytes || reply->bytesAvailable() > kMaxAnswerBytes) {
            qCWarning(lcSms) << "answer longer than" << kMaxAnswerBytes << "bytes dropped";
            reply->abort();
        }
    };
    connect(reply, &QNetworkReply::metaDataChanged, reply, cutIfTooLong);
    connect(reply, &QNetworkReply::readyRead, reply, cutIfTooLong);
    return reply;
}

QString SmsHttpGateway::call(const QString &path, const Form &form)
{
    QNetworkReply *reply = post(path, form);
    if (!reply)
        return communicationError();

    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished can no longer signal the loop, so the wait is skipped
    // instead of lasting until the deadline.
    if (!reply->isFinished()) {
        deadline.start(m_timeout);
        loop.exec();
    }
    const QString result = answerOf(reply);
    reply->deleteLater();
    return result;
}

QString SmsHttpGateway::answerOf(QNetworkReply *reply)
{
    // Anything but a finished, error-free 200 reply with a non-empty body of at most
    // kMaxAnswerBytes gives -12. A 200 with body " 1\n" gives "1"; a 500 or an empty 200 gives
    // "-12".
    if (!reply->isFinished() || reply->error() != QNetworkReply::NoError)
        return communicationError();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 200)
        return communicationError();
    if (reply->bytesAvailable() > kMaxAnswerBytes)
        return communicationError();
    const QString answer = QString::fromUtf8(reply->read(kMaxAnswerBytes)).trimmed();
    return answer.isEmpty() ? communicationError() : answer;
}

} // namespace velora
