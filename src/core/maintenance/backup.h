#pragma once

#include "core/base/result.h"

#include <QDateTime>
#include <QString>

namespace velora {

class Database;

// year_month_day_hourminutesecond.Bak, every part without leading zeros:
// 2026-12-11 09:30:05 gives "2026_12_11_9305.Bak".
QString BackupFileName(const QDateTime &now);

// path itself when free, else the same name with "_2", "_3", … before the
// extension, so an earlier backup is never replaced.
QString UniqueBackupPath(const QString &path);

// A consistent copy of the open database taken through the engine, written to
// destination (replacing it only when replace is set). On failure nothing is
// left at destination and the reason is returned.
Result<void> BackupDatabaseTo(Database &db, const QString &destination, bool replace);

// BackupDatabaseTo through a connection of its own to the database file, so
// that it can run on a worker thread while the program's connection stays
// with the windows. The copy holds what was committed when it started: a
// transaction still open on another connection is not in it.
Result<void> BackupDatabaseFileTo(const QString &databaseFile, const QString &destination,
                                  bool replace);

// Where "默认备份" writes: a new file named for now in the folder of the
// BKPATH setting (the shop's Backup folder when the setting is empty).
Result<QString> DefaultBackupPath(Database &db, const QString &fallbackFolder,
                                  const QDateTime &now);

// "默认备份": into DefaultBackupPath. Unlike the timed backup it does not
// create a missing folder. Returns the file written.
Result<QString> DefaultBackup(Database &db, const QString &fallbackFolder, const QDateTime &now);

} // namespace velora
