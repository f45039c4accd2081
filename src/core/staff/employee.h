#pragma once

#include "core/money/money.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace velora {

// One row of BASE_YG as the employee record screen edits it. Coded fields hold
// the dictionary code (category in the comment); an invalid date is stored as
// no date.
struct Employee
{
    qint64 id = 0;
    QString BM; // employee number
    QString NAME;
    QString YSEX; // 1
    QDate YDATE;  // date of birth
    QString YIDCARD;
    QString YTEL;
    QString YMAIL;
    QString YQQ;
    QString KQK; // staff card number; follows BM
    QString YADD;
    QString YJL;
    Money YJBGZ;     // basic wage
    QString YXL;     // 2
    QString YZW;     // 5
    QString YBM;     // 12
    QString YPYTYPE; // 4
    QString YST;     // 6: "1001" employed, "1002" left
    QDate YRDATE;
    QDate YHDQDATE;
    QDate YLDATE;
    QDateTime YMDATE;
};

} // namespace velora
