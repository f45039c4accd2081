// The HTTP gateway against the simulator, in-process over loopback.
#include "core/sms/sms_http_gateway.h"
#include "core/sms/sms_test_support.h"
#include "smssim/sms_simulator.h"
#include "support/qt_printers.h"

#include <QBuffer>
#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace velora;
using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

// Gateways wait 5 s for answers that come; the tests of a missing answer give
// theirs 200 ms.
namespace {

const QString kEcode = u"E001"_s;
const QString kUser = u"demo"_s;
const QString kPwd = u"s&e=c+r 密"_s; // characters a form must escape

class SmsHttpGatewayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sim.setAccount(kUser, kPwd, kEcode);
        sim.setBalance(50);
        QString error;
        ASSERT_TRUE(sim.listen(0, &error)) << error.toStdString();
    }

    SmsSimulator sim;
};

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
    EXPECT_EQ(gw.GetAcct(kEcode, kUser, u"wrong"_s), u"-5"_s);
    EXPECT_EQ(gw.GetAcct(kEcode, u"nobody"_s, kPwd), u"-50"_s);
    EXPECT_EQ(gw.GetAcct(u"E999"_s, kUser, kPwd), u"-50"_s);
    EXPECT_TRUE(SmsGateway::isAuthFailure(gw.GetAcct(kEcode, kUser, QString())));
}

TEST_F(SmsHttpGatewayTest, EndpointWithABasePathReachesTheSameCalls)
{
    SmsHttpGateway gw(sim.url() + u"/gateway/"_s, 5000ms);
    EXPECT_EQ(gw.GetAcct(kEcode, kUser, kPwd), u"50"_s);
}

TEST_F(SmsHttpGatewayTest, BulkSendDeliversEveryNumberAndTakesTheBalance)
{
    QBuffer log;
    log.open(QIODevice::WriteOnly);
    sim.setLog(&log);
    SmsHttpGateway gw(sim.url(), 5000ms);
    const QString text = u"周末8折+赠品 & 抽奖=惊喜\n详询店内"_s;

    EXPECT_EQ(gw.SendMsg(kEcode, kUser, kPwd, u"13800000001,13800000002,13800000003"_s, text),
              u"1"_s);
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
    EXPECT_EQ(gw.SendMsg(kEcode, kUser, kPwd, numbers(101), u"hi"_s), u"-7"_s);
    EXPECT_EQ(gw.SendMsg(kEcode, kUser, u"bad"_s, numbers(2), u"hi"_s), u"-5"_s);
    EXPECT_EQ(gw.SendMsg(kEcode, kUser, kPwd, u"138abc"_s, u"hi"_s), u"-3"_s);
    EXPECT_EQ(sim.balance(), 100);
    EXPECT_EQ(gw.SendMsg(kEcode, kUser, kPwd, numbers(100), u"hi"_s), u"1"_s);
    EXPECT_EQ(sim.balance(), 0);
    EXPECT_EQ(gw.SendMsg(kEcode, kUser, kPwd, numbers(1), u"hi"_s), u"-2"_s);
    EXPECT_EQ(gw.GetResultStr(-2), u"帐号余额不足"_s);
}

TEST_F(SmsHttpGatewayTest, ChangePasswordAnswers)
{
    SmsHttpGateway gw(sim.url(), 5000ms);
    EXPECT_EQ(gw.ChangePwd(kEcode, kUser, u"wrong"_s, u"new1"_s), u"-6"_s);
    EXPECT_EQ(sim.password(), kPwd);
    EXPECT_EQ(gw.ChangePwd(kEcode, kUser, kPwd, u"n&w+2"_s), u"1"_s);
    EXPECT_EQ(sim.password(), u"n&w+2"_s);
    EXPECT_EQ(gw.GetAcct(kEcode, kUser, u"n&w+2"_s), u"50"_s);
}

TEST_F(SmsHttpGatewayTest, EveryMissingAnswerReadsAsCommunicationError)
{
    // The provider's own failure.
    sim.setFailureMode(SmsSimulator::FailureMode::Error);
    SmsHttpGateway gw(sim.url(), 5000ms);
    EXPECT_EQ(gw.GetAcct(kEcode, kUser, kPwd), u"-12"_s);
    EXPECT_EQ(gw.ChangePwd(kEcode, kUser, kPwd, u"x"_s), u"-12"_s);
    EXPECT_EQ(gw.SendMsg(kEcode, kUser, kPwd, numbers(1), u"hi"_s), u"-12"_s);

    // A provider that never answers: given up after the timeout.
    sim.setFailureMode(SmsSimulator::FailureMode::Silent);
    SmsHttpGateway impatient(sim.url(), 200ms);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(impatient.GetAcct(kEcode, kUser, kPwd), u"-12"_s);
    EXPECT_LT(clock.elapsed(), 3000);

    // Nobody listening.
    sim.close();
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
    QObject::connect(
        &gw, &SmsHttpGateway::messageFinished, &gw,
        [&](const QString &mobile, const QString &result) { finished << mobile + u'=' + result; });

    gw.SmsSendMsg(kEcode, kUser, kPwd, u"13800000009"_s, u"充值成功"_s);
    // Back at once: the simulator runs on this thread and has not seen it yet.
    EXPECT_TRUE(sim.messages().isEmpty());
    EXPECT_EQ(gw.pendingMessages(), 1);

    ASSERT_TRUE(test::waitUntil([&] { return !finished.isEmpty(); }));
    EXPECT_EQ(finished, QStringList{u"13800000009=1"_s});
    ASSERT_EQ(sim.messages().size(), 1);
    EXPECT_EQ(sim.messages().at(0).text, u"充值成功"_s);
    EXPECT_EQ(gw.pendingMessages(), 0);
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
    EXPECT_EQ(finished, QStringList{u"-12"_s});
    EXPECT_EQ(gw.pendingMessages(), 0);

    // Without an endpoint it is dropped on the spot.
    SmsHttpGateway none(QString(), 200ms);
    QStringList dropped;
    QObject::connect(&none, &SmsHttpGateway::messageFinished, &none,
                     [&](const QString &, const QString &result) { dropped << result; });
    none.SmsSendMsg(kEcode, kUser, kPwd, u"13800000009"_s, u"hi"_s);
    EXPECT_EQ(dropped, QStringList{u"-12"_s});
}

TEST(SmsGatewayResultText, CodesCallersShow)
{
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
    for (const auto &c : cases)
        EXPECT_EQ(gw.GetResultStr(c.code), c.text) << c.code;
}
