#include "table_model_paths.h"

#include "core/dictionary/dictionary.h"
#include "ui/widgets/table_model.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>

using namespace Qt::Literals::StringLiterals;

namespace velora::bench {

QString MemberListSql()
{
    // Newest first: the member code is the row's ID, so ID order is code order.
    return u"SELECT BASE_KH.*, (SELECT NAME FROM BASE_CARD WHERE BM = BASE_KH.HYCARD) AS "
           "HYCARD_C, %1 AS SEX_C, %2 AS KST_C FROM BASE_KH ORDER BY BASE_KH.ID DESC"_s.arg(
               Dictionary::NameSql(Dict::Sex, u"BASE_KH.SEX"_s),
               Dictionary::NameSql(Dict::CardState, u"BASE_KH.KST"_s));
}

QStringList MemberListColumns()
{
    return {u"CARDNO"_s, u"BM"_s,   u"NAME"_s,     u"HYCARD_C"_s, u"SEX_C"_s,   u"KST_C"_s,
            u"KYE"_s,    u"KYC"_s,  u"KJF"_s,      u"KKDATE"_s,   u"BDAY"_s,    u"TEL"_s,
            u"IDCARD"_s, u"ADDR"_s, u"POSTCODE"_s, u"MDATE"_s,    u"OPT_MAN"_s, u"MOD_MAN"_s,
            u"QQ"_s,     u"MAIL"_s, u"SM"_s};
}

namespace {

// Every row read into one table first, the first screen taken from it: what
// a list costs when it does not fetch lazily.
ScreenRows throughWholeTable(Database &db, int rows)
{
    const Table all = db.table(MemberListSql());
    QVector<int> columns;
    for (const QString &c : MemberListColumns())
        columns << all.columnIndex(c);
    ScreenRows screen;
    for (int r = 0; r < rows && r < all.rowCount(); ++r) {
        QStringList texts;
        for (int c : columns)
            texts << all.value(r, c).toString();
        screen << texts;
    }
    return screen;
}

// The program's lists: the table model over a cursor, which reads its first
// batch only.
ScreenRows throughTableModel(Database &db, int rows)
{
    TableModel model;
    QList<TableModel::Column> columns;
    for (const QString &c : MemberListColumns())
        columns << TableModel::Column{c, c};
    model.setColumns(columns);
    model.setCursor(db.cursor(MemberListSql()));
    while (model.rowCount() < rows && model.canFetchMore({}))
        model.fetchMore({});
    ScreenRows screen;
    for (int r = 0; r < rows && r < model.rowCount(); ++r) {
        QStringList texts;
        for (int c = 0; c < model.columnCount(); ++c)
            texts << model.data(model.index(r, c)).toString();
        screen << texts;
    }
    return screen;
}

// Qt's own lazily fetching model: the yardstick.
ScreenRows throughQueryModel(Database &db, int rows)
{
    QSqlQueryModel model;
    model.setQuery(MemberListSql(), db.connection());
    while (model.rowCount() < rows && model.canFetchMore())
        model.fetchMore();
    const QSqlRecord record = model.record();
    QVector<int> columns;
    for (const QString &c : MemberListColumns())
        columns << record.indexOf(c);
    ScreenRows screen;
    for (int r = 0; r < rows && r < model.rowCount(); ++r) {
        QStringList texts;
        for (int c : columns)
            texts << model.data(model.index(r, c)).toString();
        screen << texts;
    }
    return screen;
}

} // namespace

QVector<FirstScreenPath> MemberFirstScreenPaths()
{
    return {
        {u"TableModel"_s, throughTableModel},
        {u"Database::table"_s, throughWholeTable},
        {u"QSqlQueryModel"_s, throughQueryModel},
    };
}

bool WaitUntilListShown(QTableView *grid, int expectedRows)
{
    const int wanted = qMin(expectedRows, kFirstScreenRows);
    QDeadlineTimer deadline(30'000);
    // Layout, the delayed item layout and the first paint are posted events.
    QApplication::processEvents();
    while (grid->model()->rowCount() < wanted) {
        if (deadline.hasExpired())
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

} // namespace velora::bench
