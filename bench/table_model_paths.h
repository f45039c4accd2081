#pragma once

// The list paths that the lazily fetching table model replaces: the ONE file to
// change when Database::table() and TableModel arrive. Everything else in
// bench/ (the shops, the hand-written queries, the timing and the counters)
// stays as it is.
//
// Today a list reads every row through Database::rows() (the member list
// below) or fills a QStandardItemModel with all of them (the list windows).
// When the table model lands:
//  - add a path to MemberFirstScreenPaths() that opens the member list through
//    Database::table() and TableModel and returns its first screen; keep the
//    Database::rows() path while the old code exists, and keep the
//    QSqlQueryModel path: it is the yardstick;
//  - adapt WaitUntilListShown() if the windows' model needs more than its
//    first fetch before the first screen can be painted.

#include "core/db/database.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

QT_BEGIN_NAMESPACE
class QTableView;
QT_END_NAMESPACE

namespace velora::bench {

// The first screen of a list: the display texts of its first rows.
using ScreenRows = QVector<QStringList>;

// The member list as the member management window shows it: every customer,
// newest first, with the card type, sex and card state by name.
QString MemberListSql();
// The columns the window shows, in its order.
QStringList MemberListColumns();

// One way of opening the member list and getting its first `rows` rows ready
// to show.
struct FirstScreenPath
{
    QString name;
    std::function<ScreenRows(Database &db, int rows)> open;
};
QVector<FirstScreenPath> MemberFirstScreenPaths();

// How many rows a first screen holds.
constexpr int kFirstScreenRows = 40;

// Lets the window lay out and paint, and waits until its grid shows the first
// screen (or every row when there are fewer). False when the rows never come.
bool WaitUntilListShown(QTableView *grid, int expectedRows);

} // namespace velora::bench
