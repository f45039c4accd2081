#pragma once

#include <QString>

namespace velora {

class Database;

// The password the admin account is created with; the login hint names it
// while admin still has it, and the first login with it asks for a new one.
QString InitialAdminPassword();

// The BASE_SET item that reads "1" while admin still has the initial password
// and "0" once it has another (kept by core/shell/admin_password_flag.h).
QString InitialPasswordFlagItem();

// Writes the starting rows of a new shop: dictionary, menu/permission nodes,
// base categories, the admin account, the shop row, payroll items, attendance
// marks and the default BASE_SET items. Throws DbError; run it in a transaction.
void SeedDatabase(Database &db);

// The dictionary rows alone (what an initialisation keeps).
void SeedDictionary(Database &db);

} // namespace velora
