// The HTTP gateway against the simulator, in-process over loopback.
#include "core/sms/sms_http_gateway.h"
#include "core/sms/sms_test_support.h"
#include "smssim/sms_simulator.h"
#include "support/qt_printers.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace velora;
using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

// Gateways wait 5 s for answers that come; the tests of a missing answer give
// theirs 200 ms.
namespace {

// The account the simulator holds in every fixture test.
const QString kEcode = u"E001"_s;
const QString kUser = u"demo"_s;
const QString kPwd = u"s&e=c+r 密"_s; // characters a form must escape

class SmsHttpGatewayTest : public ::testing::Test
{
protected:
    // The simulator listens before each test; its error text is printed if it cannot.
    void SetUp() override
    {
        sim.setAccount(kUser, kPwd, kEcode);
        sim.setBalance(50);
        QString error;
        ASSERT_TRUE(sim.listen(0, &error)) << error.toStdString();
    }

    SmsSimulator sim;
};

// Builds a comma-separated list of count distinct numbers, each "139" followed by the index padded
// to eight digits; numbers(2) gives 13900000000,13900000001.
QString numbers(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << u"139"_s + QString::number(i).rightJustified(8, u'0');
    return list.join(u',');
}

} // namespace

TEST_F(SmsHttpGatewayTest, BalanceAndAuthenticationAnswers)
{
    SmsHttpGateway gw(sim.url(), 5000ms);
    EXPECT_EQ(gw.GetAcct(kEcode, kUser, kPwd), u"50"_s);
    EXPECT_EQ(gw.SmsGetAcct(kEcode, kUser, kPwd), u"50"_s);
    // A wrong password gives -5, while an unknown user or an unknown ecode gives -50; an empty
    // password is checked through isAuthFailure rather than one fixed code.
    EXPECT_EQ(gw.GetAcct(kEcode, kUser, u"wrong"_s), u"-5"_s);
    EXPECT_EQ(gw.GetAcct(kEcode, u"nobody"_s, kPwd), u"-50"_s);
    EXPECT_EQ(gw.GetAcct(u"E999"_s, kUser, kPwd), u"-50"_s);
    EXPECT_TRUE(SmsGateway::isAuthFailure(gw.GetAcct(kEcode, kUser, QString())));
}

TEST_F(SmsHttpGatewayTest, EndpointWithABasePathReachesTheSameCalls)
{
    // A base path with a trailing slash must not change which call the simulator sees.
    SmsHttpGateway gw(sim.url() + u"/gateway/"_s, 5000ms);
    EXPECT_EQ(gw.GetAcct(kEcode, kUser, kPwd), u"50"_s);
}

TEST_F(SmsHttpGatewayTest, BulkSendDeliversEveryNumberAndTakesTheBalance)
{
    QBuffer log;
    log.open(QIODevice::WriteOnly);
    // The simulator's log goes into this buffer so the test can check what it keeps.
    sim.setLog(&log);
    SmsHttpGateway gw(sim.url(), 5000ms);
    // Plus, ampersand, equals and a newline would all be misread in a form body unless escaped.
    const QString text = u"周末8折+赠品 & 抽奖=惊喜\n详询店内"_s;

    EXPECT_EQ(gw.SendMsg(kEcode, kUser, kPwd, u"13800000001,13800000002,13800000003"_s, text),
              u"1"_s);
    // One message is taken off the balance per number, so 50 minus 3 leaves 47.
    EXPECT_EQ(sim.balance(), 47);
    ASSERT_EQ(sim.messages().size(), 3);
    EXPECT_EQ(sim.messages().at(0).mobile, u"13800000001"_s);
    EXPECT_EQ(sim.messages().at(2).mobile, u"13800000003"_s);
    for (const auto &m : sim.messages()) {
        EXPECT_EQ(m.text, text);
        EXPECT_EQ(m.user, kUser);
        EXPECT_EQ(m.result, u"1"_s);
    }
    // The log has one line per number and never the password.
    const QString written = QString::fromUtf8(log.data());
    EXPECT_EQ(written.count(u'\n'), 3);
    EXPECT_FALSE(written.contains(kPwd));
}

