#include "ui/widgets/frozen_columns.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace velora;

TEST(FrozenColumns, FirstColumnsStayWhileTheGridScrolls)
{
    QStandardItemModel model(60, 12);
    for (int r = 0; r < 60; ++r)
        for (int c = 0; c < 12; ++c)
            model.setItem(r, c, new QStandardItem(QStringLiteral("%1/%2").arg(r).arg(c)));
    QTableView grid;
    grid.verticalHeader()->setMinimumSectionSize(10);
    grid.verticalHeader()->setDefaultSectionSize(17);
    grid.setModel(&model);
    grid.resize(420, 300);
    for (int c = 0; c < 12; ++c)
        grid.setColumnWidth(c, 80);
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
