/*
 * Tests FrozenColumns, which lays an overlay QTableView over the first N columns of a grid. The
 * overlay hides every other column and is as wide as the frozen columns together. It follows the
 * grid's row heights, vertical scrolling, selection and frozen column widths, and the grid follows
 * its vertical scrolling in turn. The second test feeds the grid from a TableModel that reads a
 * database cursor in batches, to check that rows fetched later still line up.
 */
#include "support/temp_shop.h"
#include "ui/widgets/frozen_columns.h"
#include "ui/widgets/table_model.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace velora;

TEST(FrozenColumns, FirstColumnsStayWhileTheGridScrolls)
{
    // A 60 by 12 model whose cells read "row/column", so moves are easy to see.
    QStandardItemModel model(60, 12);
    for (int r = 0; r < 60; ++r)
        for (int c = 0; c < 12; ++c)
            model.setItem(r, c, new QStandardItem(QStringLiteral("%1/%2").arg(r).arg(c)));
    QTableView grid;
    grid.verticalHeader()->setMinimumSectionSize(10);
    grid.verticalHeader()->setDefaultSectionSize(17);
    grid.setModel(&model);
    // Twelve 80-pixel columns make 960 pixels in a 420-pixel view, so there is horizontal
    // scrolling.
    grid.resize(420, 300);
    for (int c = 0; c < 12; ++c)
        grid.setColumnWidth(c, 80);
    // With four frozen columns the overlay shows columns 0 to 3 and is 4 × 80 = 320 wide.
    FrozenColumns frozen(&grid, 4);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));

    QTableView *overlay = frozen.overlay();
    for (int c = 0; c < 12; ++c)
        EXPECT_EQ(overlay->isColumnHidden(c), c >= 4) << c;
    EXPECT_EQ(overlay->width(), 4 * 80);
    // Rows line up with the grid's.
    EXPECT_EQ(overlay->rowHeight(5), grid.rowHeight(5));
    EXPECT_EQ(overlay->rowViewportPosition(5), grid.rowViewportPosition(5));

    // Sideways: the grid moves, the frozen columns do not.
    grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
    // At the right end of the scroll, column 0 is no longer at x = 1 in the grid, but it still is
    // in the overlay.
    EXPECT_NE(grid.columnAt(1), 0);
    EXPECT_EQ(overlay->columnAt(1), 0);
    // Up and down: both move together, either way round.
    grid.verticalScrollBar()->setValue(20);
    EXPECT_EQ(overlay->verticalScrollBar()->value(), 20);
    overlay->verticalScrollBar()->setValue(7);
    EXPECT_EQ(grid.verticalScrollBar()->value(), 7);
    // The two share the selection.
    grid.setCurrentIndex(model.index(9, 6));
    EXPECT_EQ(overlay->selectionModel()->currentIndex().row(), 9);
    // A frozen column resized on the grid follows in the overlay.
    grid.setColumnWidth(0, 120);
    EXPECT_EQ(overlay->columnWidth(0), 120);
    EXPECT_EQ(overlay->width(), 120 + 3 * 80);
}

// Rows a list reads as it scrolls line up in the frozen part too.
TEST(FrozenColumns, RowsReadLaterLineUpWithTheGrid)
{
    test::TempShop shop;
    Database &db = shop.db();
    db.exec(QStringLiteral("CREATE TABLE T (A TEXT, B TEXT, C TEXT)"));
    // The recursive query inserts 1000 rows, from a1/b1/c1 up to a1000/b1000/c1000.
    db.exec(QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s "
                           "WHERE i < 1000) INSERT INTO T SELECT 'a' || i, 'b' || i, 'c' || i "
                           "FROM s"));
    TableModel model;
    model.setCursor(db.cursor(QStringLiteral("SELECT * FROM T")));
    QTableView grid;
    grid.verticalHeader()->setDefaultSectionSize(20);
    grid.setModel(&model);
    grid.resize(300, 200);
    grid.setRowHeight(3, 33);
    FrozenColumns frozen(&grid, 1);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QTableView *overlay = frozen.overlay();
    EXPECT_EQ(overlay->rowHeight(3), 33);

    // The cursor model has not read all 1000 rows at first, so more can be fetched.
    ASSERT_TRUE(model.canFetchMore({}));
    const int before = model.rowCount();
    model.fetchMore({});
    ASSERT_GT(model.rowCount(), before);
    // Row before + 5 exists only after the fetch. Processing events lets the overlay take on the
    // new rows and the 41-pixel height before the scroll to row before.
    grid.setRowHeight(before + 5, 41);
    QCoreApplication::processEvents();
    grid.verticalScrollBar()->setValue(before);
    QCoreApplication::processEvents();
    EXPECT_EQ(overlay->model()->rowCount(), model.rowCount());
    EXPECT_EQ(overlay->rowHeight(before + 5), 41);
    EXPECT_EQ(overlay->rowViewportPosition(before + 5), grid.rowViewportPosition(before + 5));
    EXPECT_EQ(overlay->verticalScrollBar()->value(), grid.verticalScrollBar()->value());
}
