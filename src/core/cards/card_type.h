#pragma once

#include "core/money/money.h"
#include "core/money/rate.h"

#include <QString>

namespace velora {

// The editable part of a BASE_CARD row, as the card type window shows it.
struct CardType
{
    QString BM;
    QString NAME;
    QString LB = QStringLiteral("1001"); // dictionary category 17
    int VM = 0;                          // validity in months, 0 = no expiry
    Money MZ;                            // face value
    int ZSJF = 0;                        // points given at issue
    Rate FWZK = Rate::one();             // service discount factor
    Rate CPZK = Rate::one();             // product discount factor
    Rate FWJF;                           // service points rate, percent
    Rate CPJF;                           // product points rate, percent
    // Yuan deposited per point; 999999 (CardTypeService::NoDepositPoints)
    // means deposits earn no points.
    Money CKJF = Money::fromYuan(999999);
    bool KCST = true; // offered when a card is issued
};

// One counted item of a card type (BASE_CARD_JC) with its service's name.
struct CountedItem
{
    qint64 id = 0;
    QString JCXM;   // service code
    QString JCXM_C; // service name
    int YC = 0;     // uses a new card receives
    Money JG;       // price of one use
};

} // namespace velora
