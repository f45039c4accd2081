#include "temp_shop.h"

#include "core/base/password_hash.h"
#include "core/shopdb/schema.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <memory>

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

// The cluster's maintenance database, for creating and dropping the shops.
// It is opened before the static holding it is complete: Qt's registry of
// connections, made by the first open, then outlives it at exit (closing it
// after the registry is gone crashed the run at its very end).
Database &serverAdmin()
{
    static const std::unique_ptr<Database> admin = [] {
        auto db = std::make_unique<Database>();
        QString error;
        if (!db->open(serverDatabase(QStringLiteral("postgres")), &error))
            ADD_FAILURE() << "test cluster: " << error.toStdString();
        return db;
    }();
    return *admin;
}

QString serverTemplate()
{
    static const QString name = [] {
        PasswordHash::setIterationsForTests(1000);
        const QString tpl = QStringLiteral("velora_tpl_%1").arg(QCoreApplication::applicationPid());
        Database &admin = serverAdmin();
        admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(tpl));
        admin.exec(QStringLiteral("CREATE DATABASE %1").arg(tpl));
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
            serverAdmin().exec(
                QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(m_serverName, tpl));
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
        serverAdmin().exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(m_serverName));
    } catch (const DbError &e) {
        ADD_FAILURE() << "test cluster: " << e.message().toStdString();
    }
}

bool TempShop::onServer()
{
    return !serverHost().isEmpty();
}

DatabaseLocation TempShop::serverDatabase(const QString &name)
{
    return test::serverDatabase(name);
}

Database &TempShop::serverAdmin()
{
    return test::serverAdmin();
}

QString TempShop::path(const QString &relative) const
{
    return m_folder.root() + u'/' + relative;
}

} // namespace velora::test
