/*
 * Builds automatic SMS texts by replacing the placeholders $, #, @ and & in one left-to-right
 * scan. Each scenario method fills an SmsPlaceholders with the values it has and passes it to
 * fill(). fill() formats every set value once before the scan, and discounts are formatted by
 * discountText.
 */
#include "core/sms/sms_template.h"

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

// Discounts are stored with up to three decimals; × 10 needs one place more
// than money to show 0.875 as 8.75. In micro-units of the tenfold factor.
constexpr qint64 kDiscountStep = 100;

// Money is shown without trailing zeros, and a count of uses as a plain integer.
QString balanceText(const BalanceOrUses &value)
{
    if (const Money *balance = std::get_if<Money>(&value))
        return balance->toShortest();
    return QString::number(std::get<qint64>(value));
}

QString memberName(const QString &cardName)
{
    return cardName + u"用户"_s;
}

} // namespace

// Example: "消费$元，余额#元" with amount 350.5 and no balance gives "消费350.5元，余额#元".
QString SmsTemplate::fill(const QString &text, const SmsPlaceholders &values)
{
    const std::optional<QString> amount =
        values.amount ? std::optional(values.amount->toShortest()) : std::nullopt;
    const std::optional<QString> balance =
        values.balance ? std::optional(balanceText(*values.balance)) : std::nullopt;
    const std::optional<QString> discount =
        values.discount ? std::optional(discountText(*values.discount)) : std::nullopt;

    QString out;
    out.reserve(text.size() + 16);
    for (const QChar c : text) {
        const std::optional<QString> *value = nullptr;
        if (c == u'$')
            value = &amount;
        else if (c == u'#')
            value = &balance;
        else if (c == u'@')
            value = &values.cardName;
        else if (c == u'&')
            value = &discount;
        if (value && value->has_value())
            out += **value;
        else
            out += c;
    }
    return out;
}

QString SmsTemplate::walkInSettlement(const QString &text, Money amountDue)
{
    SmsPlaceholders v;
    v.amount = amountDue;
    return fill(text, v);
}

QString SmsTemplate::memberSettlement(const QString &text, Money amountDue,
                                      std::optional<BalanceOrUses> balanceOrUses)
{
    SmsPlaceholders v;
    v.amount = amountDue;
    v.balance = balanceOrUses;
    return fill(text, v);
}

QString SmsTemplate::cardIssue(const QString &text, const QString &cardName, Rate discount,
                               Money deposit)
{
    SmsPlaceholders v;
    v.amount = deposit;
    v.balance = deposit;
    v.cardName = memberName(cardName);
    v.discount = discount;
    return fill(text, v);
}

QString SmsTemplate::deposit(const QString &text, const QString &cardName, Rate discount,
                             Money deposit, Money balanceAfter)
{
    SmsPlaceholders v;
    v.amount = deposit;
    v.balance = balanceAfter;
    v.cardName = memberName(cardName);
    v.discount = discount;
    return fill(text, v);
}

QString SmsTemplate::discountText(Rate factor)
{
    // Rounds half away from zero to steps of 100 micro-units of the tenfold factor. Example:
    // 0.123456 gives tenfold 1234560, which is 12345 steps with rest 60; since 2 × 60 ≥ 100 one
    // step is added, and 12346 steps read "1.2346".
    const qint64 tenfold = factor.micros() * 10;
    qint64 steps = tenfold / kDiscountStep;
    const qint64 rest = tenfold % kDiscountStep;
    if (2 * (rest < 0 ? -rest : rest) >= kDiscountStep)
        steps += tenfold < 0 ? -1 : 1;
    return Rate::fromMicros(steps * kDiscountStep).toString();
}

} // namespace velora
