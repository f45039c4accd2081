#pragma once

#include "core/base/result.h"
#include "core/db/database.h"

#include <QString>

namespace velora {

// A database named on velora-shop-copy's command line.
struct ShopCopyPlace
{
    DatabaseLocation location;
    // The shop folder, when the argument named one (its data/ folder may have
    // to be created for a new database); empty otherwise.
    QString shopFolder;
};

// What one argument names:
//  - postgresql://user@host[:port]/name (also postgres://): a server
//    database. The host may be the folder of a Unix socket, written
//    percent-encoded (postgresql://velora@%2Fvar%2Frun%2Fpostgresql/shop) or
//    as a query (postgresql://velora@/shop?host=/var/run/postgresql); port
//    may be given as ?port= too. The password is never taken from the
//    command line, where other accounts and the shell's history could read
//    it: an address holding one is refused. It is `environmentPassword`
//    (PGPASSWORD) instead;
//  - an existing folder: a shop folder, whose config.ini [Database] says
//    where its database is (else its data file; a server password missing
//    from config.ini is `environmentPassword` as well);
//  - anything else: the path of a SQLite database file.
// Nothing is opened or created here.
Result<ShopCopyPlace> ResolveShopCopyPlace(const QString &argument,
                                           const QString &environmentPassword);

} // namespace velora
