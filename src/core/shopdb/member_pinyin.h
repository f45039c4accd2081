#pragma once

#include <QString>

namespace velora {

class Database;

// BASE_KH.PY: the pinyin initials of the member's NAME as stored, upper case
// (PinyinInitials; empty for no name). The member search finds members by it
// instead of working the initials out of every name. Whatever writes NAME
// writes PY from it in the same statement.
QString MemberPinyin(const QString &name);

// Writes PY of every stored member from NAME, a batch of rows at a time,
// inside the caller's transaction: the step of the migration that adds the
// column.
void FillMemberPinyin(Database &db);

} // namespace velora
