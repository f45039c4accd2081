/*
 * Tests of SmsAccountService, which checks, stores and changes the SMS provider account kept in a
 * config file. Each test writes a small [SMS] section to a temporary config.ini, loads it into an
 * AppConfig, and starts an in-process simulator with a known account and a balance of 1200
 * messages. The service gets the file path, the loaded config and a gateway. That is either a real
 * HTTP gateway talking to the simulator or a recording gateway whose answers the test scripts.
 * Each result carries an ok flag and the message text a user would see.
 */
#include "core/settings/app_config.h"
#include "core/sms/sms_account_service.h"
#include "core/sms/sms_http_gateway.h"
#include "core/sms/sms_test_support.h"
#include "smssim/sms_simulator.h"
#include "support/qt_printers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velora;
using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Gives an empty string when the file cannot be opened, so content checks then simply fail.
QString readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// A failing ASSERT_TRUE only returns from this helper; the calling test carries on.
void writeFile(const QString &path, const QString &text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

class SmsAccountServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sim.setAccount(u"demo"_s, u"secret"_s, u"E001"_s);
        sim.setBalance(1200);
        ASSERT_TRUE(sim.listen());
        path = dir.filePath(u"config.ini"_s);
        // The url value has spaces on both sides so the save test can show it is read trimmed;
        // bftime and zdbf show that saving keeps keys it does not own.
        writeFile(path, u"[SMS]\nbftime=2\nzdbf=1\nurl= http://127.0.0.1:9/gw \n"_s);
        config = LoadConfig(path);
    }

    QTemporaryDir dir;
    QString path;
    SmsSimulator sim;
    AppConfig config;
};

} // namespace

TEST_F(SmsAccountServiceTest, VerifyShowsTheBalanceOrTheFailure)
{
    SmsHttpGateway gw(sim.url(), 5000ms);
    SmsAccountService service(path, config, gw);

    // verify turns the simulator's balance answer into the balance text; a wrong password and an
    // unknown user both give the authentication failure text.
    Result<void> st = service.verify(u"E001"_s, u"demo"_s, u"secret"_s);
    EXPECT_TRUE(st.ok());
    EXPECT_EQ(st.message, u"短信余额：1200条"_s);
    st = service.verify(u"E001"_s, u"demo"_s, u"nope"_s);
    EXPECT_FALSE(st.ok());
    EXPECT_EQ(st.message, u"用户名密码认证失败"_s);
    st = service.verify(u"E001"_s, u"ghost"_s, u"secret"_s);
    EXPECT_EQ(st.message, u"用户名密码认证失败"_s);
    sim.setFailureMode(SmsSimulator::FailureMode::Error);
    st = service.verify(u"E001"_s, u"demo"_s, u"secret"_s);
    EXPECT_FALSE(st.ok());
    EXPECT_EQ(st.message, u"系统出现异常，导致的通信数据传送错误"_s);
    // Verifying stores nothing.
    EXPECT_TRUE(config.smsUser.isEmpty());
    EXPECT_FALSE(readFile(path).contains(u"user="_s));
}

TEST_F(SmsAccountServiceTest, BalanceTextOfEveryKindOfAnswer)
{
    const struct
    {
        QString answer;
        QString text;
    } cases[] = {
        {u"1200"_s, u"短信余额：1200条"_s},
        {u"0"_s, u"短信余额：0条"_s},
        {u"-5"_s, u"用户名密码认证失败"_s},
        {u"-50"_s, u"用户名密码认证失败"_s},
        {u"-12"_s, u"系统出现异常，导致的通信数据传送错误"_s},
        {u"帐号已停用"_s, u"帐号已停用"_s}, // not a number: shown unchanged
    };
    test::RecordingSmsGateway gw;
    SmsAccountService service(path, config, gw);
    for (const auto &c : cases) {
        gw.acctAnswer = c.answer;
        // The recording gateway returns acctAnswer whatever account is passed, so only the answer
        // decides the text. Zero still counts as a balance, while -5, -50 and -12 map to error
        // texts.
        EXPECT_EQ(service.verify(u"E"_s, u"u"_s, u"p"_s).message, c.text) << c.answer.toStdString();
    }
}

