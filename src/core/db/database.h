#pragma once

#include "core/db/query.h"
#include "core/db/record.h"
#include "core/db/table.h"
#include "core/db/table_cursor.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>

namespace velora {

// The engines a shop database may live on: a file of its own (the default,
// nothing to install) or a server shared by several desks.
enum class DatabaseEngine { Sqlite, Postgres };

// Where a shop's database is. The password is a secret: it is never logged
// and never shown (describe() leaves it out).
struct DatabaseLocation
{
    DatabaseEngine engine = DatabaseEngine::Sqlite;
    QString file; // SQLite
    // PostgreSQL
    QString host; // a name, an address, or the folder of a Unix socket
    int port = 5432;
    QString name;
    QString user;
    QString password;

    static DatabaseLocation sqlite(const QString &file);
    // "文件 …" or "服务器 user@host:port/name", for messages and the log.
    QString describe() const;
};

// Thrown by every Database call that fails. Operations let it travel up to the
// outermost Transaction (which rolls back) and turn it into a refusal message.
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString &message, bool busy = false)
        : std::runtime_error(message.toStdString()), m_message(message), m_busy(busy)
    {
    }
    const QString &message() const { return m_message; }
    // Another connection (a second desk, Tidewell) held the lock for longer
    // than the busy timeout: trying again later may succeed.
    bool isBusy() const { return m_busy; }

private:
    QString m_message;
    bool m_busy = false;
};

// The one connection of a program run. Every statement is prepared and takes
// its values as bound parameters; user text never becomes SQL text.
//
// Queries and data changes (SELECT, INSERT, UPDATE, DELETE, REPLACE, WITH) are
// prepared once per SQL text and kept, the least recently used dropped beyond
// the cache's capacity; a later exec() of the same text only binds and runs
// again. A text whose statement is still being read by a caller gets a fresh
// statement of its own. Everything else (PRAGMA, BEGIN/COMMIT/SAVEPOINT, DDL,
// VACUUM) is prepared each time and never kept.
class Database
{
public:
    Database();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // How long a statement waits for another connection's lock by default.
    static constexpr int kBusyTimeoutMs = 5000;

    // Opens the database: a SQLite file (created when missing) in WAL mode
    // with a busy timeout, or a PostgreSQL database whose lock waits end
    // after the same timeout. Returns false and fills *error when it cannot
    // be opened, and *busy when that was because another connection held it.
    bool open(const DatabaseLocation &location, QString *error = nullptr, bool *busy = nullptr,
              int busyTimeoutMs = kBusyTimeoutMs);
    bool open(const QString &fileName, QString *error = nullptr, bool *busy = nullptr,
              int busyTimeoutMs = kBusyTimeoutMs);
    void close();
    bool isOpen() const;
    // The SQLite file; empty on a server.
    QString fileName() const { return m_fileName; }
    DatabaseEngine engine() const { return m_location.engine; }
    bool isPostgres() const { return m_location.engine == DatabaseEngine::Postgres; }
    const DatabaseLocation &location() const { return m_location; }

    // The tables of the database (as the engine spells them), sorted.
    QStringList tableNames();
    // The columns of a table in their order, as the engine spells them.
    QStringList columnNames(const QString &table);

    // Runs one statement; throws DbError on failure. The query is positioned
    // before the first row; keep it only as long as you read from it.
    Query exec(const QString &sql, const QVariantList &values = {});
    // First column of the first row, or an invalid QVariant when there is none.
    QVariant scalar(const QString &sql, const QVariantList &values = {});
    // First row, or an empty record when there is none.
    Record row(const QString &sql, const QVariantList &values = {});
    // Every row of the result.
    Table table(const QString &sql, const QVariantList &values = {});
    // The rows as they are asked for, for lists that may be long. See
    // TableCursor for what happens to an open cursor when a write starts.
    TableCursor cursor(const QString &sql, const QVariantList &values = {});
    // exec() for INSERT; returns the new row's ID.
    qint64 insert(const QString &sql, const QVariantList &values = {});
    // exec() for UPDATE/DELETE; returns the number of rows changed.
    int change(const QString &sql, const QVariantList &values = {});

    // The schema version the migrations reached (0 for a new database).
    int userVersion();
    void setUserVersion(int version);

    QSqlDatabase &connection() { return m_db; }

    // How many statements kept at most; 0 prepares every statement afresh.
    void setStatementCacheCapacity(int capacity);
    int statementCacheCapacity() const { return m_cacheCapacity; }
    int cachedStatementCount() const { return static_cast<int>(m_statements.size()); }
    // Statements compiled by the engine since the connection was made; tests
    // and benchmarks read it to see that repeated statements are reused.
    quint64 prepareCount() const { return m_prepareCount; }

    // Transaction nesting: the outermost level uses BEGIN, inner levels savepoints.
    // Writes outside a transaction go through insert() or change(): those and
    // the outermost begin() first settle the open cursors (see TableCursor).
    void begin();
    void commit();
    void rollback();
    int transactionDepth() const { return m_depth; }

    // Runs `work` in one transaction and commits. When another desk keeps
    // the database busy (a lock held past the busy timeout, a deadlock or a
    // serialization failure on the server), the whole transaction is rolled
    // back and run again, up to `attempts` times with a growing pause; after
    // that it throws DbError with BusyMessage(). Inside an open transaction
    // `work` simply runs in a savepoint: the outermost caller retries.
    static constexpr int kBusyAttempts = 5;
    void transact(const std::function<void()> &work, int attempts = kBusyAttempts);
    // "数据库忙，请稍后重试"
    static QString busyMessage();
    // Transactions of transact() run again because the database was busy,
    // since the connection was made. Tests read it, also from another desk's
    // thread, to see that a save waited for another desk and went through.
    quint64 busyRetryCount() const { return m_busyRetries.load(); }

    int openCursorCount() const { return static_cast<int>(m_cursors.size()); }

private:
    friend class TableCursor; // registers itself while its statement is open

    // Before this connection starts writing, no statement may hold an old
    // read snapshot.
    void settleCursors();
    void switchToWal(int busyTimeoutMs);
    Query execUnprepared(const QString &sql, const QVariantList &values);
    bool openSqlite(QString *error, bool *busy, int busyTimeoutMs);
    bool openPostgres(QString *error, bool *busy, int busyTimeoutMs);
    std::shared_ptr<PreparedStatement> statementFor(const QString &sql, int valueCount);
    std::shared_ptr<PreparedStatement> prepare(const QString &sql);
    void keep(const QString &sql, const std::shared_ptr<PreparedStatement> &statement);
    void forget(const QString &sql, const std::shared_ptr<PreparedStatement> &statement);
    void dropLeastRecentlyUsed();

    QSqlDatabase m_db;
    QString m_connectionName;
    QString m_fileName;
    DatabaseLocation m_location;
    int m_depth = 0;
    QList<TableCursor *> m_cursors;
    QHash<QString, std::shared_ptr<PreparedStatement>> m_statements;
    int m_cacheCapacity = 100;
    quint64 m_useClock = 0;
    quint64 m_prepareCount = 0;
    std::atomic<quint64> m_busyRetries = 0;
};

// Rolls back everything since construction unless commit() was called.
class Transaction
{
public:
    explicit Transaction(Database &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    Database &m_db;
    bool m_done = false;
};

} // namespace velora
