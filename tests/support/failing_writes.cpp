#include "failing_writes.h"

namespace velora::test {

namespace {
int g_serial = 0;
}

FailingUpdates::FailingUpdates(Database &db, const QString &table, const QString &message,
                               const QString &when)
    : m_db(db), m_table(table), m_name(QStringLiteral("fail_updates_%1").arg(++g_serial))
{
    QString quoted = message;
    quoted.replace(u'\'', QStringLiteral("''"));
    if (db.isPostgres()) {
        db.exec(QStringLiteral("CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS "
                               "$$ BEGIN RAISE EXCEPTION '%2'; END $$")
                    .arg(m_name, quoted));
        db.exec(QStringLiteral("CREATE TRIGGER %1 BEFORE UPDATE ON %2 FOR EACH ROW %3 "
                               "EXECUTE FUNCTION %1()")
                    .arg(m_name, table,
                         when.isEmpty() ? QString() : QStringLiteral("WHEN (%1)").arg(when)));
    } else {
        db.exec(QStringLiteral("CREATE TEMP TRIGGER %1 BEFORE UPDATE ON %2 %3 "
                               "BEGIN SELECT RAISE(ABORT, '%4'); END")
                    .arg(m_name, table,
                         when.isEmpty() ? QString() : QStringLiteral("WHEN %1").arg(when), quoted));
    }
}

FailingUpdates::~FailingUpdates()
{
    if (m_db.isPostgres()) {
        m_db.exec(QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2").arg(m_name, m_table));
        m_db.exec(QStringLiteral("DROP FUNCTION IF EXISTS %1()").arg(m_name));
    } else {
        m_db.exec(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(m_name));
    }
}

} // namespace velora::test