TEST_F(SmsHttpGatewayTest, SendRefusalsKeepTheBalance)
{
    SmsHttpGateway gw(sim.url(), 5000ms);
    sim.setBalance(100);
    // 101 numbers exceed the limit of 100 and give -7, a wrong password gives -5, and a malformed
    // number gives -3; none of these refusals costs any balance.
    EXPECT_EQ(gw.SendMsg(kEcode, kUser, kPwd, numbers(101), u"hi"_s), u"-7"_s);
    EXPECT_EQ(gw.SendMsg(kEcode, kUser, u"bad"_s, numbers(2), u"hi"_s), u"-5"_s);
    EXPECT_EQ(gw.SendMsg(kEcode, kUser, kPwd, u"138abc"_s, u"hi"_s), u"-3"_s);
    EXPECT_EQ(sim.balance(), 100);
    // Exactly 100 numbers are accepted and use the whole balance of 100, so the next single number
    // gets -2.
    EXPECT_EQ(gw.SendMsg(kEcode, kUser, kPwd, numbers(100), u"hi"_s), u"1"_s);
    EXPECT_EQ(sim.balance(), 0);
    EXPECT_EQ(gw.SendMsg(kEcode, kUser, kPwd, numbers(1), u"hi"_s), u"-2"_s);
    EXPECT_EQ(gw.GetResultStr(-2), u"帐号余额不足"_s);
}

TEST_F(SmsHttpGatewayTest, ChangePasswordAnswers)
{
    SmsHttpGateway gw(sim.url(), 5000ms);
    // A wrong old password gives -6 and leaves the stored one as it was.
    EXPECT_EQ(gw.ChangePwd(kEcode, kUser, u"wrong"_s, u"new1"_s), u"-6"_s);
    EXPECT_EQ(sim.password(), kPwd);
    // The new password holds characters a form must escape; the balance query made with it shows
    // it arrived intact.
    EXPECT_EQ(gw.ChangePwd(kEcode, kUser, kPwd, u"n&w+2"_s), u"1"_s);
    EXPECT_EQ(sim.password(), u"n&w+2"_s);
    EXPECT_EQ(gw.GetAcct(kEcode, kUser, u"n&w+2"_s), u"50"_s);
}

TEST_F(SmsHttpGatewayTest, EveryMissingAnswerReadsAsCommunicationError)
{
    // The provider's own failure.
    sim.setFailureMode(SmsSimulator::FailureMode::Error);
    SmsHttpGateway gw(sim.url(), 5000ms);
    // In Error mode every kind of call comes back as -12.
    EXPECT_EQ(gw.GetAcct(kEcode, kUser, kPwd), u"-12"_s);
    EXPECT_EQ(gw.ChangePwd(kEcode, kUser, kPwd, u"x"_s), u"-12"_s);
    EXPECT_EQ(gw.SendMsg(kEcode, kUser, kPwd, numbers(1), u"hi"_s), u"-12"_s);

    // A provider that never answers: given up after the timeout.
    sim.setFailureMode(SmsSimulator::FailureMode::Silent);
    SmsHttpGateway impatient(sim.url(), 200ms);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(impatient.GetAcct(kEcode, kUser, kPwd), u"-12"_s);
    // A 200 ms timeout must end well before 3 s, so this catches a gateway that waits far longer
    // than it was told.
    EXPECT_LT(clock.elapsed(), 3000);

    // Nobody listening.
    sim.close();
    // gw was built while the simulator listened; after close, its calls also read as -12.
    EXPECT_EQ(gw.GetAcct(kEcode, kUser, kPwd), u"-12"_s);
    EXPECT_EQ(gw.SendMsg(kEcode, kUser, kPwd, numbers(1), u"hi"_s), u"-12"_s);

    // No endpoint, or one that is not an HTTP address.
    for (const QString &url : {QString(), u"   "_s, u"127.0.0.1:80"_s, u"ftp://host/x"_s}) {
        SmsHttpGateway none(url, 200ms);
        EXPECT_FALSE(none.hasEndpoint()) << url.toStdString();
        EXPECT_EQ(none.GetAcct(kEcode, kUser, kPwd), u"-12"_s) << url.toStdString();
    }
}

