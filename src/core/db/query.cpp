#include "core/db/query.h"

#include <utility>

namespace velora {

Query::Query(std::shared_ptr<PreparedStatement> statement) : m_statement(std::move(statement)) {}

Query::Query(Query &&other) noexcept : m_statement(std::exchange(other.m_statement, nullptr)) {}

Query &Query::operator=(Query &&other) noexcept
{
    if (this != &other) {
        release();
        m_statement = std::exchange(other.m_statement, nullptr);
    }
    return *this;
}

Query::~Query()
{
    release();
}

Query::operator QSqlQuery() &&
{
    QSqlQuery out = std::move(*m_statement->query);
    m_statement->query.reset();
    release();
    return out;
}

void Query::release()
{
    if (!m_statement)
        return;
    // A statement left mid-result keeps its read transaction open, which holds
    // back WAL checkpoints and makes VACUUM on this connection fail.
    if (m_statement->query)
        m_statement->query->finish();
    m_statement->inUse = false;
    m_statement.reset();
}

} // namespace velora
