/*
 * GoogleTest PrintTo overloads for QString (quoted), QVariant, and QDate (ISO, or a marker when
 * invalid).
 */
#pragma once

// Lets GoogleTest print Qt strings in failure messages.
#include <QDate>
#include <QString>
#include <QVariant>

#include <ostream>

// Declared in Qt's namespace so argument-dependent lookup finds them.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QVariant &v, std::ostream *os)
{
    *os << v.toString().toStdString();
}
inline void PrintTo(const QDate &d, std::ostream *os)
{
    *os << (d.isValid() ? d.toString(Qt::ISODate).toStdString() : std::string("(no date)"));
}
QT_END_NAMESPACE
