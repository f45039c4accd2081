#include "backup.h"

#include "core/db/database.h"
#include "core/settings/shop_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>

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

namespace {

// Temporary copies being written by this process (the window's worker thread
// and the timed backup may share a folder); the clean-up leaves them alone.
QMutex g_activeMutex;
QSet<QString> g_active;

QString journalOf(const QString &temp)
{
    return temp + QStringLiteral("-journal");
}

void removeTemp(const QString &temp)
{
    QFile::remove(temp);
    QFile::remove(journalOf(temp));
}

// Registers a temporary copy for its lifetime and removes whatever of it is
// left unless it was renamed into place.
class TempCopy
{
public:
    explicit TempCopy(QString path) : m_path(std::move(path))
    {
        const QMutexLocker lock(&g_activeMutex);
        g_active.insert(m_path);
    }
    ~TempCopy()
    {
        removeTemp(m_path);
        const QMutexLocker lock(&g_activeMutex);
        g_active.remove(m_path);
    }
    TempCopy(const TempCopy &) = delete;
    TempCopy &operator=(const TempCopy &) = delete;

    const QString &path() const { return m_path; }

private:
    QString m_path;
};

// Copies a killed backup left behind: this target's own, and those of the
// timed and default backups (named *.Bak, earlier also *.Bak_2 …) in the
// same folder. Other files ending in .part are not ours.
void removeStaleTemps(const QDir &folder, const QString &ownTemp)
{
    QStringList stale =
        folder.entryList({QStringLiteral("*.Bak.part"), QStringLiteral("*.Bak.part-journal"),
                          QStringLiteral("*.Bak_*.part"), QStringLiteral("*.Bak_*.part-journal")},
                         QDir::Files | QDir::Hidden);
    for (QString &name : stale)
        name = folder.filePath(name);
    stale << ownTemp << journalOf(ownTemp);
    const QMutexLocker lock(&g_activeMutex);
    for (const QString &path : std::as_const(stale)) {
        const QString temp = path.endsWith(QStringLiteral("-journal")) ? path.chopped(8) : path;
        if (!g_active.contains(temp))
            QFile::remove(path);
    }
}

} // namespace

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
    // target; only a complete copy takes the target's name. Whatever of the
    // copy (and its journal) is left on any way out is removed.
    const QString tempPath = target.absoluteFilePath() + QStringLiteral(".part");
    removeStaleTemps(target.dir(), tempPath);
    const TempCopy temp(tempPath);
    try {
        db.exec(QStringLiteral("VACUUM INTO ?"), {temp.path()});
    } catch (const DbError &e) {
        return Result<void>::refuse(QStringLiteral("数据备份失败：%1").arg(e.message()));
    }
    // Backups hold the whole database: readable by the shop's account only.
    QFile::setPermissions(temp.path(), QFile::ReadOwner | QFile::WriteOwner);
    if (target.exists() && !QFile::remove(destination))
        return Result<void>::refuse(QStringLiteral("数据备份失败：无法替换文件“%1”")
                                        .arg(QDir::toNativeSeparators(destination)));
    if (!QFile::rename(temp.path(), destination))
        return Result<void>::refuse(QStringLiteral("数据备份失败：无法写入文件“%1”")
                                        .arg(QDir::toNativeSeparators(destination)));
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