TEST_F(SmsHttpGatewayTest, AutomaticMessageDoesNotWaitForItsAnswer)
{
    SmsHttpGateway gw(sim.url(), 5000ms);
    QStringList finished;
    // messageFinished reports the mobile and the provider's answer for each automatic message.
    QObject::connect(
        &gw, &SmsHttpGateway::messageFinished, &gw,
        [&](const QString &mobile, const QString &result) { finished << mobile + u'=' + result; });

    // The outcome of this call is read only through messageFinished.
    gw.SmsSendMsg(kEcode, kUser, kPwd, u"13800000009"_s, u"充值成功"_s);
    // Back at once: the simulator runs on this thread and has not seen it yet.
    EXPECT_TRUE(sim.messages().isEmpty());
    // pendingMessages counts automatic messages sent but not yet finished.
    EXPECT_EQ(gw.pendingMessages(), 1);

    ASSERT_TRUE(test::waitUntil([&] { return !finished.isEmpty(); }));
    EXPECT_EQ(finished, QStringList{u"13800000009=1"_s});
    ASSERT_EQ(sim.messages().size(), 1);
    EXPECT_EQ(sim.messages().at(0).text, u"充值成功"_s);
    EXPECT_EQ(gw.pendingMessages(), 0);
    // The automatic message is charged like any other, so 50 minus 1 leaves 49.
    EXPECT_EQ(sim.balance(), 49);
}

TEST_F(SmsHttpGatewayTest, AutomaticMessageToAHungProviderIsDroppedAfterTheTimeout)
{
    sim.setFailureMode(SmsSimulator::FailureMode::Silent);
    SmsHttpGateway gw(sim.url(), 200ms);
    QStringList finished;
    QObject::connect(&gw, &SmsHttpGateway::messageFinished, &gw,
                     [&](const QString &, const QString &result) { finished << result; });

    gw.SmsSendMsg(kEcode, kUser, kPwd, u"13800000009"_s, u"hi"_s);
    // Back before the timeout ran out: still on its way.
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_EQ(gw.pendingMessages(), 1);
    ASSERT_TRUE(test::waitUntil([&] { return !finished.isEmpty(); }));
    // Once the 200 ms have passed, a hung provider is reported like any missing answer, as -12.
    EXPECT_EQ(finished, QStringList{u"-12"_s});
    EXPECT_EQ(gw.pendingMessages(), 0);

    // Without an endpoint it is dropped on the spot.
    SmsHttpGateway none(QString(), 200ms);
    QStringList dropped;
    QObject::connect(&none, &SmsHttpGateway::messageFinished, &none,
                     [&](const QString &, const QString &result) { dropped << result; });
    // With no endpoint, messageFinished is emitted before SmsSendMsg returns, so dropped is filled
    // without waiting.
    none.SmsSendMsg(kEcode, kUser, kPwd, u"13800000009"_s, u"hi"_s);
    EXPECT_EQ(dropped, QStringList{u"-12"_s});
}

namespace {

// A provider that misbehaves at the HTTP level, on loopback: it answers every
// request with one fixed head and then either a fixed body or, when
// streamBytes is set, that many bytes of text written as fast as the client
// takes them.
class RogueServer : public QObject
{
public:
    // The head is written as given and then one more CRLF, so it must end with the CRLF of its
    // last header for that to form the blank line. A streamBytes of zero means the fixed body is
    // sent instead.
    explicit RogueServer(QByteArray head, QByteArray body = {}, qint64 streamBytes = 0)
        : m_head(std::move(head)), m_body(std::move(body)), m_streamBytes(streamBytes)
    {
        // Each accepted socket becomes a child of this object, so it is freed with it, and it is
        // served on every readyRead; connections counts them for the redirect test.
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                ++connections;
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            }
        });
        m_server.listen(QHostAddress::LocalHost);
    }

    quint16 port() const { return m_server.serverPort(); }
    QString url() const { return u"http://127.0.0.1:%1"_s.arg(port()); }

    // Public so tests can read them: connections accepted and streamed body bytes written so far.
    int connections = 0;
    qint64 bodyBytesWritten = 0;

