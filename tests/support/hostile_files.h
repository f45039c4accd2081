#pragma once

#include <QByteArray>
#include <QString>

namespace velora::test {

// Small files built to exhaust a reader: each is a few kilobytes, and each
// has been seen to crash, hang or exhaust the memory of a reader that trusts
// it. Shared by the reader tests and the fuzz corpus (fuzz/make_crash_corpus).

// An .xlsx whose one shared string nests `levels` rich-text runs.
bool WriteDeeplyNestedXlsx(const QString &path, int levels);

// An .xlsx whose sheet "sheet2" holds one number in column `column` (as
// "ZZZ") on each of `rows` rows.
bool WriteFarColumnXlsx(const QString &path, const QString &column, int rows);

// An .xlsx whose sheet "sheet2" unpacks to `unpackedBytes` of blanks around
// one cell: deflate packs it about a thousand to one.
bool WriteZipBombXlsx(const QString &path, qint64 unpackedBytes);

// An .xls whose empty sheet "sheet2" claims `claimedRows` rows.
bool WriteForgedRowCountXls(const QString &path, quint32 claimedRows);

} // namespace velora::test
