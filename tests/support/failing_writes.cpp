/*
 * Installs and removes triggers that make writes to a table fail, for the guards declared in
 * failing_writes.h. Each constructor builds its objects under a name made unique by a serial
 * shared by all three classes, and each destructor drops them again. On PostgreSQL a trigger must
 * call a plpgsql function, so a function of the same name is created and dropped with it; on
 * SQLite a temporary trigger raises the failure itself. FailingCommit has to fail at COMMIT rather
 * than at the statement, so it relies on deferred checking on both engines and, on SQLite,
 * restores the foreign_keys setting when it goes.
 */
#include "failing_writes.h"

namespace velora::test {

namespace {
// Shared by all three guards, so two guards alive at once get distinct names (e.g. fail_updates_1
// and fail_commit_2) and never collide on a trigger or function; it is never reset.
int g_serial = 0;

// A trigger that refuses `event` (UPDATE or DELETE) on the table's rows.
void createFailingTrigger(Database &db, const QString &name, const QString &event,
                          const QString &table, const QString &message, const QString &when)
{
    // The message is placed inside an SQL string literal, so each single quote is doubled: it's
    // becomes it''s.
    QString quoted = message;
    quoted.replace(u'\'', QStringLiteral("''"));
    // PostgreSQL needs FOR EACH ROW for OLD to be in scope and wants the WHEN condition in
    // parentheses; the function takes the trigger's name so that the drop can find it.
    if (db.isPostgres()) {
        db.exec(QStringLiteral("CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS "
                               "$$ BEGIN RAISE EXCEPTION '%2'; END $$")
                    .arg(name, quoted));
        db.exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW %4 "
                               "EXECUTE FUNCTION %1()")
                    .arg(name, event, table,
                         when.isEmpty() ? QString() : QStringLiteral("WHEN (%1)").arg(when)));
    } else {
        // TEMP keeps the trigger to this connection; RAISE(ABORT) fails the statement with the
        // quoted message.
        db.exec(QStringLiteral("CREATE TEMP TRIGGER %1 BEFORE %2 ON %3 %4 "
                               "BEGIN SELECT RAISE(ABORT, '%5'); END")
                    .arg(name, event, table,
                         when.isEmpty() ? QString() : QStringLiteral("WHEN %1").arg(when), quoted));
    }
}

// On PostgreSQL the function outlives its trigger, so it is dropped second; IF EXISTS keeps the
// drop quiet when the object is already gone.
void dropFailingTrigger(Database &db, const QString &name, const QString &table)
{
    if (db.isPostgres()) {
        db.exec(QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2").arg(name, table));
        db.exec(QStringLiteral("DROP FUNCTION IF EXISTS %1()").arg(name));
    } else {
        db.exec(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(name));
    }
}

} // namespace

FailingUpdates::FailingUpdates(Database &db, const QString &table, const QString &message,
                               const QString &when)
    : m_db(db), m_table(table), m_name(QStringLiteral("fail_updates_%1").arg(++g_serial))
{
    createFailingTrigger(db, m_name, QStringLiteral("UPDATE"), table, message, when);
}

FailingUpdates::~FailingUpdates()
{
    dropFailingTrigger(m_db, m_name, m_table);
}

FailingDeletes::FailingDeletes(Database &db, const QString &table, const QString &message,
                               const QString &when)
    : m_db(db), m_table(table), m_name(QStringLiteral("fail_deletes_%1").arg(++g_serial))
{
    createFailingTrigger(db, m_name, QStringLiteral("DELETE"), table, message, when);
}

FailingDeletes::~FailingDeletes()
{
    dropFailingTrigger(m_db, m_name, m_table);
}

FailingCommit::FailingCommit(Database &db, const QString &table, const QString &message,
                             const QString &event, const QString &sqlState)
    : m_db(db), m_table(table), m_name(QStringLiteral("fail_commit_%1").arg(++g_serial))
{
    // A deferred constraint trigger fires only at COMMIT, after every statement has gone through,
    // and raises there.
    if (db.isPostgres()) {
        QString quoted = message;
        quoted.replace(u'\'', QStringLiteral("''"));
        // The state is one of the test's own five-character codes.
        const QString state =
            sqlState.isEmpty() ? QString() : QStringLiteral(" USING ERRCODE = '%1'").arg(sqlState);
        db.exec(QStringLiteral("CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS "
                               "$$ BEGIN RAISE EXCEPTION '%2'%3; END $$")
                    .arg(m_name, quoted, state));
        // arg fills placeholders by number, not by position in the text: m_name becomes %1, table
        // %2 and event %3.
        db.exec(QStringLiteral("CREATE CONSTRAINT TRIGGER %1 AFTER %3 ON %2 "
                               "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION %1()")
                    .arg(m_name, table, event));
        return;
    }
    // A row that breaks a deferred foreign key is only refused at COMMIT.
    m_foreignKeys = db.scalar(QStringLiteral("PRAGMA foreign_keys"));
    db.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    db.exec(QStringLiteral("CREATE TEMP TABLE %1_parent (id INTEGER PRIMARY KEY)").arg(m_name));
    // The parent table stays empty, so every child row breaks the key; because the key is
    // deferred, the break is refused only at COMMIT.
    db.exec(QStringLiteral("CREATE TEMP TABLE %1_child (parent INTEGER REFERENCES %1_parent(id) "
                           "DEFERRABLE INITIALLY DEFERRED)")
                .arg(m_name));
    // Each matching write on the table inserts a child row pointing at parent 1, which never
    // exists, so that transaction cannot commit.
    db.exec(QStringLiteral("CREATE TEMP TRIGGER %1 AFTER %3 ON %2 "
                           "BEGIN INSERT INTO %1_child (parent) VALUES (1); END")
                .arg(m_name, table, event));
}

FailingCommit::~FailingCommit()
{
    if (m_db.isPostgres()) {
        m_db.exec(QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2").arg(m_name, m_table));
        m_db.exec(QStringLiteral("DROP FUNCTION IF EXISTS %1()").arg(m_name));
        return;
    }
    // The trigger goes first, then the child table before the parent it references.
    m_db.exec(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(m_name));
    m_db.exec(QStringLiteral("DROP TABLE IF EXISTS %1_child").arg(m_name));
    m_db.exec(QStringLiteral("DROP TABLE IF EXISTS %1_parent").arg(m_name));
    m_db.exec(QStringLiteral("PRAGMA foreign_keys = %1").arg(m_foreignKeys.toInt()));
}

} // namespace velora::test
