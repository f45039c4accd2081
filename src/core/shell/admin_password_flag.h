#pragma once

#include <QString>

namespace velora {

class Database;

// Whether admin still has the initial password, as the login window's hint
// line needs to know before anyone logs in. Checking the stored hash costs a
// PBKDF2 run, most of the time it takes the login window to appear, so the
// answer is kept in BASE_SET and rewritten with every write of admin's
// password.

// Reads the kept answer. A shop made before it was kept has none: the stored
// hash is checked this once and the answer written for next time. Throws
// DbError when the settings cannot be read.
bool AdminHasInitialPassword(Database &db);

// Every write of admin's password calls this with the new password, inside
// the transaction of that write.
void NoteAdminPassword(Database &db, const QString &newPassword);

} // namespace velora
