#pragma once

#include "core/money/money.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>

namespace velora {

// The two kinds of treatment kept per customer, each in its own table of the
// same shape: perms (KH_TF_ZL) and hair dyes (KH_RF_ZL).
enum class TreatmentKind { Perm, Dye };

// One treatment row. The columns both tables have are fields; the columns of
// one kind only (hair volume and perm lotion, or natural colour and mixing
// ratios) are in `details` by column name.
struct TreatmentRecord
{
    qint64 id = 0;
    QString KH_TYPE; // customer type, dictionary category 19
    QString KH_NAME;
    QString KH_SEX;
    QString KH_TEL;
    QString QQ;
    QString KH_CARDNO;
    QString KH_SM;
    QDateTime TF_DATE; // treatment time, set on every save
    QDate YY_DATE;     // next appointment
    QString SJ_MAN;    // designer, assistant, other: employee codes
    QString ZL_MAN;
    QString QT_MAN;
    QString YQQT;
    qint64 DXTM = 0; // three timings in minutes
    qint64 DXTM1 = 0;
    qint64 DXTM2 = 0;
    QString KH_MYD; // satisfaction, dictionary category 34
    QString JTJG;
    Money JG;
    QHash<QString, QString> details;
};

} // namespace velora
