#include "temp_shop.h"

#include "core/base/password_hash.h"
#include "core/shopdb/schema.h"

#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace velora::test {

namespace {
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
    const QString source = templateDatabase();
    if (!source.isEmpty() && !QFile::copy(source, m_folder.databasePath()))
        ADD_FAILURE() << "cannot copy the template database";
    if (!m_db.open(m_folder.databasePath(), &error))
        ADD_FAILURE() << error.toStdString();
    const Result<void> st = PrepareDatabase(m_db);
    if (!st.ok())
        ADD_FAILURE() << st.message.toStdString();
}

QString TempShop::path(const QString &relative) const
{
    return m_folder.root() + u'/' + relative;
}

} // namespace velora::test