private:
    // The request is read and discarded each time, and the "answered" property gives a socket only
    // one answer even when its request arrives over several reads.
    void serve(QTcpSocket *socket)
    {
        socket->readAll();
        if (socket->property("answered").toBool())
            return;
        socket->setProperty("answered", true);
        socket->write(m_head + "\r\n");
        if (m_streamBytes == 0) {
            socket->write(m_body);
            socket->disconnectFromHost();
            return;
        }
        // The guard lets the refill lambda notice a socket that was deleted or left the connected
        // state, and stop writing to it.
        const QPointer<QTcpSocket> guard(socket);
        const auto more = [this, guard] {
            if (!guard || guard->state() != QAbstractSocket::ConnectedState)
                return;
            // Fewer than 64 KB stay queued, added in chunks of at most 16 KB, so bytes are
            // produced only as fast as the client reads. bodyBytesWritten therefore shows how far
            // the client read before it stopped.
            while (guard->bytesToWrite() < 64 * 1024 && bodyBytesWritten < m_streamBytes) {
                const qint64 n = std::min<qint64>(16 * 1024, m_streamBytes - bodyBytesWritten);
                guard->write(QByteArray(n, 'A'));
                bodyBytesWritten += n;
            }
            if (bodyBytesWritten >= m_streamBytes)
                guard->disconnectFromHost();
        };
        // Each bytesWritten signal tops the queue up again; this first call starts the stream.
        connect(socket, &QTcpSocket::bytesWritten, this, more);
        more();
    }

    QTcpServer m_server;
    QByteArray m_head;
    QByteArray m_body;
    qint64 m_streamBytes;
};

// Messages of the gateway's logging category, kept for the test to read.
QStringList g_smsLog;
// Kept so keepSmsLog can forward other messages and the test can put the handler back.
QtMessageHandler g_previousHandler = nullptr;

// Keeps only messages of the velora.sms category and forwards all others to the handler installed
// before.
void keepSmsLog(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (context.category && QByteArray(context.category) == "velora.sms")
        g_smsLog << message;
    else if (g_previousHandler)
        g_previousHandler(type, context, message);
}

} // namespace

