/*
 * Tests of AutoMessage, which decides after a settlement, card issue or deposit whether to text
 * the customer, fills the shop's stored template and hands the text to an SMS gateway. Each test
 * uses a fixture with a temporary shop database for switches and templates, a scripted UI, a
 * recording gateway and an in-memory account config. The scripted UI records what was shown and
 * takes answers from a queue. The STSMS keys turn an event on, and an SMSTY key set to "1" skips
 * the confirmation question.
 */
#include "core/settings/app_config.h"
#include "core/settings/shop_settings.h"
#include "core/sms/auto_message.h"
#include "core/sms/sms_test_support.h"
#include "support/qt_printers.h"
#include "support/scripted_interaction.h"
#include "support/temp_shop.h"

#include <gtest/gtest.h>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

// 35 yuan appears in the filled text as "35", with no decimals.
const Money kDue = Money::fromYuan(35);
// Parsing is assumed to succeed; a rate shows in the texts multiplied by ten, so 0.8 becomes 8 and
// 0.85 becomes 8.5.
const Rate kGold = *Rate::parse(u"0.8");
const Rate kSilver = *Rate::parse(u"0.85");

class AutoMessageTest : public ::testing::Test
{
protected:
    // The account lives only in memory, while the templates go into the shop database. SMSC1 is
    // for stored-value settlements, CSMSC1 for counted ones, SKSMS for walk-ins, SMSC2 for card
    // issue and SMSC3 for deposits. In a template $ takes the amount, # the balance or uses left,
    // & the rate, and @ a greeting led by the card type name.
    AutoMessageTest()
    {
        config.smsEcode = u"E001"_s;
        config.smsUser = u"demo"_s;
        config.smsPwd = u"secret"_s;
        set(u"SMSC1"_s, u"会员消费$元，余额#元"_s);
        set(u"CSMSC1"_s, u"计次消费$元，剩余#次"_s);
        set(u"SKSMS"_s, u"感谢惠顾，消费$元"_s);
        set(u"SMSC2"_s, u"@您好，开卡存入$元，享&折，余额#元"_s);
        set(u"SMSC3"_s, u"@您好，存入$元，享&折，余额#元"_s);
    }

    void set(const QString &item, const QString &value) { SetSetting(shop.db(), item, value); }

    test::TempShop shop;
    test::ScriptedInteraction ui;
    test::RecordingSmsGateway gateway;
    AppConfig config;
    // Declared last, so the shop, UI, gateway and config it is built on are constructed before it;
    // the settlement test shows it sees changes made to config after construction.
    AutoMessage sms{shop.db(), ui, gateway, config};
};

} // namespace

TEST_F(AutoMessageTest, SettlementSendsOnlyWhenSwitchedOnAndAsksWhenToldTo)
{
    // STSMS1 never saved: off, nothing asked, nothing sent.
    EXPECT_FALSE(sms.switchedOn(SmsEvent::Settlement));
    EXPECT_EQ(sms.afterSettlement(SmsCustomer::WalkIn, u"13800000001"_s, kDue),
              AutoMessage::Outcome::Off);
    set(u"STSMS1"_s, u"0"_s);
    EXPECT_EQ(sms.afterSettlement(SmsCustomer::WalkIn, u"13800000001"_s, kDue),
              AutoMessage::Outcome::Off);
    EXPECT_TRUE(ui.shown.isEmpty());
    EXPECT_TRUE(gateway.sent.isEmpty());

    // SMSTY1 "0" (the seeded value): ask; No sends nothing.
    set(u"STSMS1"_s, u"1"_s);
    // The queue holds one reply; false declines, so the outcome is Declined and the gateway stays
    // untouched.
    ui.answers = {false};
    EXPECT_EQ(sms.afterSettlement(SmsCustomer::WalkIn, u"13800000001"_s, kDue),
              AutoMessage::Outcome::Declined);
    // Entries in ui.shown are prefixed "ask:" for questions and "info:" for notices.
    EXPECT_EQ(ui.shown, QStringList{u"ask:是否发送短信"_s});
    EXPECT_TRUE(gateway.sent.isEmpty());

    // Yes sends, to the trimmed number, with the account of the config.
    ui.answers = {true};
    // The 35 yuan fills the $ of the SKSMS template used for walk-ins.
    EXPECT_EQ(sms.afterSettlement(SmsCustomer::WalkIn, u" 13800000001 "_s, kDue),
              AutoMessage::Outcome::Sent);
    ASSERT_EQ(gateway.sent.size(), 1);
    EXPECT_EQ(gateway.sent[0].mobile, u"13800000001"_s);
    EXPECT_EQ(gateway.sent[0].text, u"感谢惠顾，消费35元"_s);
    EXPECT_EQ(gateway.sent[0].ecode, u"E001"_s);
    EXPECT_EQ(gateway.sent[0].user, u"demo"_s);
    EXPECT_EQ(gateway.sent[0].pwd, u"secret"_s);

    // SMSTY1 "1": sent at once, without a question. The account changed in
    // memory after construction is the one used.
    set(u"SMSTY1"_s, u"1"_s);
    config.smsPwd = u"changed"_s;
    ui.shown.clear();
    EXPECT_EQ(sms.afterSettlement(SmsCustomer::WalkIn, u"13800000001"_s, kDue),
              AutoMessage::Outcome::Sent);
    EXPECT_TRUE(ui.shown.isEmpty());
    ASSERT_EQ(gateway.sent.size(), 2);
    EXPECT_EQ(gateway.sent[1].pwd, u"changed"_s);
    // Both sends go through SmsSendMsg, the gateway's call for automatic messages.
    EXPECT_EQ(gateway.calls, (QStringList{u"SmsSendMsg"_s, u"SmsSendMsg"_s}));
}

