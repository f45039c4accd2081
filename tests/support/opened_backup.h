#pragma once

#include "core/db/database.h"

#include <QString>

namespace velora::test {

// What a backup file holds, opened for reading: the SQLite copy itself, or,
// when the shops of this run live on the test cluster, the pg_dump archive
// restored with pg_restore into a new database there (dropped with this).
class OpenedBackup
{
public:
    explicit OpenedBackup(const QString &backupFile);
    ~OpenedBackup();
    OpenedBackup(const OpenedBackup &) = delete;
    OpenedBackup &operator=(const OpenedBackup &) = delete;

    // "ok" when the copy is sound: SQLite's integrity check, or a restore
    // that stopped at no error; else what went wrong.
    const QString &check() const { return m_check; }
    bool isOpen() const { return m_db.isOpen(); }
    Database &db() { return m_db; }

private:
    Database m_db;
    QString m_check;
    QString m_serverName;
};

} // namespace velora::test