// A provider (or anything posing as one) cannot make the program hold an
// endless answer, write it into the log, or send the account and password
// on to another address.
TEST(SmsHttpGatewayAgainstARogueProvider, AnAnswerLongerThan64KbIsCutAndFails)
{
    // 64 MB with no Content-Length and Connection: close, so only the gateway's own limit can end
    // the read.
    RogueServer endless("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n", {},
                        64 * 1024 * 1024);
    SmsHttpGateway gw(endless.url(), 5000ms);
    EXPECT_EQ(gw.GetAcct(kEcode, kUser, kPwd), u"-12"_s);
    // Reading stopped soon after the limit: the server never got to write
    // most of it.
    EXPECT_LT(endless.bodyBytesWritten, 16 * 1024 * 1024);

    // One that announces its length is refused as well; 64 KB itself is an
    // answer (shown as it is by the account window).
    const QByteArray big(64 * 1024 + 1, '9');
    RogueServer announced(
        "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(big.size()) + "\r\n", big);
    // One byte over 64 KB with a declared length still fails as -12.
    EXPECT_EQ(SmsHttpGateway(announced.url(), 5000ms).GetAcct(kEcode, kUser, kPwd), u"-12"_s);
    const QByteArray limit(64 * 1024, '7');
    RogueServer atTheLimit(
        "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(limit.size()) + "\r\n", limit);
    // Exactly 64 KB is accepted and returned unchanged as the answer text.
    EXPECT_EQ(SmsHttpGateway(atTheLimit.url(), 5000ms).GetAcct(kEcode, kUser, kPwd),
              QString::fromLatin1(limit));
}

TEST(SmsHttpGatewayAgainstARogueProvider, TheLogKeepsOnlyAnExcerptOfAStrangeAnswer)
{
    // About 60 KB, under the 64 KB limit, so the answer is read in full and only the log shortens
    // it.
    const QByteArray strange = "<html>" + QByteArray(60 * 1024, 'x') + "</html>";
    RogueServer server("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(strange.size()) +
                           "\r\n",
                       strange);
    SmsHttpGateway gw(server.url(), 5000ms);
    QStringList results;
    QObject::connect(&gw, &SmsHttpGateway::messageFinished, &gw,
                     [&](const QString &, const QString &result) { results << result; });

    g_smsLog.clear();
    // Installed only around the send and restored before the ASSERT, so a failure cannot leave the
    // handler in place for later tests.
    g_previousHandler = qInstallMessageHandler(keepSmsLog);
    gw.SmsSendMsg(kEcode, kUser, kPwd, u"13800000009"_s, u"hi"_s);
    const bool finished = test::waitUntil([&] { return !results.isEmpty(); });
    qInstallMessageHandler(g_previousHandler);
    ASSERT_TRUE(finished);

    // One log line for the strange answer, naming the number and holding the start of the body,
    // under 300 characters though the body is about 60 KB.
    ASSERT_EQ(g_smsLog.size(), 1);
    EXPECT_TRUE(g_smsLog.first().contains(u"13800000009"_s)) << g_smsLog.first().toStdString();
    EXPECT_TRUE(g_smsLog.first().contains(u"<html>"_s)) << g_smsLog.first().toStdString();
    EXPECT_LT(g_smsLog.first().size(), 300);
}

TEST(SmsHttpGatewayAgainstARogueProvider, ARedirectIsNotFollowed)
{
    // Would answer a balance of 50 if the redirect were followed.
    RogueServer elsewhere("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n", "50");
    RogueServer redirecting("HTTP/1.1 302 Found\r\nLocation: " + elsewhere.url().toUtf8() +
                            "/acct\r\nContent-Length: 0\r\n");
    SmsHttpGateway gw(redirecting.url(), 5000ms);
    // The 302 itself is taken as a missing answer.
    EXPECT_EQ(gw.GetAcct(kEcode, kUser, kPwd), u"-12"_s);
    QStringList results;
    QObject::connect(&gw, &SmsHttpGateway::messageFinished, &gw,
                     [&](const QString &, const QString &result) { results << result; });
    gw.SmsSendMsg(kEcode, kUser, kPwd, u"13800000009"_s, u"hi"_s);
    ASSERT_TRUE(test::waitUntil([&] { return !results.isEmpty(); }));
    EXPECT_EQ(results, QStringList{u"-12"_s});

    // One connection each for the balance query and the automatic message, both to the redirecting
    // server; none reaches the target of the Location header.
    EXPECT_EQ(redirecting.connections, 2);
    EXPECT_EQ(elsewhere.connections, 0);
}

TEST(SmsGatewayResultText, CodesCallersShow)
{
    // GetResultStr needs no provider, so a recording gateway is enough.
    test::RecordingSmsGateway gw;
    const struct
    {
        int code;
        QString text;
    } cases[] = {
        {1, u"发送成功"_s},
        {-5, u"用户名密码认证失败"_s},
        {-50, u"用户名密码认证失败"_s},
        {-6, u"用户名密码认证失败"_s},
        {-12, u"系统出现异常，导致的通信数据传送错误"_s},
        {-7, u"发送号码超过100个"_s},
        {4242, u"未知错误，错误码为4242"_s},
    };
    // -5, -50 and -6 share one text, and a code without a text of its own, such as 4242, is shown
    // with its number.
    for (const auto &c : cases)
        EXPECT_EQ(gw.GetResultStr(c.code), c.text) << c.code;
}
