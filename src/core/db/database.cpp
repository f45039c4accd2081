#include "database.h"

#include <QAtomicInt>
#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlRecord>
#include <QThread>

namespace velora {

namespace {
QAtomicInt g_connectionSerial;

QString describe(const QSqlError &e)
{
    QString text = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    return text.trimmed();
}

// Errors that pass when tried again later: on SQLite, SQLITE_BUSY and
// SQLITE_LOCKED with or without their extended codes; on PostgreSQL (whose
// driver gives the SQLSTATE) a serialization failure, a deadlock, a lock
// wait past lock_timeout and a connection refused for too many clients.
bool isBusy(DatabaseEngine engine, const QSqlError &e)
{
    const QString code = e.nativeErrorCode();
    if (engine == DatabaseEngine::Postgres) {
        return code == u"40001" || code == u"40P01" || code == u"55P03" || code == u"53300";
    }
    bool ok = false;
    const int n = code.toInt(&ok);
    return ok && ((n & 0xff) == 5 || (n & 0xff) == 6);
}

DbError errorOf(DatabaseEngine engine, const QSqlError &e)
{
    return DbError(describe(e), isBusy(engine, e));
}

bool startsWithWord(QStringView text, QLatin1StringView word)
{
    return text.startsWith(word, Qt::CaseInsensitive) &&
           (text.size() == word.size() || !text.at(word.size()).isLetterOrNumber());
}

// Statements that run again and again with new values. Pragmas, transaction
// control, DDL and VACUUM are run once in a while (or carry their argument
// in the text) and are better prepared each time.
//
// Nor are texts with a "*" column list kept: the engine recompiles a kept
// statement after a schema change (also one made by another program on the
// file), but the SQLite driver sizes its row buffer from the old column count
// before it steps and writes past it when a column was added. COUNT(*) and
// the like are fine; any other "*" (even a product) is taken as a star.
bool isDataStatement(const QString &sql)
{
    static const QLatin1StringView kinds[] = {
        QLatin1StringView("SELECT"), QLatin1StringView("INSERT"),  QLatin1StringView("UPDATE"),
        QLatin1StringView("DELETE"), QLatin1StringView("REPLACE"), QLatin1StringView("WITH"),
    };
    const QStringView text = QStringView(sql).trimmed();
    for (const QLatin1StringView kind : kinds) {
        if (startsWithWord(text, kind))
            return true;
    }
    return false;
}

bool isCacheable(const QString &sql)
{
    return isDataStatement(sql) && !QString(sql).remove(QStringLiteral("(*)")).contains(u'*');
}

bool isInsert(const QString &sql)
{
    return startsWithWord(QStringView(sql).trimmed(), QLatin1StringView("INSERT"));
}

bool changesSchema(const QString &sql)
{
    const QStringView text = QStringView(sql).trimmed();
    return startsWithWord(text, QLatin1StringView("CREATE")) ||
           startsWithWord(text, QLatin1StringView("DROP")) ||
           startsWithWord(text, QLatin1StringView("ALTER"));
}
} // namespace

Database::Database()
    : m_connectionName(QStringLiteral("velora_%1").arg(g_connectionSerial.fetchAndAddRelaxed(1)))
{
}

Database::~Database()
{
    close();
}

DatabaseLocation DatabaseLocation::sqlite(const QString &file)
{
    DatabaseLocation l;
    l.file = file;
    return l;
}

QString DatabaseLocation::describe() const
{
    if (engine == DatabaseEngine::Sqlite)
        return QStringLiteral("文件 %1").arg(file);
    return QStringLiteral("服务器 %1@%2:%3/%4").arg(user, host).arg(port).arg(name);
}

bool Database::open(const QString &fileName, QString *error, bool *busy, int busyTimeoutMs)
{
    return open(DatabaseLocation::sqlite(fileName), error, busy, busyTimeoutMs);
}

bool Database::open(const DatabaseLocation &location, QString *error, bool *busy, int busyTimeoutMs)
{
    close();
    if (busy)
        *busy = false;
    m_location = location;
    const bool opened = location.engine == DatabaseEngine::Postgres
                            ? openPostgres(error, busy, busyTimeoutMs)
                            : openSqlite(error, busy, busyTimeoutMs);
    if (!opened)
        m_location = {};
    return opened;
}

bool Database::openSqlite(QString *error, bool *busy, int busyTimeoutMs)
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    m_db.setDatabaseName(m_location.file);
    m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(qMax(0, busyTimeoutMs)));
    if (!m_db.open()) {
        if (error)
            *error = describe(m_db.lastError());
        if (busy)
            *busy = isBusy(DatabaseEngine::Sqlite, m_db.lastError());
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        return false;
    }
    m_fileName = m_location.file;
    try {
        switchToWal(busyTimeoutMs);
        exec(QStringLiteral("PRAGMA synchronous=FULL"));
        exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
    } catch (const DbError &e) {
        if (error)
            *error = e.message();
        if (busy)
            *busy = e.isBusy();
        close();
        return false;
    }
    return true;
}

