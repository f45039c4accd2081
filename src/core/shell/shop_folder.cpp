/*
 * Derives every path a shop uses from one root folder, chooses that root at startup, creates the
 * folder tree and narrows it to owner-only access. resolve is static and stands apart from any
 * instance. ensure creates the root and the four private sub-folders, then calls makePrivate.
 * makePrivate can also run again on its own, for example after a database has created new files.
 */
#include "shop_folder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace velora {

// The root is cleaned once here, so "a//b/" becomes "a/b" and every getter below can simply append
// "/name".
ShopFolder::ShopFolder(QString root) : m_root(QDir::cleanPath(std::move(root))) {}

QString ShopFolder::resolve(const QString &programDir)
{
    const QString env = qEnvironmentVariable("VELORA_HOME");
    if (!env.isEmpty())
        return QDir(env).absolutePath();
    if (!programDir.isEmpty()) {
        // Writability is tested by actually creating a uniquely named file in the folder;
        // QTemporaryFile removes it again when probe goes out of scope.
        QTemporaryFile probe(programDir + QStringLiteral("/.write-test-XXXXXX"));
        if (probe.open())
            return QDir(programDir).absolutePath();
    }
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString ShopFolder::dataDir() const
{
    return m_root + QStringLiteral("/data");
}
QString ShopFolder::databasePath() const
{
    return dataDir() + QStringLiteral("/Velora.db");
}
QString ShopFolder::smsDatabasePath() const
{
    return dataDir() + QStringLiteral("/sms.db");
}
QString ShopFolder::configPath() const
{
    return m_root + QStringLiteral("/config.ini");
}
QString ShopFolder::reportDir() const
{
    return m_root + QStringLiteral("/Report");
}
QString ShopFolder::photoDir() const
{
    return m_root + QStringLiteral("/Photo");
}
QString ShopFolder::backupDir() const
{
    return m_root + QStringLiteral("/Backup");
}
QString ShopFolder::logPath() const
{
    return m_root + QStringLiteral("/velora.log");
}

namespace {

constexpr QFile::Permissions kPrivateFile = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFile::Permissions kPrivateFolder = kPrivateFile | QFile::ExeOwner;

// Everything below a private folder, made owner-only as well: files copied in
// by hand or written before the folder was private.
void makeContentsPrivate(const QString &dir)
{
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink())
            continue; // chmod would change what the link points at
        QFile::setPermissions(info.filePath(), info.isDir() ? kPrivateFolder : kPrivateFile);
    }
}

} // namespace

bool ShopFolder::ensure(QString *error) const
{
    // mkpath also succeeds for a folder that already exists, so ensure can run on every start. The
    // root is created here but, unlike the sub-folders, is never made private.
    for (const QString &dir : QStringList{m_root} + privateDirs()) {
        if (!QDir().mkpath(dir)) {
            if (error)
                *error = QStringLiteral("无法创建文件夹：%1").arg(QDir::toNativeSeparators(dir));
            return false;
        }
    }
    makePrivate();
    return true;
}

QStringList ShopFolder::privateDirs() const
{
    return {dataDir(), reportDir(), photoDir(), backupDir()};
}

void ShopFolder::makePrivate() const
{
    for (const QString &dir : privateDirs()) {
        // A sub-folder that does not exist is skipped, so calling makePrivate before ensure
        // creates nothing.
        if (QFileInfo(dir).isDir()) {
            QFile::setPermissions(dir, kPrivateFolder);
            makeContentsPrivate(dir);
        }
    }
    // The rotated log "velora.log.1" is covered as well. Files that do not exist yet are skipped
    // and are narrowed only by a later call.
    for (const QString &file : {configPath(), logPath(), logPath() + QStringLiteral(".1")}) {
        if (QFileInfo::exists(file))
            QFile::setPermissions(file, kPrivateFile);
    }
}

} // namespace velora
