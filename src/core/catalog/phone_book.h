#pragma once

#include "core/base/result.h"

#include <QString>
#include <QVector>

namespace velora {

class Database;

// One line of the phone book (BASE_TEL).
struct PhoneEntry
{
    qint64 id = 0; // 0: not stored yet
    QString name;  // NAME
    QString tel;   // TEL
};

// The shop's list of frequently used telephone numbers, shown in the main
// window's right panel and edited in "常用电话号码设定".
class PhoneBook
{
public:
    explicit PhoneBook(Database &db) : m_db(db) {}

    // In the order they were entered.
    QVector<PhoneEntry> entries() const;
    // Appends an entry with id 0, updates the others; the stored entry's id.
    Result<qint64> save(const PhoneEntry &entry);
    Result<void> remove(qint64 id);

private:
    Database &m_db;
};

} // namespace velora
