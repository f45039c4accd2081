#pragma once

#include <QString>

namespace velora {

// The editable part of a BASE_CARD row, as the card type window shows it.
struct CardType
{
    QString BM;
    QString NAME;
    QString LB = QStringLiteral("1001"); // dictionary category 17
    int VM = 0;                          // validity in months, 0 = no expiry
    int MZ = 0;                          // face value in yuan
    int ZSJF = 0;                        // points given at issue
    double FWZK = 1;                     // service discount factor
    double CPZK = 1;                     // product discount factor
    double FWJF = 0;                     // service points rate, percent
    double CPJF = 0;                     // product points rate, percent
    double CKJF = 999999;                // yuan deposited per point
    bool KCST = true;                    // offered when a card is issued
};

// One counted item of a card type (BASE_CARD_JC) with its service's name.
struct CountedItem
{
    qint64 id = 0;
    QString JCXM;   // service code
    QString JCXM_C; // service name
    int YC = 0;     // uses a new card receives
    double JG = 0;  // price of one use
};

} // namespace velora