bool Database::openPostgres(QString *error, bool *busy, int busyTimeoutMs)
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connectionName);
    if (!m_db.isValid()) {
        if (error)
            *error = QStringLiteral("没有安装PostgreSQL数据库驱动(libqt6sql6-psql)");
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        return false;
    }
    m_db.setHostName(m_location.host);
    m_db.setPort(m_location.port);
    m_db.setDatabaseName(m_location.name);
    m_db.setUserName(m_location.user);
    m_db.setPassword(m_location.password);
    m_db.setConnectOptions(QStringLiteral("connect_timeout=10"));
    if (!m_db.open()) {
        if (error)
            *error = describe(m_db.lastError());
        if (busy)
            *busy = isBusy(DatabaseEngine::Postgres, m_db.lastError());
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        return false;
    }
    try {
        // A lock held by another desk is waited for as long as SQLite's busy
        // timeout, then reported busy; notices stay out of the log.
        // (0 would mean no limit there.)
        exec(QStringLiteral("SET lock_timeout = %1").arg(qMax(1, busyTimeoutMs)));
        exec(QStringLiteral("SET client_min_messages = warning"));
    } catch (const DbError &e) {
        if (error)
            *error = e.message();
        if (busy)
            *busy = e.isBusy();
        close();
        return false;
    }
    return true;
}

void Database::switchToWal(int busyTimeoutMs)
{
    // A shop already in WAL (every shop after its first start) is only asked,
    // which another desk's long write does not block. Switching needs the
    // file to itself, and the engine does not wait for that when another
    // connection is reading (two desks starting a new shop together): it is
    // tried again here until the busy timeout has passed.
    const QDeadlineTimer deadline(qMax(0, busyTimeoutMs));
    for (;;) {
        try {
            if (scalar(QStringLiteral("PRAGMA journal_mode"))
                    .toString()
                    .compare(u"wal", Qt::CaseInsensitive) != 0)
                exec(QStringLiteral("PRAGMA journal_mode=WAL"));
            return;
        } catch (const DbError &e) {
            if (!e.isBusy() || deadline.hasExpired())
                throw;
        }
        QThread::msleep(10);
    }
}

void Database::close()
{
    // Open cursors keep the rows they have not handed out yet.
    settleCursors();
    if (!m_db.isValid())
        return;
    m_statements.clear();
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
    m_fileName.clear();
    m_depth = 0;
}

bool Database::isOpen() const
{
    return m_db.isValid() && m_db.isOpen();
}

Query Database::exec(const QString &sql, const QVariantList &values)
{
    if (!isOpen())
        throw DbError(QStringLiteral("数据库没有打开"));
    // A server connection streams one result at a time: the next statement
    // would throw away the rows an open cursor has not read yet.
    if (isPostgres())
        settleCursors();
    // The server prepares only queries and data changes; SET, transaction
    // control and DDL run as they are (and take no values).
    if (isPostgres() && !isDataStatement(sql))
        return execUnprepared(sql, values);
    const std::shared_ptr<PreparedStatement> statement =
        statementFor(sql, static_cast<int>(values.size()));
    Query query(statement); // gives the statement back however this ends
    QSqlQuery &q = *statement->query;
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    statement->valueCount = static_cast<int>(values.size());
    if (!q.exec()) {
        const DbError error = errorOf(engine(), q.lastError());
        // The driver may have finalised the statement on the way; the next
        // run of the text starts from a fresh one.
        forget(sql, statement);
        throw error;
    }
    // Kept statements would be recompiled by the engine anyway; dropping them
    // after our own DDL (migrations) keeps nothing that predates the schema.
    if (changesSchema(sql))
        m_statements.clear();
    return query;
}

Query Database::execUnprepared(const QString &sql, const QVariantList &values)
{
    if (!values.isEmpty())
        throw DbError(QStringLiteral("该语句不能带参数：%1").arg(sql.left(40)));
    auto statement = std::make_shared<PreparedStatement>();
    statement->query.emplace(m_db);
    statement->query->setForwardOnly(true);
    statement->inUse = true;
    Query query(statement);
    if (!statement->query->exec(sql))
        throw errorOf(engine(), statement->query->lastError());
    if (changesSchema(sql))
        m_statements.clear();
    return query;
}

void Database::setStatementCacheCapacity(int capacity)
{
    m_cacheCapacity = qMax(0, capacity);
    while (m_statements.size() > m_cacheCapacity)
        dropLeastRecentlyUsed();
}