TEST_F(SmsAccountServiceTest, SaveWritesTheAccountWithTheHexPasswordAndKeepsTheRest)
{
    test::RecordingSmsGateway gw;
    SmsAccountService service(path, config, gw);
    // The password holds a non-ASCII character, so the hex form has to cover multi-byte UTF-8.
    const Result<void> st = service.save(u"E001"_s, u"demo"_s, u"ab密"_s);
    EXPECT_TRUE(st.ok());
    EXPECT_EQ(st.message, u"操作成功"_s);

    const QString file = readFile(path);
    EXPECT_TRUE(file.contains(u"ecode=E001"_s)) << file.toStdString();
    EXPECT_TRUE(file.contains(u"user=demo"_s));
    EXPECT_TRUE(file.contains(u"pwd=6162E5AF86"_s)); // UTF-8 bytes, two upper-case digits each
    EXPECT_FALSE(file.contains(u"ab密"_s));
    EXPECT_TRUE(file.contains(u"bftime=2"_s));
    // The in-memory config keeps the plain password, and reloading the file turns the hex back
    // into it.
    EXPECT_EQ(config.smsPwd, u"ab密"_s);
    const AppConfig reread = LoadConfig(path);
    EXPECT_EQ(reread.smsPwd, u"ab密"_s);
    // The endpoint is edited by hand: read trimmed, kept by the save.
    EXPECT_EQ(reread.smsEndpoint, u"http://127.0.0.1:9/gw"_s);
    EXPECT_TRUE(gw.calls.isEmpty()); // saving does not ask the provider
}

TEST_F(SmsAccountServiceTest, ChangePasswordUsesTheStoredAccount)
{
    SmsHttpGateway gw(sim.url(), 5000ms);
    SmsAccountService service(path, config, gw);
    // The saved password is wrong, so the change that follows is refused and neither the simulator
    // nor the file changes.
    ASSERT_TRUE(service.save(u"E001"_s, u"demo"_s, u"wrong"_s).ok());

    Result<void> st = service.changePassword(u"fresh"_s);
    EXPECT_FALSE(st.ok());
    EXPECT_EQ(st.message, u"用户名密码认证失败"_s);
    EXPECT_EQ(sim.password(), u"secret"_s);
    EXPECT_EQ(LoadConfig(path).smsPwd, u"wrong"_s);

    ASSERT_TRUE(service.save(u"E001"_s, u"demo"_s, u"secret"_s).ok());
    st = service.changePassword(u"fresh"_s);
    EXPECT_TRUE(st.ok());
    EXPECT_EQ(st.message, u"修改密码成功"_s);
    EXPECT_EQ(sim.password(), u"fresh"_s);
    // A successful change updates the simulator, the in-memory config and the file together.
    EXPECT_EQ(config.smsPwd, u"fresh"_s);
    EXPECT_EQ(LoadConfig(path).smsPwd, u"fresh"_s);

    sim.setFailureMode(SmsSimulator::FailureMode::Error);
    st = service.changePassword(u"again"_s);
    EXPECT_FALSE(st.ok());
    EXPECT_EQ(st.message, u"系统出现异常，导致的通信数据传送错误"_s);
    // A failed call keeps the password of the last successful change.
    EXPECT_EQ(config.smsPwd, u"fresh"_s);
}

TEST_F(SmsAccountServiceTest, ChangePasswordAnswerCodes)
{
    const struct
    {
        QString answer;
        bool changed;
        QString text;
    } cases[] = {
        {u"-5"_s, false, u"用户名密码认证失败"_s},
        {u"-6"_s, false, u"用户名密码认证失败"_s},
        {u"-12"_s, false, u"系统出现异常，导致的通信数据传送错误"_s},
        {u"1"_s, true, u"修改密码成功"_s},
        {u"OK"_s, true, u"修改密码成功"_s}, // any other answer means changed
    };
    for (const auto &c : cases) {
        // Reset before each case, and each case gets its own gateway and service, so an earlier
        // change cannot leak into the next check.
        config.smsPwd = u"old"_s;
        test::RecordingSmsGateway gw;
        gw.pwdAnswer = c.answer;
        SmsAccountService service(path, config, gw);
        const Result<void> st = service.changePassword(u"new"_s);
        EXPECT_EQ(st.ok(), c.changed) << c.answer.toStdString();
        EXPECT_EQ(st.message, c.text) << c.answer.toStdString();
        EXPECT_EQ(config.smsPwd, c.changed ? u"new"_s : u"old"_s) << c.answer.toStdString();
    }
}
