#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QVector>

#include <stdexcept>

namespace velora {

// Thrown by every Database call that fails. Operations let it travel up to the
// outermost Transaction (which rolls back) and turn it into a refusal message.
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

using Row = QVariantMap;
using Rows = QVector<Row>;

// The one connection of a program run. Every statement is prepared and takes
// its values as bound parameters; user text never becomes SQL text.
class Database
{
public:
    Database();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens (and creates) the SQLite file in WAL mode with a busy timeout.
    // Returns false and fills *error when the file cannot be opened.
    bool open(const QString &fileName, QString *error = nullptr);
    void close();
    bool isOpen() const;
    QString fileName() const { return m_fileName; }

    // Runs one statement; throws DbError on failure. The query is positioned
    // before the first row.
    QSqlQuery exec(const QString &sql, const QVariantList &values = {});
    // First column of the first row, or an invalid QVariant when there is none.
    QVariant scalar(const QString &sql, const QVariantList &values = {});
    // First row (column names as keys), empty when there is none.
    Row row(const QString &sql, const QVariantList &values = {});
    Rows rows(const QString &sql, const QVariantList &values = {});
    // exec() for INSERT; returns the new row's ID.
    qint64 insert(const QString &sql, const QVariantList &values = {});
    // exec() for UPDATE/DELETE; returns the number of rows changed.
    int change(const QString &sql, const QVariantList &values = {});

    int userVersion();
    void setUserVersion(int version);

    QSqlDatabase &connection() { return m_db; }

    // Transaction nesting: the outermost level uses BEGIN, inner levels savepoints.
    void begin();
    void commit();
    void rollback();
    int transactionDepth() const { return m_depth; }

private:
    QSqlDatabase m_db;
    QString m_connectionName;
    QString m_fileName;
    int m_depth = 0;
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
