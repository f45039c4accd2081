#pragma once

#include "core/accounts/card_holder.h"
#include "core/base/result.h"
#include "core/db/database.h"
#include "core/money/money.h"

#include <QString>

namespace velora {

class ChipCardReader;
class Clock;

// "会员转帐" (TVIPTransferForm): stored value moved from one card to another.
//
// A transfer is one transaction: the paying card's balance goes down and the
// receiving card's up by the same amount (relative moves through the ledger,
// the paying one refused below zero), and the card log gets the 转入 row of
// the receiving card and the 转出 row of the paying one. Both members are
// read again under their locks inside it, so that what the window found a
// moment ago (status, kind, balance) is checked as it stands when the money
// moves, also while another desk works on the same cards.
//
// The chip cards are not touched: with a chip card reader configured a
// transfer is refused, as the next read of either card would otherwise show
// the old balance and, taken for right, undo the transfer.
class MemberTransfer
{
public:
    enum class Side { Paying, Receiving };

    // `reader` may be null (no chip card reader).
    MemberTransfer(Database &db, const Clock &clock, const ChipCardReader *reader = nullptr);

    // The search of either card: "此会员不存在" when no member holds it (or
    // the card is not in use), "会员已挂失，无法转账" for a lost card; the
    // paying card must hold stored value ("只有储值卡能转账"), the receiving
    // card may be any kind but a counted card ("计次卡不能转账").
    Result<CardHolder> find(Side side, const QString &cardNo) const;

    // The checks of "转账" that need no database, in order: a chip card
    // reader, the same card on both sides ("会员卡不能给自己转账"), an amount
    // of zero or less. The window runs them before it asks for the card's
    // password.
    Result<void> checkInput(const QString &payingCardNo, const QString &receivingCardNo,
                            Money amount) const;

    // "转账": checkInput(), then inside the transaction both searches again
    // and an amount above the paying card's balance. Success says "转账成功".
    Result<void> transfer(const QString &payingCardNo, const QString &receivingCardNo, Money amount,
                          const QString &operatorName);

    // Shown when the window opens at a desk with a chip card reader.
    static QString chipReaderText();

private:
    Result<CardHolder> check(Side side, const std::optional<CardHolder> &holder) const;

    Database &m_db;
    const Clock &m_clock;
    const ChipCardReader *m_reader;
};

} // namespace velora
