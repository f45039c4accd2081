#pragma once

#include "core/money/money.h"

#include <QString>

#include <array>

namespace velora {

// Operation codes of KHCARD_LOG.KST. 5 is never written.
enum class CardOperation : int {
    Issue = 1,       // 开卡
    Replace = 2,     // 补卡: CARDNO the new number, counterpart the old one
    Cancel = 3,      // 销卡: written before the member row goes; KYE is the refund
    Deposit = 4,     // 存款
    ReportLoss = 6,  // 挂失
    Activate = 7,    // 激活
    TransferIn = 8,  // 转入: also writes the 转出 row of the counterpart card
    TransferOut = 9, // 转出: only ever written together with TransferIn
    ChangeType = 10, // 变更
    Renew = 11,      // 续期
    // 校正: the database took the balance and points read from the member's
    // chip card. KCK is what the balance moved by (either sign); the row's
    // KYE and KJF are the values taken.
    Correction = 12,
};

// One card operation as the windows hand it to the log. The member's name,
// code, card type, opening date and balances are not part of it: the row
// takes them from the member as it stands when the row is written, so the
// caller's order of "move, then log" decides what the row shows.
struct CardLogEntry
{
    CardOperation operation = CardOperation::Deposit;
    QString cardNo;
    // DF_CARDNO: the other card of a transfer or replacement; empty is "0".
    QString counterpartCardNo;
    Money credited; // KCK: put on the card, or moved by a transfer
    Money received; // SCK: taken from the customer
    Money debt;     // KQKM
    // HYCARD of a type change; the member's current type goes to CHYCARD.
    QString newCardType;
    // A renewal's months, kept in TC4 as the reports expect.
    int renewalMonths = 0;
    // Sellers (their staff card numbers) and their commission; codes 8 to 11
    // take both from the member's own columns instead.
    std::array<QString, 4> sellers;
    std::array<Money, 4> commissions;
    QString operatorName; // OPT_MAN and MOD_MAN
};

// What the history correction may change in a card log row: the amount
// received and owed, the sellers and their commissions. The rest of the row
// (code, card, amounts put on the card, balances as they stood) is history.
struct CardLogCorrection
{
    qint64 id = 0;                    // KHCARD_LOG.ID
    Money received;                   // SCK
    Money debt;                       // KQKM, whole yuan
    std::array<QString, 4> sellers;   // employee codes (BM); empty: none
    std::array<Money, 4> commissions; // TC1..TC4
};

} // namespace velora
