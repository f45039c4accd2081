#include "database.h"

#include <QAtomicInt>
#include <QSqlError>
#include <QSqlRecord>

namespace velora {

namespace {
QAtomicInt g_connectionSerial;

QString describe(const QSqlError &e)
{
    QString text = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    return text.trimmed();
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

bool Database::open(const QString &fileName, QString *error)
{
    close();
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    m_db.setDatabaseName(fileName);
    m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!m_db.open()) {
        if (error)
            *error = describe(m_db.lastError());
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        return false;
    }
    m_fileName = fileName;
    try {
        exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
    } catch (const DbError &e) {
        if (error)
            *error = e.message();
        close();
        return false;
    }
    return true;
}

void Database::close()
{
    // Open cursors keep the rows they have not handed out yet.
    settleCursors();
    if (!m_db.isValid())
        return;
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

QSqlQuery Database::exec(const QString &sql, const QVariantList &values)
{
    if (!isOpen())
        throw DbError(QStringLiteral("数据库没有打开"));
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw DbError(describe(q.lastError()));
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec())
        throw DbError(describe(q.lastError()));
    return q;
}

QVariant Database::scalar(const QString &sql, const QVariantList &values)
{
    QSqlQuery q = exec(sql, values);
    if (q.next())
        return q.value(0);
    return {};
}

Record Database::row(const QString &sql, const QVariantList &values)
{
    QSqlQuery q = exec(sql, values);
    if (!q.next())
        return {};
    const QSqlRecord rec = q.record();
    QStringList names;
    QVector<QVariant> row;
    names.reserve(rec.count());
    row.reserve(rec.count());
    for (int i = 0; i < rec.count(); ++i) {
        names << rec.fieldName(i);
        row << q.value(i);
    }
    return Record(QSharedPointer<const TableColumns>::create(std::move(names)), std::move(row));
}

Table Database::table(const QString &sql, const QVariantList &values)
{
    return cursor(sql, values).fetchAll();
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
    QSqlQuery q = exec(sql, values);
    return q.lastInsertId().toLongLong();
}

int Database::change(const QString &sql, const QVariantList &values)
{
    if (m_depth == 0)
        settleCursors();
    QSqlQuery q = exec(sql, values);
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
