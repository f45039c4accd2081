#pragma once

#include <QString>

namespace velora {

class Database;

// The master tables whose editors propose a code for a new row.
enum class CodeTable {
    Category,    // BASE_LB, "L"
    ServiceItem, // BASE_FW, "F"
    Product,     // BASE_CP, "P"
    Supplier,    // BASE_CJ, "C"
    Employee,    // BASE_YG, "Y"
    CardType,    // BASE_CARD, "H"
};

// The code an editor offers for a new row: the table's letter followed by the
// largest number among the codes written as that letter and digits ("H7",
// "H010"), plus one; an empty table gives the letter and 1. Codes whose tail
// is no plain number ("H1a", "H 7") do not count, and a code that exists in
// another letter case or with spaces around is never proposed: the number goes
// up until the proposal is free.
// Throws DbError when the table cannot be read.
QString ProposeCode(Database &db, CodeTable table);

// Table name and letter of a master table.
QString CodeTableName(CodeTable table);
QString CodePrefix(CodeTable table);

} // namespace velora
