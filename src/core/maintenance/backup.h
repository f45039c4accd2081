#pragma once

#include "core/base/result.h"

#include <QDateTime>
#include <QString>

namespace velora {

class Database;
struct DatabaseLocation;

// year_month_day_hourminutesecond.Bak, every part without leading zeros:
// 2026-12-11 09:30:05 gives "2026_12_11_9305.Bak".
QString BackupFileName(const QDateTime &now);

// path itself when free, else the same name with "_2", "_3", … before the
// extension, so an earlier backup is never replaced.
QString UniqueBackupPath(const QString &path);

// The client program that dumps a shop on a server: pg_dump of the Debian
// package postgresql-client. A name is looked up on PATH, a path taken as it
// is (tests point it at a missing program or at a stand-in).
struct ServerDumpTool
{
    QString program = QStringLiteral("pg_dump");
};

// "数据备份失败：没有安装PostgreSQL客户端工具(pg_dump)…": what a server shop's
// backup says when the client program is not there.
QString MissingDumpToolMessage();

// A consistent copy of the open database written to destination (replacing
// it only when replace is set): of a file through the engine (VACUUM INTO),
// of a server database as a pg_dump archive in its custom format, taken
// through a connection of its own. Either is written beside destination and
// renamed into place when complete, readable by the shop's account only; on
// failure nothing is left at destination and the reason is returned.
Result<void> BackupDatabaseTo(Database &db, const QString &destination, bool replace,
                              const ServerDumpTool &tool = {});

// BackupDatabaseTo through a connection of its own to the database at
// location, so that it can run on a worker thread while the program's
// connection stays with the windows. The copy holds what was committed when
// it started: a transaction still open on another connection is not in it.
Result<void> BackupDatabaseAt(const DatabaseLocation &location, const QString &destination,
                              bool replace, const ServerDumpTool &tool = {});
// BackupDatabaseAt for a database file.
Result<void> BackupDatabaseFileTo(const QString &databaseFile, const QString &destination,
                                  bool replace);

// Where "默认备份" writes: a new file named for now in the folder of the
// BKPATH setting (the shop's Backup folder when the setting is empty).
Result<QString> DefaultBackupPath(Database &db, const QString &fallbackFolder,
                                  const QDateTime &now);

// "默认备份": into DefaultBackupPath. Unlike the timed backup it does not
// create a missing folder. Returns the file written.
Result<QString> DefaultBackup(Database &db, const QString &fallbackFolder, const QDateTime &now,
                              const ServerDumpTool &tool = {});

// Restore and initialisation replace the shop's database file as a whole. A
// shop on a server has no such file and they are not there for it yet: they
// call this first and stop with its message ("数据恢复功能暂不支持服务器数据库…")
// before touching anything.
Result<void> RequireDatabaseFile(const DatabaseLocation &location, const QString &operation);

} // namespace velora
