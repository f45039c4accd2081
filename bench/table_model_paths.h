#pragma once

// The ways a list can be opened, side by side: the program's table model over
// a lazily read cursor, every row read into a table first, and Qt's own lazy
// QSqlQueryModel as the yardstick.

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
