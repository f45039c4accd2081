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

// The same for every DELETE of `table` (or of rows matching `when`).
class FailingDeletes
{
public:
    FailingDeletes(Database &db, const QString &table, const QString &message,
                   const QString &when = {});
    ~FailingDeletes();
    FailingDeletes(const FailingDeletes &) = delete;
    FailingDeletes &operator=(const FailingDeletes &) = delete;

private:
    Database &m_db;
    QString m_table;
    QString m_name;
};

// Makes the commit of every transaction that inserted a row into `table` (or
// updated or deleted one, as `event` says) fail until the object goes, after
// all of its statements went through: on SQLite through a deferred foreign
// key (the message is the engine's), on PostgreSQL through a deferred
// constraint trigger raising `message`. Shows what an operation does when the
// very last step of storing fails. On PostgreSQL `sqlState` may name the
// failure: "40001", a serialization failure, is a database kept busy by
// another desk. (SQLite holds its write lock from BEGIN on: its COMMIT is
// never busy.)
class FailingCommit
{
public:
    FailingCommit(Database &db, const QString &table, const QString &message,
                  const QString &event = QStringLiteral("INSERT"), const QString &sqlState = {});
    ~FailingCommit();
    FailingCommit(const FailingCommit &) = delete;
    FailingCommit &operator=(const FailingCommit &) = delete;

private:
    Database &m_db;
    QString m_table;
    QString m_name;
    QVariant m_foreignKeys; // SQLite: the setting to put back
};

} // namespace velora::test
