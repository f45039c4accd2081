#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace velora::test {

// A worksheet for a fixture file. Each cell is a QString (text), an int or
// double (number), a bool (boolean), a QDateTime (a number formatted as a
// date and time) or an invalid QVariant (no cell).
struct FixtureSheet
{
    QString name;
    QList<QVariantList> rows;
    // .xls only: the row count the sheet's dimensions claim (0: the real one).
    quint32 claimedRows = 0;
};

// A zip package of the entries in the given order, stored (uncompressed) or
// deflated.
bool WriteZipFixture(const QString &path, const QList<QPair<QString, QByteArray>> &entries,
                     bool deflated = false);

// An .xlsx workbook laid out as spreadsheet programs save it: package and
// workbook relationships, a date style, and strings either shared (every
// second one as rich-text runs with a phonetic guide) or inline. The sheet
// parts are numbered against the sheet order and the shared strings are
// addressed by an absolute target, so that only a reader that follows the
// relationships finds the right sheet.
enum class XlsxStrings { Shared, Inline };
bool WriteXlsxFixture(const QString &path, const QList<FixtureSheet> &sheets,
                      XlsxStrings strings = XlsxStrings::Shared);

// An Excel 97-2003 (.xls) workbook: a compound document holding a BIFF8
// Workbook stream with a shared string table, NUMBER, BOOLERR and
// date-formatted NUMBER cells. Small sheets only (the string table must fit
// one record).
bool WriteXlsFixture(const QString &path, const QList<FixtureSheet> &sheets);

} // namespace velora::test
