/*
 * Checks SmsTemplate's placeholder filling: fill puts the amount in place of each $, the balance
 * for each #, the card name for each @ and the discount for each &. The event helpers choose which
 * of those values go into which place. The table-driven tests run each case through fill or a
 * helper and compare the whole resulting string, naming the case in the failure output. Values are
 * built from decimal text by the money, rate and all helpers, so each expected string can be read
 * straight off the inputs.
 */
#include "core/sms/sms_template.h"
#include "support/money_printers.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <functional>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

// Dereferences the parse result directly, so callers pass only text that parses as an amount.
Money money(const QString &text)
{
    return *Money::parse(text);
}

// Same as money, for discount factors such as 0.85.
Rate rate(const QString &text)
{
    return *Rate::parse(text);
}

// Sets all four values at once; the unset-values case below builds its own SmsPlaceholders,
// because a value not set leaves its placeholder in the text.
SmsPlaceholders all(const QString &amount, const QString &balance, const QString &card,
                    const QString &discount)
{
    SmsPlaceholders v;
    v.amount = money(amount);
    v.balance = money(balance);
    v.cardName = card;
    v.discount = rate(discount);
    return v;
}

// One row of the fill table; the name is streamed into the failure message so a failing row can be
// found.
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
    // Worked example from the every-occurrence row: amount 100, balance 12.3, card 银卡 and discount
    // 0.8 turn each $ into 100, each # into 12.3, each @ into 银卡 and each & into 8, so && reads
    // 88.
    const FillCase cases[] = {
        {"no placeholders: sent unchanged", u"欢迎光临，祝您生活愉快！"_s,
         all(u"350.5"_s, u"20"_s, u"金卡"_s, u"0.8"_s), u"欢迎光临，祝您生活愉快！"_s},
        {"empty template", QString(), all(u"1"_s, u"2"_s, u"x"_s, u"0.9"_s), QString()},
        {"every occurrence", u"$元;$元;余额#,#;@@;&&折"_s,
         all(u"100"_s, u"12.3"_s, u"银卡"_s, u"0.8"_s),
         u"100元;100元;余额12.3,12.3;银卡银卡;88折"_s},
        {"discount 0.8 reads 8", u"&折"_s, all(u"0"_s, u"0"_s, {}, u"0.8"_s), u"8折"_s},
        {"discount 0.85 reads 8.5", u"&折"_s, all(u"0"_s, u"0"_s, {}, u"0.85"_s), u"8.5折"_s},
        {"discount 0.875 keeps both places", u"&折"_s, all(u"0"_s, u"0"_s, {}, u"0.875"_s),
         u"8.75折"_s},
        {"full price reads 10", u"&折"_s, all(u"0"_s, u"0"_s, {}, u"1"_s), u"10折"_s},
        // A card name holding "#" or "$" must not be filled a second time.
        {"inserted text is not scanned again", u"@:$"_s, all(u"5"_s, u"9"_s, u"#1$卡"_s, u"1"_s),
         u"#1$卡:5"_s},
        {"unset values leave their placeholder", u"消费$元，余额#元，@，&折"_s,
         [] {
             // Only amount is given, and the expected text keeps #, @ and & as written: a value
             // that is not set is neither filled with zero nor with empty text.
             SmsPlaceholders v;
             v.amount = money(u"58"_s);
             return v;
         }(),
         u"消费58元，余额#元，@，&折"_s},
    };
    // EXPECT_EQ records a failure and goes on, so every row is checked even after one fails.
    for (const FillCase &c : cases)
        EXPECT_EQ(SmsTemplate::fill(c.text, c.values), c.expected) << c.name;
}

