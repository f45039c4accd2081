#pragma once

#include <QDateTime>
#include <QString>

namespace velora {

// One supplier (BASE_CJ) as its editor shows it.
struct Supplier
{
    qint64 id = 0; // 0: a new supplier
    QString code;
    QString name;
    QString tel;
    QString contact;
    QString email;
    QString fax;
    QString postcode;
    QString address;
    QString bankAccount;
    QString remark;
    QDateTime created; // MDATE, set when the supplier is added
};

} // namespace velora
