/*
 * Decides whether to send the automatic SMS after a settlement, card issue or deposit, builds its
 * text and hands it to the gateway. Each after* method checks its own gate and fills its template
 * from BASE_SET items read through setting(). It then calls offer, which may ask the user, checks
 * the number and sends. The object holds only references to the database, the user dialogs, the
 * gateway and the config, so each call reads the current settings and account.
 */
#include "core/sms/auto_message.h"

#include "core/base/interaction.h"
#include "core/base/text_helpers.h"
#include "core/db/database.h"
#include "core/settings/app_config.h"
#include "core/settings/shop_settings.h"
#include "core/sms/sms_gateway.h"
#include "core/sms/sms_template.h"

#include <QLoggingCategory>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {
Q_LOGGING_CATEGORY(lcAutoSms, "velora.sms")
} // namespace

AutoMessage::AutoMessage(Database &db, Interaction &interaction, SmsGateway &gateway,
                         const AppConfig &config)
    : m_db(db), m_interaction(interaction), m_gateway(gateway), m_config(config)
{
}

QString AutoMessage::noPhoneText()
{
    return u"手机号码为空，未发送短信！"_s;
}

QString AutoMessage::askText()
{
    return u"是否发送短信"_s;
}

// Builds a BASE_SET item name from a prefix and the event's digit. For example, item(u"SMSTY",
// SmsEvent::Deposit) gives "SMSTY3".
QString AutoMessage::item(const char16_t *name, SmsEvent event)
{
    return QString::fromUtf16(name) + QString::number(int(event));
}

QString AutoMessage::setting(const QString &name) const
{
    // Runs after the operation is stored: a database failure here must not
    // turn a done card issue or settlement into a reported failure, so it
    // reads as an empty setting (no message).
    try {
        return GetSetting(m_db, name);
    } catch (const DbError &e) {
        qCWarning(lcAutoSms) << "setting" << name << "unreadable:" << e.message();
        return {};
    }
}

bool AutoMessage::switchedOn(SmsEvent event) const
{
    return IsOne(setting(item(u"STSMS", event)));
}

AutoMessage::Outcome AutoMessage::afterSettlement(SmsCustomer customer, const QString &phone,
                                                  Money amountDue,
                                                  std::optional<BalanceOrUses> balanceOrUses)
{
    if (!switchedOn(SmsEvent::Settlement))
        return Outcome::Off;
    QString text;
    // Each customer kind reads its own template item. When the database cannot be read, setting()
    // returns empty and that empty string is what goes to SmsTemplate.
    switch (customer) {
    case SmsCustomer::WalkIn:
        text = SmsTemplate::walkInSettlement(setting(u"SKSMS"_s), amountDue);
        break;
    case SmsCustomer::StoredValue:
        text = SmsTemplate::memberSettlement(setting(u"SMSC1"_s), amountDue, balanceOrUses);
        break;
    case SmsCustomer::Counted:
        text = SmsTemplate::memberSettlement(setting(u"CSMSC1"_s), amountDue, balanceOrUses);
        break;
    }
    // `wanted` is true here because STSMS was already checked above. The card issue and deposit
    // pass true for the same reason, after testing their ticked box.
    return offer(SmsEvent::Settlement, true, phone, text);
}

AutoMessage::Outcome AutoMessage::afterCardIssue(bool ticked, const QString &phone,
                                                 const QString &cardName, Rate serviceDiscount,
                                                 Money deposit)
{
    if (!ticked)
        return Outcome::Off;
    // Only the card issue checks the number before anything else.
    if (phone.trimmed().isEmpty()) {
        m_interaction.inform(noPhoneText());
        return Outcome::NoPhone;
    }
    const QString text =
        SmsTemplate::cardIssue(setting(u"SMSC2"_s), cardName, serviceDiscount, deposit);
    return offer(SmsEvent::CardIssue, true, phone, text);
}

AutoMessage::Outcome AutoMessage::afterDeposit(bool ticked, const QString &phone,
                                               const QString &cardName, Rate serviceDiscount,
                                               Money deposit, Money balanceAfter)
{
    // Unlike the card issue, an empty number is caught only inside offer, after any question has
    // been asked, and it returns NoPhone without telling the user.
    if (!ticked)
        return Outcome::Off;
    const QString text =
        SmsTemplate::deposit(setting(u"SMSC3"_s), cardName, serviceDiscount, deposit, balanceAfter);
    return offer(SmsEvent::Deposit, true, phone, text);
}

AutoMessage::Outcome AutoMessage::offer(SmsEvent event, bool wanted, const QString &phone,
                                        const QString &text)
{
    if (!wanted)
        return Outcome::Off;
    // Only the exact text "0" triggers the question. An absent or unreadable SMSTY item sends
    // without asking. The seed of a new shop writes SMSTY1..3 as "0", so a new shop asks.
    if (setting(item(u"SMSTY", event)) == u"0" && !m_interaction.ask(askText()))
        return Outcome::Declined;
    const QString mobile = phone.trimmed();
    // Nothing could be delivered; the gateway is not bothered with it.
    if (mobile.isEmpty())
        return Outcome::NoPhone;
    // The gateway's answer is not looked at, so Sent means the message was handed over, not that
    // it was delivered. The account fields are read from m_config at each call.
    m_gateway.SmsSendMsg(m_config.smsEcode, m_config.smsUser, m_config.smsPwd, mobile, text);
    return Outcome::Sent;
}

} // namespace velora
