#pragma once

#include "core/db/database.h"

#include <QString>

namespace velora {

// The few places where the two engines need different SQL text. Everything
// else the services write runs on both as it stands.
namespace SqlDialect {

// A table definition written for SQLite, as the engine wants it: on
// PostgreSQL identity keys, double precision for REAL (its REAL is a float)
// and the local time as ISO text for datetime('now','localtime').
QString tableDefinition(DatabaseEngine engine, const QString &sqliteDdl);

// "column contains the bound text, whatever the case", with the bound value
// made by containsPattern(): UPPER(COALESCE(column, '')) LIKE ? ESCAPE '\'.
QString containsIgnoringCase(const QString &column);
// The value for containsIgnoringCase(): the text upper-cased, its LIKE
// wildcards escaped, between two "%".
QString containsPattern(const QString &text);

// " FOR UPDATE" on PostgreSQL, nothing on SQLite: appended to a SELECT whose
// rows the transaction goes on to write back from what it read. The server
// then holds those rows against other desks until commit; on SQLite the
// transaction holds the whole file since BEGIN IMMEDIATE, and the engine
// knows no such clause.
QString forUpdate(DatabaseEngine engine);

} // namespace SqlDialect

} // namespace velora