TEST_F(AutoMessageTest, SettlementTemplateFollowsTheCustomer)
{
    set(u"STSMS1"_s, u"1"_s);
    set(u"SMSTY1"_s, u"1"_s);
    // Every case sends 8850 fen, which prints as 88.5; a nullopt balance leaves the # of the
    // template in place, as the last case shows.
    const struct
    {
        SmsCustomer customer;
        std::optional<BalanceOrUses> hash;
        QString text;
    } cases[] = {
        {SmsCustomer::WalkIn, std::nullopt, u"感谢惠顾，消费88.5元"_s},
        {SmsCustomer::StoredValue, Money::fromFen(41150), u"会员消费88.5元，余额411.5元"_s},
        {SmsCustomer::Counted, qint64(7), u"计次消费88.5元，剩余7次"_s},
        {SmsCustomer::StoredValue, std::nullopt, u"会员消费88.5元，余额#元"_s},
    };
    for (const auto &c : cases) {
        // Cleared each round so index 0 is always this case's message.
        gateway.sent.clear();
        EXPECT_EQ(sms.afterSettlement(c.customer, u"13800000001"_s, Money::fromFen(8850), c.hash),
                  AutoMessage::Outcome::Sent);
        ASSERT_EQ(gateway.sent.size(), 1);
        EXPECT_EQ(gateway.sent[0].text, c.text);
    }
}

TEST_F(AutoMessageTest, CardIssueChecksThePhoneFirst)
{
    set(u"STSMS2"_s, u"1"_s);
    // Each event has its own switch: STSMS2 turns on card issue but leaves deposit off.
    EXPECT_TRUE(sms.switchedOn(SmsEvent::CardIssue));
    EXPECT_FALSE(sms.switchedOn(SmsEvent::Deposit));

    // Not ticked: nothing at all, even without a phone.
    EXPECT_EQ(sms.afterCardIssue(false, QString(), u"金卡"_s, kGold, Money::fromYuan(1000)),
              AutoMessage::Outcome::Off);
    EXPECT_TRUE(ui.shown.isEmpty());

    // Ticked without a number: told so, not asked (SMSTY2 is "0"), nothing sent.
    EXPECT_EQ(sms.afterCardIssue(true, u"   "_s, u"金卡"_s, kGold, Money::fromYuan(1000)),
              AutoMessage::Outcome::NoPhone);
    // The phone check comes before the question: a blank number gives only this notice, and no
    // answer is taken from the queue.
    EXPECT_EQ(ui.shown, QStringList{u"info:手机号码为空，未发送短信！"_s});
    EXPECT_TRUE(gateway.sent.isEmpty());

    // With a number: asked, then sent with every placeholder filled.
    ui.shown.clear();
    ui.answers = {true};
    EXPECT_EQ(sms.afterCardIssue(true, u"13900000002"_s, u"金卡"_s, kGold, Money::fromYuan(1000)),
              AutoMessage::Outcome::Sent);
    EXPECT_EQ(ui.shown, QStringList{u"ask:是否发送短信"_s});
    ASSERT_EQ(gateway.sent.size(), 1);
    // The 1000 yuan deposited fills both $ and #, and the rate 0.8 is shown as 8.
    EXPECT_EQ(gateway.sent[0].text, u"金卡用户您好，开卡存入1000元，享8折，余额1000元"_s);
}

TEST_F(AutoMessageTest, DepositSendsTheBalanceAfterIt)
{
    set(u"SMSTY3"_s, u"1"_s);
    // STSMS3 is never set here, so the ticked argument alone decides; with SMSTY3 "1" no question
    // is asked. The balance of 135050 fen prints as 1350.5.
    EXPECT_EQ(sms.afterDeposit(false, u"13900000003"_s, u"银卡"_s, kSilver, Money::fromYuan(500),
                               Money::fromFen(135050)),
              AutoMessage::Outcome::Off);
    EXPECT_EQ(sms.afterDeposit(true, u"13900000003"_s, u"银卡"_s, kSilver, Money::fromYuan(500),
                               Money::fromFen(135050)),
              AutoMessage::Outcome::Sent);
    EXPECT_TRUE(ui.shown.isEmpty());
    ASSERT_EQ(gateway.sent.size(), 1);
    EXPECT_EQ(gateway.sent[0].text, u"银卡用户您好，存入500元，享8.5折，余额1350.5元"_s);

    // Nothing to deliver to: the gateway is not called.
    EXPECT_EQ(sms.afterDeposit(true, QString(), u"银卡"_s, kSilver, Money::fromYuan(500),
                               Money::fromFen(135050)),
              AutoMessage::Outcome::NoPhone);
    // Still one message: the NoPhone case returns before reaching the gateway.
    EXPECT_EQ(gateway.sent.size(), 1);
}
