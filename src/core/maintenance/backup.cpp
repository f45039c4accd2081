#include "backup.h"

#include "core/db/database.h"
#include "core/settings/shop_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>

#include <functional>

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

// The checks before a copy and the steps after it, the same for both
// engines: `write` fills the temporary file beside the target and returns
// why it could not (empty when it did).
Result<void> writeBackup(const QString &destination, bool replace,
                         const std::function<QString(const QString &temp)> &write)
{
    const QFileInfo target(destination);
    if (!target.dir().exists())
        return Result<void>::refuse(QStringLiteral("数据备份失败：备份文件夹“%1”不存在")
                                        .arg(QDir::toNativeSeparators(target.absolutePath())));
    if (target.exists() && !replace)
        return Result<void>::refuse(QStringLiteral("数据备份失败：文件“%1”已经存在")
                                        .arg(QDir::toNativeSeparators(destination)));
    // The copy goes to a fresh file next to the target; only a complete copy
    // takes the target's name. Whatever of the copy (and its journal) is left
    // on any way out is removed.
    const QString tempPath = target.absoluteFilePath() + QStringLiteral(".part");
    removeStaleTemps(target.dir(), tempPath);
    const TempCopy temp(tempPath);
    const QString error = write(temp.path());
    if (!error.isEmpty())
        return Result<void>::refuse(QStringLiteral("数据备份失败：%1").arg(error));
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

QString missingDumpTool()
{
    return QStringLiteral("没有安装PostgreSQL客户端工具(pg_dump)，"
                          "请安装Debian软件包postgresql-client后重试");
}

// The program to start, or empty when it is not there.
QString findDumpProgram(const QString &program)
{
    if (program.contains(u'/')) {
        const QFileInfo fi(program);
        return fi.isFile() && fi.isExecutable() ? fi.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(program);
}

// Everything but the password, which anyone on the machine could read in
// the list of processes. The database name goes through the environment
// too: as an argument, a name with "=" would be read as connection options.
QStringList dumpArguments(const DatabaseLocation &l, const QString &file)
{
    QStringList args{
        QStringLiteral("--format=custom"),
        QStringLiteral("--no-password"),
        // A lock held by a migration on another desk is not waited for
        // longer than the program's own statements wait.
        QStringLiteral("--lock-wait-timeout=%1").arg(Database::kBusyTimeoutMs),
        QStringLiteral("--file=%1").arg(file),
    };
    if (!l.host.isEmpty())
        args << QStringLiteral("--host=%1").arg(l.host);
    args << QStringLiteral("--port=%1").arg(l.port);
    if (!l.user.isEmpty())
        args << QStringLiteral("--username=%1").arg(l.user);
    return args;
}

QProcessEnvironment dumpEnvironment(const DatabaseLocation &l)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGDATABASE"), l.name);
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));
    // The password reaches pg_dump only here: the environment of a process
    // is readable by its own account alone.
    if (!l.password.isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), l.password);
    return env;
}

// What pg_dump said on failure, its last lines, for the message.
QString dumpErrors(const QByteArray &stderrText)
{
    QStringList lines;
    for (const QString &line : QString::fromLocal8Bit(stderrText).split(u'\n')) {
        if (!line.trimmed().isEmpty())
            lines << line.simplified();
    }
    constexpr int kShown = 5;
    if (lines.size() > kShown)
        lines = lines.mid(lines.size() - kShown);
    return lines.join(u'\n');
}

// A custom-format archive starts with this mark: a program that ended well
// without writing it made no backup.
bool isCustomArchive(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) && f.read(5) == "PGDMP";
}

// Runs pg_dump into temp; empty when it wrote a complete archive.
QString dumpInto(const QString &program, const DatabaseLocation &l, const QString &temp)
{
    // pg_dump writes into the file as it finds it: made owner-only before,
    // not even a half-written dump is readable by others.
    {
        QFile f(temp);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate,
                    QFile::ReadOwner | QFile::WriteOwner))
            return QStringLiteral("无法写入文件“%1”").arg(QDir::toNativeSeparators(temp));
    }
    QProcess dump;
    dump.setProgram(program);
    dump.setArguments(dumpArguments(l, temp));
    dump.setProcessEnvironment(dumpEnvironment(l));
    dump.setStandardInputFile(QProcess::nullDevice());
    dump.setStandardOutputFile(QProcess::nullDevice());
    dump.start();
    if (!dump.waitForStarted(-1))
        return missingDumpTool();
    // A big shop takes a while: the window runs this on a worker thread.
    dump.waitForFinished(-1);
    const QString said = dumpErrors(dump.readAllStandardError());
    if (dump.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("pg_dump意外退出");
    if (dump.exitCode() != 0)
        return said.isEmpty() ? QStringLiteral("pg_dump退出码%1").arg(dump.exitCode()) : said;
    if (!isCustomArchive(temp))
        return QStringLiteral("pg_dump没有写出完整的备份文件");
    return {};
}

Result<void> dumpServer(const DatabaseLocation &location, const QString &destination, bool replace,
                        const ServerDumpTool &tool)
{
    const QString program = findDumpProgram(tool.program);
    if (program.isEmpty())
        return Result<void>::refuse(MissingDumpToolMessage());
    return writeBackup(destination, replace,
                       [&](const QString &temp) { return dumpInto(program, location, temp); });
}

} // namespace

QString MissingDumpToolMessage()
{
    return QStringLiteral("数据备份失败：%1").arg(missingDumpTool());
}

Result<void> BackupDatabaseTo(Database &db, const QString &destination, bool replace,
                              const ServerDumpTool &tool)
{
    if (db.isPostgres())
        return dumpServer(db.location(), destination, replace, tool);
    // The engine writes a consistent snapshot, rows still in the write-ahead
    // log included.
    return writeBackup(destination, replace, [&db](const QString &temp) {
        try {
            db.exec(QStringLiteral("VACUUM INTO ?"), {temp});
        } catch (const DbError &e) {
            return e.message();
        }
        return QString();
    });
}

Result<void> BackupDatabaseAt(const DatabaseLocation &location, const QString &destination,
                              bool replace, const ServerDumpTool &tool)
{
    // pg_dump connects by itself; a file is opened here.
    if (location.engine == DatabaseEngine::Postgres)
        return dumpServer(location, destination, replace, tool);
    return BackupDatabaseFileTo(location.file, destination, replace);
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

Result<QString> DefaultBackup(Database &db, const QString &fallbackFolder, const QDateTime &now,
                              const ServerDumpTool &tool)
{
    const Result<QString> path = DefaultBackupPath(db, fallbackFolder, now);
    if (!path)
        return path;
    const Result<void> st = BackupDatabaseTo(db, *path, false, tool);
    if (!st.ok())
        return Result<QString>::refuse(st.message);
    return path;
}

Result<void> RequireDatabaseFile(const DatabaseLocation &location, const QString &operation)
{
    if (location.engine == DatabaseEngine::Postgres)
        return Result<void>::refuse(
            QStringLiteral("%1功能暂不支持服务器数据库(PostgreSQL)").arg(operation));
    return Result<void>::success();
}

} // namespace velora
