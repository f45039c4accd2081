#pragma once

#include "core/money/money.h"
#include "core/money/rate.h"

#include <QString>

#include <optional>
#include <variant>

namespace velora {

// What "#" shows after a settlement: the balance left on a stored-value card,
// or the uses left on a counted card.
using BalanceOrUses = std::variant<Money, qint64>;

// The values an automatic message puts in place of its placeholders. A value
// left unset leaves its placeholder in the text as typed.
struct SmsPlaceholders
{
    std::optional<Money> amount;          // "$": amount spent or deposited
    std::optional<BalanceOrUses> balance; // "#": balance, or remaining uses of a counted card
    std::optional<QString> cardName;      // "@": inserted as given
    std::optional<Rate> discount;         // "&": discount factor, shown × 10 (0.85 reads 8.5)
};

// Fills the templates of the automatic messages (BASE_SET SMSC1, CSMSC1,
// SKSMS, SMSC2, SMSC3). Amounts read as plain decimals without trailing
// zeros: 350.5 -> "350.5", 100 -> "100".
class SmsTemplate
{
public:
    // Every "$", "#", "@" and "&" replaced by its value in one pass, so a
    // value that itself holds such a character is never replaced again.
    static QString fill(const QString &text, const SmsPlaceholders &values);

    // Settlement to a walk-in customer (SKSMS): "$" = amount due.
    static QString walkInSettlement(const QString &text, Money amountDue);
    // Settlement to a card member (SMSC1: "#" = balance after; CSMSC1: "#" =
    // remaining uses). Without a value for "#" only "$" is filled.
    static QString memberSettlement(const QString &text, Money amountDue,
                                    std::optional<BalanceOrUses> balanceOrUses);
    // Card issue (SMSC2): "$" and "#" = deposit, "@" = card name + "用户",
    // "&" = service discount × 10.
    static QString cardIssue(const QString &text, const QString &cardName, Rate discount,
                             Money deposit);
    // Deposit (SMSC3): "$" = deposit, "#" = balance after it, "@" = card name +
    // "用户", "&" = service discount × 10.
    static QString deposit(const QString &text, const QString &cardName, Rate discount,
                           Money deposit, Money balanceAfter);

    // "&": the factor × 10 with at most four places, no trailing zeros
    // (0.85 -> "8.5", 0.875 -> "8.75", 1 -> "10").
    static QString discountText(Rate factor);
};

} // namespace velora
