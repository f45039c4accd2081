#include "backup.h"

#include "core/db/database.h"
#include "core/settings/shop_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace velora {

QString BackupFileName(const QDateTime &now)
{
    const QDate d = now.date();
    const QTime t = now.time();
    return QStringLiteral("%1_%2_%3_%4%5%6.Bak")
        .arg(d.year())
        .arg(d.month())
        .arg(d.day())
        .arg(t.hour())
        .arg(t.minute())
        .arg(t.second());
}

QString UniqueBackupPath(const QString &path)
{
    if (!QFileInfo::exists(path))
        return path;
    const QFileInfo fi(path);
    const QString base = fi.completeBaseName();
    const QString suffix = fi.suffix().isEmpty() ? QString() : u'.' + fi.suffix();
    for (int n = 2;; ++n) {
        const QString candidate =
            fi.dir().filePath(QStringLiteral("%1_%2%3").arg(base).arg(n).arg(suffix));
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

Result<void> BackupDatabaseTo(Database &db, const QString &destination, bool replace)
{
    const QFileInfo target(destination);
    if (!target.dir().exists())
        return Result<void>::refuse(QStringLiteral("数据备份失败：备份文件夹“%1”不存在")
                                        .arg(QDir::toNativeSeparators(target.absolutePath())));
    if (target.exists() && !replace)
        return Result<void>::refuse(QStringLiteral("数据备份失败：文件“%1”已经存在")
                                        .arg(QDir::toNativeSeparators(destination)));
    // The engine writes a consistent snapshot to a fresh file next to the
    // target; only a complete copy takes the target's name.
    const QString temp = UniqueBackupPath(destination + QStringLiteral(".part"));
    try {
        db.exec(QStringLiteral("VACUUM INTO ?"), {temp});
    } catch (const DbError &e) {
        QFile::remove(temp);
        return Result<void>::refuse(QStringLiteral("数据备份失败：%1").arg(e.message()));
    }
    if (target.exists() && !QFile::remove(destination)) {
        QFile::remove(temp);
        return Result<void>::refuse(QStringLiteral("数据备份失败：无法替换文件“%1”")
                                        .arg(QDir::toNativeSeparators(destination)));
    }
    if (!QFile::rename(temp, destination)) {
        QFile::remove(temp);
        return Result<void>::refuse(QStringLiteral("数据备份失败：无法写入文件“%1”")
                                        .arg(QDir::toNativeSeparators(destination)));
    }
    return Result<void>::success(QStringLiteral("数据备份成功"));
}

Result<void> BackupDatabaseFileTo(const QString &databaseFile, const QString &destination,
                                  bool replace)
{
    // Opening a missing file would create an empty database and back that up.
    if (!QFileInfo::exists(databaseFile))
        return Result<void>::refuse(QStringLiteral("数据备份失败：数据库文件“%1”不存在")
                                        .arg(QDir::toNativeSeparators(databaseFile)));
    Database own;
    QString error;
    if (!own.open(databaseFile, &error))
        return Result<void>::refuse(QStringLiteral("数据备份失败：%1").arg(error));
    return BackupDatabaseTo(own, destination, replace);
}

Result<QString> DefaultBackupPath(Database &db, const QString &fallbackFolder, const QDateTime &now)
{
    QString folder;
    try {
        folder = GetSetting(db, QStringLiteral("BKPATH")).trimmed();
    } catch (const DbError &e) {
        return Result<QString>::refuse(QStringLiteral("数据备份失败：%1").arg(e.message()));
    }
    if (folder.isEmpty())
        folder = fallbackFolder;
    return Result<QString>::success(UniqueBackupPath(QDir(folder).filePath(BackupFileName(now))));
}

Result<QString> DefaultBackup(Database &db, const QString &fallbackFolder, const QDateTime &now)
{
    const Result<QString> path = DefaultBackupPath(db, fallbackFolder, now);
    if (!path)
        return path;
    const Result<void> st = BackupDatabaseTo(db, *path, false);
    if (!st.ok())
        return Result<QString>::refuse(st.message);
    return path;
}

} // namespace velora
