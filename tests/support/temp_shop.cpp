#include "temp_shop.h"

#include "core/base/password_hash.h"
#include "core/shopdb/schema.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace velora::test {

namespace {

// VELORA_TEST_PG_HOST (the socket folder of the throwaway cluster that CTest
// starts) runs every test shop on PostgreSQL: one database per shop, copied
// from a template database made once per process.
QString serverHost()
{
    return qEnvironmentVariable("VELORA_TEST_PG_HOST");
}

DatabaseLocation serverDatabase(const QString &name)
{
    DatabaseLocation l;
    l.engine = DatabaseEngine::Postgres;
    l.host = serverHost();
    l.name = name;
    l.user = QStringLiteral("velora");
    return l;
}

// Runs one statement on the cluster's maintenance database (creating and
// dropping the shops). A connection of its own each time: one kept in a
// static would be torn down after the SQL driver at exit.
void onServerAdmin(const QString &sql)
{
    Database admin;
    QString error;
    if (!admin.open(serverDatabase(QStringLiteral("postgres")), &error))
        throw DbError(error);
    admin.exec(sql);
}

QString serverTemplate()
{
    static const QString name = [] {
        PasswordHash::setIterationsForTests(1000);
        const QString tpl = QStringLiteral("velora_tpl_%1").arg(QCoreApplication::applicationPid());
        try {
            onServerAdmin(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(tpl));
            onServerAdmin(QStringLiteral("CREATE DATABASE %1").arg(tpl));
        } catch (const DbError &e) {
            ADD_FAILURE() << "test cluster: " << e.message().toStdString();
            return tpl;
        }
        Database db;
        QString error;
        if (!db.open(serverDatabase(tpl), &error)) {
            ADD_FAILURE() << error.toStdString();
            return tpl;
        }
        const Result<void> st = PrepareDatabase(db);
        if (!st.ok())
            ADD_FAILURE() << st.message.toStdString();
        db.close();
        return tpl;
    }();
    return name;
}

// Building the schema and seed (with its password hash) once per process and
// copying the file keeps every test fast.
QString templateDatabase()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        PasswordHash::setIterationsForTests(1000);
        const QString file = dir.path() + QStringLiteral("/template.db");
        Database db;
        QString error;
        if (!db.open(file, &error)) {
            ADD_FAILURE() << error.toStdString();
            return QString();
        }
        const Result<void> st = PrepareDatabase(db);
        if (!st.ok())
            ADD_FAILURE() << st.message.toStdString();
        db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        db.close();
        return file;
    }();
    return path;
}
} // namespace

TempShop::TempShop() : TempShop(QDateTime(QDate(2026, 12, 11), QTime(9, 30, 5))) {}

TempShop::TempShop(const QDateTime &now) : m_folder(m_dir.path()), m_clock(now)
{
    QStandardPaths::setTestModeEnabled(true);
    QString error;
    if (!m_folder.ensure(&error))
        ADD_FAILURE() << error.toStdString();
    if (!serverHost().isEmpty()) {
        static int serial = 0;
        m_serverName =
            QStringLiteral("velora_%1_%2").arg(QCoreApplication::applicationPid()).arg(++serial);
        try {
            const QString tpl = serverTemplate();
            onServerAdmin(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(m_serverName, tpl));
        } catch (const DbError &e) {
            ADD_FAILURE() << "test cluster: " << e.message().toStdString();
        }
        if (!m_db.open(serverDatabase(m_serverName), &error))
            ADD_FAILURE() << error.toStdString();
        return;
    }
    const QString source = templateDatabase();
    if (!source.isEmpty() && !QFile::copy(source, m_folder.databasePath()))
        ADD_FAILURE() << "cannot copy the template database";
    if (!m_db.open(m_folder.databasePath(), &error))
        ADD_FAILURE() << error.toStdString();
    const Result<void> st = PrepareDatabase(m_db);
    if (!st.ok())
        ADD_FAILURE() << st.message.toStdString();
}

TempShop::~TempShop()
{
    if (m_serverName.isEmpty())
        return;
    m_db.close();
    try {
        onServerAdmin(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(m_serverName));
    } catch (const DbError &e) {
        ADD_FAILURE() << "test cluster: " << e.message().toStdString();
    }
}

bool TempShop::onServer()
{
    return !serverHost().isEmpty();
}

QString TempShop::path(const QString &relative) const
{
    return m_folder.root() + u'/' + relative;
}

} // namespace velora::test
