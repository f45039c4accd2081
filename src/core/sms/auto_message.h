#pragma once

#include "core/money/money.h"
#include "core/money/rate.h"
#include "core/sms/sms_template.h"

#include <QString>

#include <optional>

namespace velora {

class Database;
class Interaction;
class SmsGateway;
struct AppConfig;

// The three events after which the main program sends a message; the value
// is the digit of their BASE_SET items (STSMS1/SMSTY1 …).
enum class SmsEvent { Settlement = 1, CardIssue = 2, Deposit = 3 };

// Who a settled slip belonged to; chooses the template.
enum class SmsCustomer {
    WalkIn,      // SKSMS
    StoredValue, // SMSC1
    Counted,     // CSMSC1 (card kind "1002")
};

// The automatic message after a settlement, a card issue or a deposit:
// decides whether to send (STSMS<n>, the "发送短信" box, the question
// "是否发送短信" when SMSTY<n> is "0"), fills the template from BASE_SET and
// hands it to the gateway without waiting. Call it after the operation is
// stored: whatever happens here never undoes it, and a failed send is not
// reported.
class AutoMessage
{
public:
    enum class Outcome {
        Sent,     // handed to the gateway
        Off,      // switched off (STSMS, or the box not ticked)
        Declined, // "是否发送短信" answered No
        NoPhone,  // no number to send to
    };

    // The account is read from `config` at every send, so a change made in
    // the account window is used at once.
    AutoMessage(Database &db, Interaction &interaction, SmsGateway &gateway,
                const AppConfig &config);

    // STSMS<n> is "1": a settlement sends at all; the "发送短信" box of card
    // issue and deposit starts ticked.
    bool switchedOn(SmsEvent event) const;

    // After the slip is marked settled. `balanceOrUses` fills "#" (balance
    // after settlement, or remaining uses of a counted card); without it only
    // "$" is filled (the amount-only cashier).
    Outcome afterSettlement(SmsCustomer customer, const QString &phone, Money amountDue,
                            std::optional<BalanceOrUses> balanceOrUses = std::nullopt);
    // After the card is saved, when "发送短信" is ticked. An empty number tells
    // "手机号码为空，未发送短信！" and sends nothing.
    Outcome afterCardIssue(bool ticked, const QString &phone, const QString &cardName,
                           Rate serviceDiscount, Money deposit);
    // After the deposit is saved and shown, when "发送短信" is ticked.
    Outcome afterDeposit(bool ticked, const QString &phone, const QString &cardName,
                         Rate serviceDiscount, Money deposit, Money balanceAfter);

    // The decision shared by the three: `wanted` is STSMS or the ticked box;
    // asks first when SMSTY<n> is "0"; sends `text` to the trimmed number.
    Outcome offer(SmsEvent event, bool wanted, const QString &phone, const QString &text);

    static QString noPhoneText(); // "手机号码为空，未发送短信！"
    static QString askText();     // "是否发送短信"

private:
    QString setting(const QString &item) const;
    static QString item(const char16_t *name, SmsEvent event);

    Database &m_db;
    Interaction &m_interaction;
    SmsGateway &m_gateway;
    const AppConfig &m_config;
};

} // namespace velora
