#include "shop_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace velora {

ShopFolder::ShopFolder(QString root) : m_root(QDir::cleanPath(std::move(root))) {}

QString ShopFolder::resolve(const QString &programDir)
{
    const QString env = qEnvironmentVariable("VELORA_HOME");
    if (!env.isEmpty())
        return QDir(env).absolutePath();
    if (!programDir.isEmpty()) {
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

bool ShopFolder::ensure(QString *error) const
{
    for (const QString &dir : {m_root, dataDir(), reportDir(), photoDir(), backupDir()}) {
        if (!QDir().mkpath(dir)) {
            if (error)
                *error = QStringLiteral("无法创建文件夹：%1").arg(QDir::toNativeSeparators(dir));
            return false;
        }
    }
    return true;
}

} // namespace velora
