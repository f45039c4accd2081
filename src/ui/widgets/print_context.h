#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace velora {

// What a printed list says besides its rows: the shop ("单位：" + name) and the
// operator and time of the footer ("制表人：" … "制表日期：" …), plus any lines
// a window adds to the header (a report adds its date range).
struct PrintContext
{
    QString shopName;
    QString userName;
    QDateTime now;
    QStringList extraHeaderLines;
};

} // namespace velora
