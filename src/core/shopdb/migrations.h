#pragma once

#include <QStringList>
#include <QVector>

namespace velora {

class Database;

// Migration N (1-based) is element N-1: the statements that take a database
// from user_version N-1 to N. Append new migrations; never edit a released one.
const QVector<QStringList> &SchemaMigrations();

// Work of migration N that its statements cannot do (values computed in the
// program), run by MigrateSchema right after them in the same transaction;
// nullptr for a migration that has none.
using MigrationStep = void (*)(Database &db);
MigrationStep SchemaMigrationStep(int migration);

} // namespace velora
