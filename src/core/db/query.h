#pragma once

#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

namespace velora {

// A prepared statement as Database keeps it between runs. While a Query has
// it, `inUse` keeps the cache from handing it to anyone else.
struct PreparedStatement
{
    std::optional<QSqlQuery> query; // empty once a caller took it for good
    int valueCount = -1;            // values bound at the last run
    bool inUse = false;
    quint64 lastUse = 0;
};

// The result of Database::exec(): a statement lent by the connection's cache
// for as long as the caller reads from it. Dropping the Query resets the
// statement (so that it holds no read lock) and gives it back for reuse.
// Converting it to a QSqlQuery hands the statement over for good.
class Query
{
public:
    Query() = default;
    explicit Query(std::shared_ptr<PreparedStatement> statement);
    Query(Query &&other) noexcept;
    Query &operator=(Query &&other) noexcept;
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;
    ~Query();

    bool next() { return sqlQuery().next(); }
    QVariant value(int index) const { return sqlQuery().value(index); }
    QVariant value(const QString &name) const { return sqlQuery().value(name); }
    bool isNull(int index) const { return sqlQuery().isNull(index); }
    QSqlRecord record() const { return sqlQuery().record(); }
    QVariant lastInsertId() const { return sqlQuery().lastInsertId(); }
    int numRowsAffected() const { return sqlQuery().numRowsAffected(); }
    bool isActive() const { return sqlQuery().isActive(); }

    // The statement itself, for code that takes a QSqlQuery; it stays lent.
    QSqlQuery &sqlQuery() { return *m_statement->query; }
    const QSqlQuery &sqlQuery() const { return *m_statement->query; }

    // For `QSqlQuery q = db.exec(...)`: the caller owns the statement from
    // now on and the cache prepares the text afresh next time.
    operator QSqlQuery() &&;

private:
    void release();

    std::shared_ptr<PreparedStatement> m_statement;
};

} // namespace velora
