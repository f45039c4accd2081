#pragma once

#include "core/db/database.h"

#include <QString>

namespace velora::test {

// Makes every UPDATE of `table` (or only those of rows matching `when`, a
// condition on OLD.<column>) fail with `message` until the object goes, on
// SQLite and on PostgreSQL alike, to show that an operation writing several
// tables leaves nothing behind when one of its statements fails.
class FailingUpdates
{
public:
    FailingUpdates(Database &db, const QString &table, const QString &message,
                   const QString &when = {});
    ~FailingUpdates();
    FailingUpdates(const FailingUpdates &) = delete;
    FailingUpdates &operator=(const FailingUpdates &) = delete;

private:
    Database &m_db;
    QString m_table;
    QString m_name;
};

} // namespace velora::test
