#pragma once

#include "core/money/money.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace velora {

// One customer of BASE_KH as the member editor and the card windows see it.
// Balances, uses and points are read here but written only by MemberLedger;
// the card password is never read back, only whether there is one.
struct Member
{
    static inline const QString NoCard = QStringLiteral("0");
    static inline const QString CardInUse = QStringLiteral("1");
    static inline const QString CardLost = QStringLiteral("2");

    qint64 id = 0;
    QString BM;
    QString NAME;
    QString SEX;
    QDate BDAY;
    QString TEL;
    QString QQ;
    QString MAIL;
    QString POSTCODE; // shown as the car plate number
    QString IDCARD;
    QString ADDR;
    QString SM;
    QString photo; // relative to the shop folder; see MemberPhoto
    QDateTime MDATE;
    QString OPT_MAN;
    QString MOD_MAN;

    QString CARDNO;
    bool hasCardPassword = false;
    QString HYCARD;
    QString KST;
    Money KYE;
    qint64 KYC = 0;
    qint64 KJF = 0;
    QDateTime KKDATE;
    QString VM;
    Money XFSUM;
    QDateTime LDATE;
};

} // namespace velora
