/*
 * Tests InPlaceGridEdits, which tracks the table rows that hold unsaved edits and asks on close
 * whether to save them. The Grid fixture connects the model's itemChanged signal to markPending,
 * so every item change marks its row, as a window would. Row insertions, removals and model resets
 * must shift or drop those marks. confirmClose commits any open editor, asks a three-way question
 * through the scripted message boxes and calls the given save function when the answer is Yes.
 */
#include "ui/widgets/commit_open_editor.h"
#include "ui/widgets/in_place_grid_edits.h"

#include "support/qt_printers.h"
#include "support/scripted_message_boxes.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace velora {
namespace {

using Answer = MessageBox::Answer;

// A grid as a window builds it: every change the user types is reported.
struct Grid
{
    QStandardItemModel model{3, 2};
    QTableView view;
    InPlaceGridEdits *edits = nullptr;

    Grid()
    {
        view.setModel(&model);
        edits = new InPlaceGridEdits(&view);
        // edits is the context object, so the connection lasts only as long as edits exists.
        QObject::connect(&model, &QStandardItemModel::itemChanged, edits,
                         [this](QStandardItem *item) { edits->markPending(item->row()); });
    }
};

TEST(InPlaceGridEdits, PendingRowsFollowInsertionsAndRemovals)
{
    Grid g;
    EXPECT_FALSE(g.edits->hasPending());
    // setItem emits itemChanged, so row 1 is marked through the connection instead of by a direct
    // call.
    g.model.setItem(1, 1, new QStandardItem(u"0571-87654321"_s));
    g.edits->markPending(2);
    g.edits->markPending(2); // once is enough
    // Row 7 is outside the three-row model and is ignored.
    g.edits->markPending(7); // no such row
    EXPECT_EQ(g.edits->pendingRows(), (QList<int>{1, 2}));

    // Inserting a row at 0 moves the marks on rows 1 and 2 down to 2 and 3.
    g.model.insertRow(0);
    EXPECT_EQ(g.edits->pendingRows(), (QList<int>{2, 3}));
    EXPECT_TRUE(g.edits->isPending(3));
    EXPECT_FALSE(g.edits->isPending(1));

    // Removing row 2 drops its mark and moves the mark on row 3 up to 2.
    g.model.removeRow(2);
    EXPECT_EQ(g.edits->pendingRows(), (QList<int>{2}));
    g.edits->markStored(2);
    EXPECT_FALSE(g.edits->hasPending());

    g.edits->markPending(0);
    // A reset drops every mark, and so does cutting the row count to zero.
    g.model.clear(); // a reset model holds none of the edited rows
    EXPECT_FALSE(g.edits->hasPending());
    g.model.setRowCount(2);
    g.edits->markPending(1);
    g.model.setRowCount(0); // read again from the start
    EXPECT_FALSE(g.edits->hasPending());
}

TEST(InPlaceGridEdits, ClosingAsksOnlyAboutUnsavedEditsAndFollowsTheAnswer)
{
    struct Case
    {
        const char *name;
        QList<Answer> choices;
        bool saveSucceeds;
        bool closes;
        int saves;
        bool stillPending;
    };
    // Fields: the answer given, whether save succeeds, whether the window may close, the expected
    // save count and whether the row stays marked. A Yes whose save fails keeps the window open
    // and the mark in place.
    const Case cases[] = {
        {"yes", {Answer::Yes}, true, true, 1, false},
        {"yes, refused", {Answer::Yes}, false, false, 1, true},
        {"no", {Answer::No}, true, true, 0, false},
        {"cancel", {Answer::Cancel}, true, false, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::ScriptedMessageBoxes boxes;
        boxes.choices = c.choices;
        Grid g;
        int saves = 0;
        // The save clears the mark on row 0 only when it succeeds, as a real save would.
        const auto save = [&] {
            ++saves;
            if (c.saveSucceeds)
                g.edits->markStored(0);
            return c.saveSucceeds;
        };
        // Nothing typed: no question.
        EXPECT_TRUE(g.edits->confirmClose(save));
        EXPECT_TRUE(boxes.shown.isEmpty());

        // This setItem marks row 0 through itemChanged, so the next confirmClose has a pending row
        // to ask about.
        g.model.setItem(0, 0, new QStandardItem(u"张师傅"_s));
        EXPECT_EQ(g.edits->confirmClose(save), c.closes);
        EXPECT_EQ(boxes.shown, QStringList{u"choose:是否保存"_s});
        EXPECT_EQ(boxes.titles, QStringList{u"信息提示"_s});
        EXPECT_EQ(saves, c.saves);
        EXPECT_EQ(g.edits->hasPending(), c.stillPending);
    }
}

TEST(InPlaceGridEdits, TextStillInAnOpenEditorCountsAsAnEdit)
{
    test::ScriptedMessageBoxes boxes;
    boxes.choices = {Answer::Yes};
    Grid g;
    g.view.show();
    const QModelIndex cell = g.model.index(2, 1);
    g.view.setCurrentIndex(cell);
    // edit opens a QLineEdit on the cell; text typed into it is not in the model until it is
    // committed.
    g.view.edit(cell);
    auto *editor = qobject_cast<QLineEdit *>(g.view.indexWidget(cell));
    ASSERT_NE(editor, nullptr);
    editor->setText(u"13800000000"_s);

    QString saved;
    EXPECT_TRUE(g.edits->confirmClose([&] {
        saved = g.model.item(2, 1)->text();
        return true;
    }));
    EXPECT_EQ(boxes.shown, QStringList{u"choose:是否保存"_s});
    EXPECT_EQ(saved, u"13800000000"_s);
    EXPECT_EQ(g.view.indexWidget(cell), nullptr);
}

// A chooser placed on a cell for good is no editor: committing would write its
// text over the cell and count as an edit.
TEST(InPlaceGridEdits, WidgetsPlacedOnCellsAreNotCommitted)
{
    Grid g;
    g.view.show();
    g.model.setItem(0, 0, new QStandardItem(u"anchor"_s));
    auto *box = new QComboBox;
    box->addItems({u"金卡"_s, u"银卡"_s});
    // The combo box stays on the cell as an index widget. commitOpenEditor must leave both the
    // cell text and the widget alone and mark nothing.
    PlaceCellWidget(&g.view, g.model.index(0, 0), box);
    g.view.setCurrentIndex(g.model.index(0, 0));
    // Drops the mark that setItem on row 0 made, so hasPending afterwards reflects only the
    // commit.
    g.edits->clear();
    g.edits->commitOpenEditor();
    EXPECT_EQ(g.model.item(0, 0)->text(), u"anchor"_s);
    EXPECT_EQ(g.view.indexWidget(g.model.index(0, 0)), box);
    EXPECT_FALSE(g.edits->hasPending());
}

} // namespace
} // namespace velora