// Amounts as stored (REAL yuan) come out as the decimal that was meant.
TEST(SmsTemplate, NumbersArePlainDecimals)
{
    const struct
    {
        // The REAL value as read from the database; Money::fromDb must turn it into the intended
        // decimal, e.g. 0.29 * 100 is 28.999999999999996 and fills as 29.
        double stored;
        QString expected;
    } amounts[] = {
        {350.5, u"350.5"_s},
        {100, u"100"_s},
        {12.30, u"12.3"_s},
        {0.1 + 0.2, u"0.3"_s},       // binary error never shows
        {1.005, u"1.01"_s},          // rounded as the decimal would be
        {0.29 * 100, u"29"_s},       // 28.999999999999996 stored
        {1234567.8, u"1234567.8"_s}, // never an exponent
        {-0.001, u"0"_s},            // no "-0"
        {-25.5, u"-25.5"_s},
    };
    // A bare $ template makes the filled text exactly the formatted amount.
    for (const auto &c : amounts) {
        SmsPlaceholders v;
        v.amount = Money::fromDb(c.stored);
        EXPECT_EQ(SmsTemplate::fill(u"$"_s, v), c.expected) << c.stored;
    }

    const struct
    {
        // discountText gives the factor times ten without trailing zeros: 0.875 gives 8.75, 1
        // gives 10, 0.8 gives 8.
        QString factor;
        QString expected;
    } discounts[] = {
        {u"0.85"_s, u"8.5"_s},
        {u"0.875"_s, u"8.75"_s},
        {u"1"_s, u"10"_s},
        {u"0.8"_s, u"8"_s},
        {u"0.66667"_s, u"6.6667"_s}, // four places at most
        {u"0.333333"_s, u"3.3333"_s},
        {u"0"_s, u"0"_s},
    };
    for (const auto &c : discounts)
        EXPECT_EQ(SmsTemplate::discountText(rate(c.factor)), c.expected) << c.factor.toStdString();
    // Rounded half away from zero at the fourth place: 0.666665 x 10 = 6.66665.
    EXPECT_EQ(SmsTemplate::discountText(Rate::fromMicros(666'665)), u"6.6667"_s);
}

// The same template text is reused by every case, so the cases differ only in the helper and in
// which placeholders it fills.
TEST(SmsTemplate, EventTextsPutTheRightValueInEachPlace)
{
    const QString text = u"尊敬的@，存入$元，享受&折，余额#元"_s;
    const struct
    {
        const char *name;
        // Wrapped in a function so helpers with different argument lists can be called from one
        // loop.
        std::function<QString()> fill;
        QString expected;
    } cases[] = {
        // Card issue: "#" repeats the deposit; "@" is the card name + "用户".
        {"card issue",
         [&] { return SmsTemplate::cardIssue(text, u"金卡"_s, rate(u"0.8"_s), money(u"1000"_s)); },
         u"尊敬的金卡用户，存入1000元，享受8折，余额1000元"_s},
        {"deposit",
         [&] {
             // Deposit fills $ with the deposit (500) and # with the separate balance (1350.5),
             // unlike card issue, where both come from the one amount.
             return SmsTemplate::deposit(text, u"银卡"_s, rate(u"0.85"_s), money(u"500"_s),
                                         money(u"1350.5"_s));
         },
         u"尊敬的银卡用户，存入500元，享受8.5折，余额1350.5元"_s},
        {"stored-value settlement",
         [] {
             // The third argument is either a Money balance or a use count as qint64; either one
             // fills #.
             return SmsTemplate::memberSettlement(u"消费$元，余额#元"_s, money(u"88.8"_s),
                                                  money(u"211.2"_s));
         },
         u"消费88.8元，余额211.2元"_s},
        {"counted settlement: # is the remaining uses",
         [] { return SmsTemplate::memberSettlement(u"消费$元，剩余#次"_s, Money(), qint64(7)); },
         u"消费0元，剩余7次"_s},
        {"amount-only cashier fills only $",
         [] {
             // With std::nullopt no balance is known, so # stays in the text while $ is still
             // filled.
             return SmsTemplate::memberSettlement(u"消费$元，余额#元"_s, money(u"60"_s),
                                                  std::nullopt);
         },
         u"消费60元，余额#元"_s},
        {"walk-in: only $",
         [] { return SmsTemplate::walkInSettlement(u"本次消费$元@#&"_s, money(u"35"_s)); },
         u"本次消费35元@#&"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.fill(), c.expected) << c.name;
}
