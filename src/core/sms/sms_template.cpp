#include "core/sms/sms_template.h"

#include "core/money/rounding.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

// Discounts are stored with up to three decimals; × 10 needs one place more
// than money to show 0.875 as 8.75.
constexpr int kDiscountDecimals = 4;

QString memberName(const QString &cardName)
{
    return cardName + u"用户"_s;
}

} // namespace

QString SmsTemplate::fill(const QString &text, const SmsPlaceholders &values)
{
    const std::optional<QString> amount =
        values.amount ? std::optional(number(*values.amount)) : std::nullopt;
    const std::optional<QString> balance =
        values.balance ? std::optional(number(*values.balance)) : std::nullopt;
    const std::optional<QString> discount =
        values.discount ? std::optional(number(*values.discount * 10, kDiscountDecimals))
                        : std::nullopt;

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

QString SmsTemplate::walkInSettlement(const QString &text, double amountDue)
{
    SmsPlaceholders v;
    v.amount = amountDue;
    return fill(text, v);
}

QString SmsTemplate::memberSettlement(const QString &text, double amountDue,
                                      std::optional<double> balanceOrUses)
{
    SmsPlaceholders v;
    v.amount = amountDue;
    v.balance = balanceOrUses;
    return fill(text, v);
}

QString SmsTemplate::cardIssue(const QString &text, const QString &cardName, double discount,
                               double deposit)
{
    SmsPlaceholders v;
    v.amount = deposit;
    v.balance = deposit;
    v.cardName = memberName(cardName);
    v.discount = discount;
    return fill(text, v);
}

QString SmsTemplate::deposit(const QString &text, const QString &cardName, double discount,
                             double deposit, double balanceAfter)
{
    SmsPlaceholders v;
    v.amount = deposit;
    v.balance = balanceAfter;
    v.cardName = memberName(cardName);
    v.discount = discount;
    return fill(text, v);
}

QString SmsTemplate::number(double value, int decimals)
{
    if (!std::isfinite(value))
        return u"0"_s;
    // Rounded as the decimal would be first: 1.005 reads 1.01, 0.1 + 0.2 reads 0.3.
    QString s = QString::number(RoundMoney(value, decimals), 'f', decimals);
    if (s.contains(u'.')) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    if (s == u"-0")
        s = u"0"_s;
    return s;
}

} // namespace velora
