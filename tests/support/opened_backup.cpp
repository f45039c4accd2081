/*
 * Opens a backup so tests can read it. A SQLite file is opened in place and checked with
 * integrity_check. On the test cluster, a fresh database is created, filled by running pg_restore
 * on the archive, and then opened. Any step that fails stops the constructor and leaves its text
 * in m_check. The destructor closes the connection and drops a database this object created.
 */
#include "opened_backup.h"

#include "support/temp_shop.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace velora::test {

OpenedBackup::OpenedBackup(const QString &backupFile)
{
    QString error;
    if (!TempShop::onServer()) {
        if (!m_db.open(backupFile, &error)) {
            m_check = error;
            return;
        }
        m_check = m_db.scalar(QStringLiteral("PRAGMA integrity_check")).toString();
        return;
    }
    // The process id plus a counter that lives for the whole process give each restore its own
    // database name.
    static int serial = 0;
    m_serverName = QStringLiteral("velora_restored_%1_%2")
                       .arg(QCoreApplication::applicationPid())
                       .arg(++serial);
    const DatabaseLocation where = TempShop::serverDatabase(m_serverName);
    try {
        TempShop::serverAdmin().exec(
            QStringLiteral("CREATE DATABASE %1 TEMPLATE template0").arg(m_serverName));
    } catch (const DbError &e) {
        m_check = e.message();
        // Cleared so the destructor never drops a database this object didn't create.
        m_serverName.clear();
        return;
    }
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pg_restore"));
    if (program.isEmpty()) {
        m_check = QStringLiteral("pg_restore is not installed");
        return;
    }
    QProcess restore;
    restore.start(program, {QStringLiteral("--exit-on-error"), QStringLiteral("--no-owner"),
                            QStringLiteral("--host=%1").arg(where.host),
                            QStringLiteral("--username=%1").arg(where.user),
                            QStringLiteral("--dbname=%1").arg(where.name), backupFile});
    if (!restore.waitForFinished(60000) || restore.exitStatus() != QProcess::NormalExit ||
        restore.exitCode() != 0) {
        m_check = QStringLiteral("pg_restore: ") +
                  QString::fromLocal8Bit(restore.readAllStandardError()).trimmed();
        return;
    }
    if (!m_db.open(where, &error)) {
        m_check = error;
        return;
    }
    m_check = QStringLiteral("ok");
}

OpenedBackup::~OpenedBackup()
{
    // Closed first, since the server won't drop a database that still has connections.
    m_db.close();
    if (m_serverName.isEmpty())
        return;
    try {
        TempShop::serverAdmin().exec(
            QStringLiteral("DROP DATABASE IF EXISTS %1").arg(m_serverName));
    } catch (const DbError &e) {
        ADD_FAILURE() << "test cluster: " << e.message().toStdString();
    }
}

} // namespace velora::test
