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

// The code an editor offers for a new row: the table's letter followed by
// (the ID of the row whose BM sorts last as text, plus 1); an empty table
// gives the letter and 1. Codes sort as text, so with F1 ... F10 the row of
// F9 decides and the proposal may be a code that exists already; the
// editor's duplicate test refuses it and the user types another one.
// Throws DbError when the table cannot be read.
QString ProposeCode(Database &db, CodeTable table);

// Table name and letter of a master table.
QString CodeTableName(CodeTable table);
QString CodePrefix(CodeTable table);

} // namespace velora
