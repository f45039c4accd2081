#pragma once

#include "core/db/database.h"

#include <QString>

namespace velora {

// The few places where the two engines need different SQL text. Everything
// else the services write runs on both as it stands.
namespace SqlDialect {

// A table definition written for SQLite, as the engine wants it: on
// PostgreSQL identity keys, double precision for REAL (its REAL is a float),
// the local time as ISO text for the local-time column defaults and the byte
// order "C" for COLLATE BINARY (the order startsWith() ranges over).
QString tableDefinition(DatabaseEngine engine, const QString &sqliteDdl);

// "column contains the bound text, whatever the case", with the bound value
// made by containsPattern(): UPPER(COALESCE(column, '')) LIKE ? ESCAPE '\'.
QString containsIgnoringCase(const QString &column);
// The value for containsIgnoringCase(): the text upper-cased, its LIKE
// wildcards escaped, between two "%".
QString containsPattern(const QString &text);

// "expression begins with the bound text", with the values made by
// startsWithValues(): a range over the expression's values in byte order,
// which an index on the expression in that order serves on either engine
// (on SQLite with its default BINARY collation; on PostgreSQL the index and
// the comparison say COLLATE "C", since in a language's collation the values
// between "ab" and "ab" + the last character are not only those beginning
// with "ab"). The text is no pattern: "%" and "_" are characters like any
// other. Both bounds pass through UPPER() when upperBounds is set, so that
// an expression kept in upper case (UPPER(NAME), the pinyin initials) is
// compared with the text folded by the engine's own rule.
QString startsWith(DatabaseEngine engine, const QString &expression, bool upperBounds = false);
// The two values for startsWith(): the text, and the text followed by the
// last code point (U+10FFFF, a noncharacter no name holds), above every
// value that begins with the text. The caller sends no empty text: every
// value begins with it.
QVariantList startsWithValues(const QString &text);

// " FOR UPDATE" on PostgreSQL, nothing on SQLite: appended to a SELECT whose
// rows the transaction goes on to write back from what it read. The server
// then holds those rows against other desks until commit; on SQLite the
// transaction holds the whole file since BEGIN IMMEDIATE, and the engine
// knows no such clause.
QString forUpdate(DatabaseEngine engine);

} // namespace SqlDialect

} // namespace velora
