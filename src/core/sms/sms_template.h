#pragma once

#include <QString>

#include <optional>

namespace velora {

// The values an automatic message puts in place of its placeholders. A value
// left unset leaves its placeholder in the text as typed.
struct SmsPlaceholders
{
    std::optional<double> amount;    // "$": amount spent or deposited
    std::optional<double> balance;   // "#": balance, or remaining uses of a counted card
    std::optional<QString> cardName; // "@": inserted as given
    std::optional<double> discount;  // "&": discount factor, shown × 10 (0.85 reads 8.5)
};

// Fills the templates of the automatic messages (BASE_SET SMSC1, CSMSC1,
// SKSMS, SMSC2, SMSC3).
class SmsTemplate
{
public:
    // Every "$", "#", "@" and "&" replaced by its value in one pass, so a
    // value that itself holds such a character is never replaced again.
    static QString fill(const QString &text, const SmsPlaceholders &values);

    // Settlement to a walk-in customer (SKSMS): "$" = amount due.
    static QString walkInSettlement(const QString &text, double amountDue);
    // Settlement to a card member (SMSC1: "#" = balance after; CSMSC1: "#" =
    // remaining uses). Without a value for "#" only "$" is filled.
    static QString memberSettlement(const QString &text, double amountDue,
                                    std::optional<double> balanceOrUses);
    // Card issue (SMSC2): "$" and "#" = deposit, "@" = card name + "用户",
    // "&" = service discount × 10.
    static QString cardIssue(const QString &text, const QString &cardName, double discount,
                             double deposit);
    // Deposit (SMSC3): "$" = deposit, "#" = balance after it, "@" = card name +
    // "用户", "&" = service discount × 10.
    static QString deposit(const QString &text, const QString &cardName, double discount,
                           double deposit, double balanceAfter);

    // A number in plain decimal form: at most `decimals` places, no trailing
    // zeros, no exponent (350.5 -> "350.5", 100 -> "100", 0.1+0.2 -> "0.3").
    static QString number(double value, int decimals = 2);
};

} // namespace velora
