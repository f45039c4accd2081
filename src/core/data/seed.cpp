/*
 * Provides the first administrator's password text and the seeding entry point, which calls
 * SeedDictionary.
 */
#include "core/data/seed.h"

#include "core/data/database.h"
#include "core/data/password_hash.h"

namespace velora {

QString InitialAdminPassword()
{
    return QStringLiteral("admin");
}

void SeedDictionary(Database &) {}

void SeedDatabase(Database &db)
{
    SeedDictionary(db);
}

} // namespace velora