void Database::dropLeastRecentlyUsed()
{
    // A linear walk: it only happens when a new text is prepared, which costs
    // far more than looking at a hundred entries.
    auto oldest = m_statements.begin();
    for (auto it = m_statements.begin(); it != m_statements.end(); ++it) {
        if ((*it)->lastUse < (*oldest)->lastUse)
            oldest = it;
    }
    // A Query still reading the statement keeps it alive until it is done.
    if (oldest != m_statements.end())
        m_statements.erase(oldest);
}

std::shared_ptr<PreparedStatement> Database::statementFor(const QString &sql, int valueCount)
{
    const auto found = m_statements.constFind(sql);
    if (found == m_statements.cend()) {
        std::shared_ptr<PreparedStatement> fresh = prepare(sql);
        if (m_cacheCapacity > 0 && isCacheable(sql))
            keep(sql, fresh);
        return fresh;
    }
    const std::shared_ptr<PreparedStatement> kept = *found;
    // A caller further up is still reading this text's result: rerunning the
    // statement would pull it from under that caller.
    if (kept->inUse)
        return prepare(sql);
    // Reused only with as many values as it last ran with, so that a value
    // missing from the call can never be taken over from the previous run;
    // a fresh statement reports the mismatch.
    if (!kept->query || kept->valueCount != valueCount) {
        std::shared_ptr<PreparedStatement> fresh = prepare(sql);
        keep(sql, fresh);
        return fresh;
    }
    kept->inUse = true;
    kept->lastUse = ++m_useClock;
    return kept;
}

std::shared_ptr<PreparedStatement> Database::prepare(const QString &sql)
{
    auto statement = std::make_shared<PreparedStatement>();
    statement->query.emplace(m_db);
    statement->query->setForwardOnly(true);
    ++m_prepareCount;
    if (!statement->query->prepare(sql))
        throw errorOf(engine(), statement->query->lastError());
    statement->inUse = true;
    statement->lastUse = ++m_useClock;
    return statement;
}

void Database::keep(const QString &sql, const std::shared_ptr<PreparedStatement> &statement)
{
    if (!m_statements.contains(sql)) {
        while (!m_statements.isEmpty() && m_statements.size() >= m_cacheCapacity)
            dropLeastRecentlyUsed();
    }
    m_statements.insert(sql, statement);
}

void Database::forget(const QString &sql, const std::shared_ptr<PreparedStatement> &statement)
{
    const auto found = m_statements.find(sql);
    if (found != m_statements.end() && *found == statement)
        m_statements.erase(found);
}

QVariant Database::scalar(const QString &sql, const QVariantList &values)
{
    Query q = exec(sql, values);
    if (q.next())
        return q.value(0);
    return {};
}

namespace {
QSharedPointer<const TableColumns> columnsOf(const QSqlRecord &rec)
{
    QStringList names;
    names.reserve(rec.count());
    for (int i = 0; i < rec.count(); ++i)
        names << rec.fieldName(i);
    return QSharedPointer<const TableColumns>::create(std::move(names));
}
} // namespace

Record Database::row(const QString &sql, const QVariantList &values)
{
    Query q = exec(sql, values);
    if (!q.next())
        return {};
    const QSqlRecord rec = q.record();
    QVector<QVariant> row;
    row.reserve(rec.count());
    for (int i = 0; i < rec.count(); ++i)
        row << q.value(i);
    return Record(columnsOf(rec), std::move(row));
}

Table Database::table(const QString &sql, const QVariantList &values)
{
    // Read whole through a kept statement; a cursor owns its statement instead.
    Query q = exec(sql, values);
    Table out(columnsOf(q.record()));
    const int n = out.columnCount();
    QVector<QVariant> row(n);
    while (q.next()) {
        for (int i = 0; i < n; ++i)
            row[i] = q.value(i);
        out.appendRow(row);
    }
    return out;
}

TableCursor Database::cursor(const QString &sql, const QVariantList &values)
{
    return TableCursor(*this, exec(sql, values));
}

void Database::settleCursors()
{
    // settle() ends the statement, which takes the cursor off the list.
    while (!m_cursors.isEmpty())
        m_cursors.constLast()->settle();
}

qint64 Database::insert(const QString &sql, const QVariantList &values)
{
    if (m_depth == 0)
        settleCursors();
    if (isPostgres() && isInsert(sql)) {
        // The server tells no last insert ID: the new row is asked back. Not
        // every table has an ID (BASE_SHOP), hence the whole row.
        Query q = exec(sql + QStringLiteral(" RETURNING *"), values);
        if (!q.next())
            return 0;
        const int id = q.record().indexOf(QStringLiteral("id"));
        return id < 0 ? 0 : q.value(id).toLongLong();
    }
    Query q = exec(sql, values);
    return q.lastInsertId().toLongLong();
}

