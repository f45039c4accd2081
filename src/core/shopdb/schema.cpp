#include "schema.h"

#include "core/db/database.h"
#include "core/db/sql_dialect.h"
#include "core/shopdb/migrations.h"
#include "core/shopdb/seed.h"

namespace velora {

namespace {

// Unique indexes that migrations add to tables the old program filled without
// one. Where stored documents already share a number the index is left out
// rather than the shop refused or its documents renumbered: those are the
// shop's records (receipts were printed with those numbers, detail rows point
// at them), and the plain indexes of migration 1 keep the lookups fast. New
// numbers stay unique all the same: NextDocNo skips every stored number and
// runs inside the writer's transaction.
struct LateUniqueIndex
{
    QString name;
    QString documents; // how the warning names the documents
    // (DLB or NULL, number, count) for every number stored more than once
    QString duplicatesSql;
};

const QVector<LateUniqueIndex> &lateUniqueIndexes()
{
    static const QVector<LateUniqueIndex> list = {
        {QStringLiteral("UX_XS_DAN_DNO"), QStringLiteral("销售单号"),
         QStringLiteral("SELECT NULL, DNO, COUNT(*) FROM XS_DAN WHERE DNO IS NOT NULL "
                        "GROUP BY DNO HAVING COUNT(*) > 1 ORDER BY DNO")},
        {QStringLiteral("UX_JXC_DAN_DLB_RU_DNO"), QStringLiteral("库存单号"),
         QStringLiteral("SELECT DLB, RU_DNO, COUNT(*) FROM JXC_DAN "
                        "WHERE DLB IS NOT NULL AND RU_DNO IS NOT NULL "
                        "GROUP BY DLB, RU_DNO HAVING COUNT(*) > 1 ORDER BY DLB, RU_DNO")},
    };
    return list;
}

QString stockKind(const QVariant &dlb)
{
    switch (dlb.toInt()) {
    case 1:
        return QStringLiteral("入库单");
    case 2:
        return QStringLiteral("出库单");
    case 3:
        return QStringLiteral("盘点单");
    }
    return QStringLiteral("库存单据%1").arg(dlb.toString());
}

// The warning for an index the stored rows break, or an empty string when
// they do not.
QString duplicatesWarning(Database &db, const LateUniqueIndex &index)
{
    constexpr int kNamed = 20;
    QStringList named;
    int total = 0;
    for (Query q = db.exec(index.duplicatesSql); q.next(); ++total) {
        if (total >= kNamed)
            continue;
        const QString kind = q.value(0).isNull() ? QString() : stockKind(q.value(0));
        named << QStringLiteral("%1“%2”（%3张）")
                     .arg(kind, q.value(1).toString(), q.value(2).toString());
    }
    if (total == 0)
        return {};
    QString list = named.join(QStringLiteral("、"));
    if (total > kNamed)
        list += QStringLiteral("等共%1个").arg(total);
    return QStringLiteral("%1重复：%2。这些单据保持原样，未建立唯一索引 %3")
        .arg(index.documents, list, index.name);
}

// The guard of a CREATE statement, or nullptr when it creates no such index.
const LateUniqueIndex *guardOf(const QString &statement)
{
    for (const LateUniqueIndex &index : lateUniqueIndexes()) {
        if (statement.startsWith(QStringLiteral("CREATE UNIQUE INDEX %1 ").arg(index.name)))
            return &index;
    }
    return nullptr;
}

} // namespace

int LatestSchemaVersion()
{
    return static_cast<int>(SchemaMigrations().size());
}

void MigrateSchema(Database &db, QStringList *warnings)
{
    const auto &migrations = SchemaMigrations();
    int version = db.userVersion();
    if (version > LatestSchemaVersion())
        throw DbError(QStringLiteral("数据库版本(%1)比程序新，请升级程序").arg(version));
    for (; version < LatestSchemaVersion(); ++version) {
        for (const QString &statement : migrations.at(version)) {
            if (const LateUniqueIndex *guard = guardOf(statement)) {
                const QString warning = duplicatesWarning(db, *guard);
                if (!warning.isEmpty()) {
                    if (warnings)
                        warnings->append(warning);
                    continue;
                }
            }
            db.exec(SqlDialect::tableDefinition(db.engine(), statement));
        }
        if (const MigrationStep step = SchemaMigrationStep(version + 1))
            step(db);
        db.setUserVersion(version + 1);
    }
}

QString DatabaseBusyMessage()
{
    return QStringLiteral("数据库正被另一台电脑使用，请稍后重试");
}

namespace {
QString cannotConnect(const QString &detail)
{
    return QStringLiteral("无法连接数据库，请检查配置。\n%1").arg(detail);
}
} // namespace

DatabaseStart StartDatabase(Database &db)
{
    using State = DatabaseStart::State;
    QStringList warnings;
    try {
        if (db.userVersion() != LatestSchemaVersion()) {
            Transaction tx(db);
            const bool isNew = db.userVersion() == 0;
            MigrateSchema(db, &warnings);
            if (isNew)
                SeedDatabase(db);
            tx.commit();
        }
    } catch (const DbError &e) {
        if (e.isBusy())
            return {State::Busy, DatabaseBusyMessage()};
        return {State::Failed, cannotConnect(e.message())};
    }
    for (const QString &w : warnings)
        qWarning("database: %s", qUtf8Printable(w));
    return {State::Ready, warnings.join(u'\n')};
}

DatabaseStart OpenShopDatabase(Database &db, const QString &path, int busyTimeoutMs)
{
    return OpenShopDatabase(db, DatabaseLocation::sqlite(path), busyTimeoutMs);
}

DatabaseStart OpenShopDatabase(Database &db, const DatabaseLocation &location, int busyTimeoutMs)
{
    QString error;
    bool busy = false;
    if (!db.open(location, &error, &busy, busyTimeoutMs)) {
        if (busy)
            return {DatabaseStart::State::Busy, DatabaseBusyMessage()};
        return {DatabaseStart::State::Failed, cannotConnect(error)};
    }
    DatabaseStart started = StartDatabase(db);
    if (started.state != DatabaseStart::State::Ready)
        db.close();
    return started;
}

Result<void> PrepareDatabase(Database &db)
{
    const DatabaseStart started = StartDatabase(db);
    if (started.state != DatabaseStart::State::Ready)
        return Result<void>::refuse(started.message);
    return Result<void>::success(started.message);
}

} // namespace velora
