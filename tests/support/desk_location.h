#pragma once

#include "core/db/database.h"

#include <QStringList>

#include <optional>

namespace velora::test {

// How a test tells a desk process where the shop database is: "--file PATH"
// for a SQLite file, "--server HOST PORT NAME USER" for a database on a
// server. Never a password: the test cluster trusts its users, and a
// password on a command line is there for every process to read.
inline QStringList LocationArguments(const DatabaseLocation &location)
{
    if (location.engine == DatabaseEngine::Sqlite)
        return {QStringLiteral("--file"), location.file};
    return {QStringLiteral("--server"), location.host, QString::number(location.port),
            location.name, location.user};
}

// Takes the arguments of LocationArguments() off the front of `args`;
// nullopt when they are not there.
inline std::optional<DatabaseLocation> TakeLocation(QStringList &args)
{
    if (args.size() >= 2 && args.at(0) == u"--file") {
        const DatabaseLocation l = DatabaseLocation::sqlite(args.at(1));
        args.remove(0, 2);
        return l;
    }
    if (args.size() >= 5 && args.at(0) == u"--server") {
        DatabaseLocation l;
        l.engine = DatabaseEngine::Postgres;
        l.host = args.at(1);
        bool ok = false;
        l.port = args.at(2).toInt(&ok);
        l.name = args.at(3);
        l.user = args.at(4);
        args.remove(0, 5);
        if (!ok)
            return std::nullopt;
        return l;
    }
    return std::nullopt;
}

} // namespace velora::test
