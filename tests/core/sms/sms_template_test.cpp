#include "core/sms/sms_template.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <functional>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

SmsPlaceholders all(double amount, double balance, const QString &card, double discount)
{
    SmsPlaceholders v;
    v.amount = amount;
    v.balance = balance;
    v.cardName = card;
    v.discount = discount;
    return v;
}

struct FillCase
{
    const char *name;
    QString text;
    SmsPlaceholders values;
    QString expected;
};

} // namespace

TEST(SmsTemplate, FillsEveryPlaceholderEverywhere)
{
    const FillCase cases[] = {
        {"no placeholders: sent unchanged", u"欢迎光临，祝您生活愉快！"_s,
         all(350.5, 20, u"金卡"_s, 0.8), u"欢迎光临，祝您生活愉快！"_s},
        {"empty template", QString(), all(1, 2, u"x"_s, 0.9), QString()},
        {"every occurrence", u"$元;$元;余额#,#;@@;&&折"_s, all(100, 12.3, u"银卡"_s, 0.8),
         u"100元;100元;余额12.3,12.3;银卡银卡;88折"_s},
        {"discount 0.8 reads 8", u"&折"_s, all(0, 0, {}, 0.8), u"8折"_s},
        {"discount 0.85 reads 8.5", u"&折"_s, all(0, 0, {}, 0.85), u"8.5折"_s},
        {"discount 0.875 keeps both places", u"&折"_s, all(0, 0, {}, 0.875), u"8.75折"_s},
        {"full price reads 10", u"&折"_s, all(0, 0, {}, 1), u"10折"_s},
        // A card name holding "#" or "$" must not be filled a second time.
        {"inserted text is not scanned again", u"@:$"_s, all(5, 9, u"#1$卡"_s, 1), u"#1$卡:5"_s},
        {"unset values leave their placeholder", u"消费$元，余额#元，@，&折"_s,
         [] {
             SmsPlaceholders v;
             v.amount = 58;
             return v;
         }(),
         u"消费58元，余额#元，@，&折"_s},
    };
    for (const FillCase &c : cases)
        EXPECT_EQ(SmsTemplate::fill(c.text, c.values), c.expected) << c.name;
}

TEST(SmsTemplate, NumbersArePlainDecimals)
{
    const struct
    {
        double value;
        int decimals;
        QString expected;
    } cases[] = {
        {350.5, 2, u"350.5"_s},
        {100, 2, u"100"_s},
        {12.30, 2, u"12.3"_s},
        {0.1 + 0.2, 2, u"0.3"_s},       // binary error never shows
        {1.005, 2, u"1.01"_s},          // rounded as the decimal would be
        {1234567.8, 2, u"1234567.8"_s}, // never an exponent
        {-0.001, 2, u"0"_s},            // no "-0"
        {-25.5, 2, u"-25.5"_s},
        {0.85 * 10, 4, u"8.5"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SmsTemplate::number(c.value, c.decimals), c.expected) << c.value;
}

TEST(SmsTemplate, EventTextsPutTheRightValueInEachPlace)
{
    const QString text = u"尊敬的@，存入$元，享受&折，余额#元"_s;
    const struct
    {
        const char *name;
        std::function<QString()> fill;
        QString expected;
    } cases[] = {
        // Card issue: "#" repeats the deposit; "@" is the card name + "用户".
        {"card issue", [&] { return SmsTemplate::cardIssue(text, u"金卡"_s, 0.8, 1000); },
         u"尊敬的金卡用户，存入1000元，享受8折，余额1000元"_s},
        {"deposit", [&] { return SmsTemplate::deposit(text, u"银卡"_s, 0.85, 500, 1350.5); },
         u"尊敬的银卡用户，存入500元，享受8.5折，余额1350.5元"_s},
        {"stored-value settlement",
         [] { return SmsTemplate::memberSettlement(u"消费$元，余额#元"_s, 88.8, 211.2); },
         u"消费88.8元，余额211.2元"_s},
        {"counted settlement: # is the remaining uses",
         [] { return SmsTemplate::memberSettlement(u"消费$元，剩余#次"_s, 0, 7); },
         u"消费0元，剩余7次"_s},
        {"amount-only cashier fills only $",
         [] { return SmsTemplate::memberSettlement(u"消费$元，余额#元"_s, 60, std::nullopt); },
         u"消费60元，余额#元"_s},
        {"walk-in: only $", [] { return SmsTemplate::walkInSettlement(u"本次消费$元@#&"_s, 35); },
         u"本次消费35元@#&"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.fill(), c.expected) << c.name;
}
