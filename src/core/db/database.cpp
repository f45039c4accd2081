#include "database.h"

#include <QAtomicInt>
#include <QDeadlineTimer>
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

// SQLITE_BUSY and SQLITE_LOCKED, with or without their extended codes.
bool isBusy(const QSqlError &e)
{
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok);
    return ok && ((code & 0xff) == 5 || (code & 0xff) == 6);
}

DbError errorOf(const QSqlError &e)
{
    return DbError(describe(e), isBusy(e));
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
bool isCacheable(const QString &sql)
{
    static const QLatin1StringView kinds[] = {
        QLatin1StringView("SELECT"), QLatin1StringView("INSERT"),  QLatin1StringView("UPDATE"),
        QLatin1StringView("DELETE"), QLatin1StringView("REPLACE"), QLatin1StringView("WITH"),
    };
    const QStringView text = QStringView(sql).trimmed();
    bool dataStatement = false;
    for (const QLatin1StringView kind : kinds) {
        if (startsWithWord(text, kind)) {
            dataStatement = true;
            break;
        }
    }
    return dataStatement && !QString(sql).remove(QStringLiteral("(*)")).contains(u'*');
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

bool Database::open(const QString &fileName, QString *error, bool *busy, int busyTimeoutMs)
{
    close();
    if (busy)
        *busy = false;
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    m_db.setDatabaseName(fileName);
    m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(qMax(0, busyTimeoutMs)));
    if (!m_db.open()) {
        if (error)
            *error = describe(m_db.lastError());
        if (busy)
            *busy = isBusy(m_db.lastError());
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        return false;
    }
    m_fileName = fileName;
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
    const std::shared_ptr<PreparedStatement> statement =
        statementFor(sql, static_cast<int>(values.size()));
    Query query(statement); // gives the statement back however this ends
    QSqlQuery &q = *statement->query;
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    statement->valueCount = static_cast<int>(values.size());
    if (!q.exec()) {
        const DbError error = errorOf(q.lastError());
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
        throw errorOf(statement->query->lastError());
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
    Query q = exec(sql, values);
    return q.lastInsertId().toLongLong();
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
    return scalar(QStringLiteral("PRAGMA user_version")).toInt();
}

void Database::setUserVersion(int version)
{
    // PRAGMA takes no bound parameters; the value is an int we produce ourselves.
    exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

void Database::begin()
{
    if (m_depth == 0) {
        settleCursors();
        exec(QStringLiteral("BEGIN IMMEDIATE"));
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
    if (m_depth == 0)
        exec(QStringLiteral("COMMIT"));
    else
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
