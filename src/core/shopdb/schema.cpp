#include "schema.h"

#include "core/db/database.h"
#include "core/shopdb/migrations.h"
#include "core/shopdb/seed.h"

namespace velora {

int LatestSchemaVersion()
{
    return static_cast<int>(SchemaMigrations().size());
}

void MigrateSchema(Database &db)
{
    const auto &migrations = SchemaMigrations();
    int version = db.userVersion();
    if (version > LatestSchemaVersion())
        throw DbError(QStringLiteral("数据库版本(%1)比程序新，请升级程序").arg(version));
    for (; version < LatestSchemaVersion(); ++version) {
        for (const QString &statement : migrations.at(version))
            db.exec(statement);
        db.setUserVersion(version + 1);
    }
}

Result<void> PrepareDatabase(Database &db)
{
    try {
        Transaction tx(db);
        const bool isNew = db.userVersion() == 0;
        MigrateSchema(db);
        if (isNew)
            SeedDatabase(db);
        tx.commit();
    } catch (const DbError &e) {
        return Result<void>::refuse(
            QStringLiteral("无法连接数据库，请检查配置。\n%1").arg(e.message()));
    }
    return Result<void>::success();
}

} // namespace velora