QStringList Database::tableNames()
{
    const QString sql =
        isPostgres()
            ? QStringLiteral("SELECT table_name FROM information_schema.tables "
                             "WHERE table_schema = current_schema() AND table_type = 'BASE TABLE' "
                             "ORDER BY table_name")
            : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                             "AND name NOT LIKE 'sqlite_%' ORDER BY name");
    QStringList names;
    for (Query q = exec(sql); q.next();)
        names << q.value(0).toString();
    return names;
}

QStringList Database::columnNames(const QString &table)
{
    // Table names come from the schema, never from input.
    Query q = exec(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(table));
    const QSqlRecord rec = q.record();
    QStringList names;
    for (int i = 0; i < rec.count(); ++i)
        names << rec.fieldName(i);
    return names;
}

int Database::change(const QString &sql, const QVariantList &values)
{
    if (m_depth == 0)
        settleCursors();
    Query q = exec(sql, values);
    return q.numRowsAffected();
}

int Database::userVersion()
{
    if (isPostgres()) {
        // A server database keeps the version in a table of its own, which
        // a new database does not have yet.
        if (scalar(QStringLiteral("SELECT to_regclass('velora_schema') IS NOT NULL")).toBool())
            return scalar(QStringLiteral("SELECT VERSION FROM VELORA_SCHEMA")).toInt();
        return 0;
    }
    return scalar(QStringLiteral("PRAGMA user_version")).toInt();
}

void Database::setUserVersion(int version)
{
    if (isPostgres()) {
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS VELORA_SCHEMA (VERSION INTEGER NOT NULL)"));
        exec(QStringLiteral("DELETE FROM VELORA_SCHEMA"));
        exec(QStringLiteral("INSERT INTO VELORA_SCHEMA (VERSION) VALUES (?)"), {version});
        return;
    }
    // PRAGMA takes no bound parameters; the value is an int we produce ourselves.
    exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

void Database::begin()
{
    if (m_depth == 0) {
        settleCursors();
        // SQLite: the write lock up front, so that a transaction never fails
        // half-way for a lock it could not upgrade to. PostgreSQL locks rows
        // as they are written (and read FOR UPDATE).
        exec(isPostgres() ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
    } else {
        exec(QStringLiteral("SAVEPOINT sp%1").arg(m_depth));
    }
    ++m_depth;
}

void Database::commit()
{
    if (m_depth <= 0)
        throw DbError(QStringLiteral("没有进行中的事务"));
    --m_depth;
    if (m_depth == 0) {
        try {
            exec(QStringLiteral("COMMIT"));
        } catch (const DbError &) {
            // SQLite keeps the transaction open when COMMIT fails (a deferred
            // constraint, a full disk); nothing of it may stay behind for the
            // next statement of this connection to commit by accident.
            try {
                exec(QStringLiteral("ROLLBACK"));
            } catch (const DbError &) {
                // The engine has ended it already (PostgreSQL always does).
            }
            throw;
        }
    } else
        exec(QStringLiteral("RELEASE sp%1").arg(m_depth));
}

void Database::rollback()
{
    if (m_depth <= 0)
        return;
    --m_depth;
    try {
        if (m_depth == 0) {
            exec(QStringLiteral("ROLLBACK"));
        } else {
            exec(QStringLiteral("ROLLBACK TO sp%1").arg(m_depth));
            exec(QStringLiteral("RELEASE sp%1").arg(m_depth));
        }
    } catch (const DbError &) {
        // The engine may already have rolled back on its own (e.g. after SQLITE_FULL).
    }
}

QString Database::busyMessage()
{
    return QStringLiteral("数据库忙，请稍后重试");
}

void Database::transact(const std::function<void()> &work, int attempts)
{
    if (m_depth > 0) {
        Transaction tx(*this);
        work();
        tx.commit();
        return;
    }
    for (int attempt = 1;; ++attempt) {
        try {
            Transaction tx(*this);
            work();
            tx.commit();
            return;
        } catch (const DbError &e) {
            if (!e.isBusy())
                throw;
            if (attempt >= attempts)
                throw DbError(busyMessage(), true);
        }
        ++m_busyRetries;
        // 20, 40, 80 … ms with some spread, so that two desks that collided
        // do not collide again in step.
        const int pause = (10 << qMin(attempt, 6)) + QRandomGenerator::global()->bounded(10);
        QThread::msleep(static_cast<unsigned long>(pause));
    }
}

Transaction::Transaction(Database &db) : m_db(db)
{
    m_db.begin();
}

Transaction::~Transaction()
{
    if (!m_done)
        m_db.rollback();
}

void Transaction::commit()
{
    m_db.commit();
    m_done = true;
}

} // namespace velora
