/*
 * Tests for the data dictionary dialog, which shows a tree of categories and a code/name grid of
 * the BASE_DICT rows whose DLB matches the selected category. DictionaryWindow opens the form on
 * the fixture's database and acts as a user would: it clicks buttons and tree nodes, types into
 * cell editors and commits with Enter. It reads the grid and the table back as "code=name" lists
 * so the two compare directly. Message boxes are recorded in boxes.shown as "kind:text" entries
 * and answered from boxes.answers (yes/no) or boxes.choices (yes/no/cancel).
 */
#include "core/db/database.h"
#include "core/dictionary/dictionary.h"
#include "support/qt_printers.h"
#include "support/window_test_helpers.h"
#include "ui/dictionary/data_dictionary_form.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/ui_context.h"

#include <QApplication>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

// Chinese comes in through the input method as committed text; Latin text
// is typed key by key.
void typeText(QLineEdit *line, const QString &text)
{
    // Any character at or above 0x80 sends the whole string as one commit. So "1001" is typed key
    // by key, while "瓶", or a mixed string such as "a瓶", arrives as a single committed string.
    bool ascii = true;
    for (const QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii) {
        QTest::keyClicks(line, text);
        return;
    }
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(line, &commit);
}

struct DictionaryWindow : test::WindowFixture
{
    // Null until open(), so every helper that reads form must be called after open(). Calling
    // open() again replaces the window.
    std::unique_ptr<TDataDictionaryForm> form;

    void open()
    {
        // The form reads its data when it is built, so tests that change BASE_DICT do so before
        // calling open().
        form = std::make_unique<TDataDictionaryForm>(ctx);
        form->show();
    }

    QPushButton *button(const QString &caption) const
    {
        // Looks the button up by its caption among the form's QPushButton children.
        return test::findButton<QPushButton>(form.get(), caption);
    }
    void click(const QString &caption) const { QTest::mouseClick(button(caption), Qt::LeftButton); }

    void clickNode(const QString &caption) const
    {
        QTreeWidget *tree = form->tree();
        // The caption must match exactly one item anywhere in the tree; the root and every
        // category node are searched.
        const auto found = tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1) << caption.toStdString();
        // Scrolled into view first so the centre of the item's rect lies inside the viewport that
        // receives the click.
        tree->scrollToItem(found.first());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(found.first()).center());
    }

    // Types into the cell the way a user does: open its editor, type, Enter.
    void typeInto(int row, int column, const QString &text) const
    {
        QTableWidget *grid = form->grid();
        grid->setCurrentCell(row, column);
        // A cell may already have an editor open, for example the name cell that 增加 leaves open;
        // otherwise one is opened on the item.
        QWidget *editor = grid->indexWidget(grid->currentIndex());
        if (!editor) {
            grid->editItem(grid->item(row, column));
            editor = grid->indexWidget(grid->currentIndex());
        }
        auto *line = qobject_cast<QLineEdit *>(editor);
        ASSERT_NE(line, nullptr);
        // Selecting all makes the typed text replace the cell's value instead of being added to
        // it.
        line->selectAll();
        typeText(line, text);
        // Return commits the editor into the item, but the row stays current and its change is
        // still pending.
        QTest::keyClick(line, Qt::Key_Return);
    }
    // Types into the editor that "增加" left open on the new row's name.
    void typeNewName(const QString &text) const
    {
        QTableWidget *grid = form->grid();
        // Nothing is selected or committed here: the text goes into the open editor and stays
        // there until the row is saved or left.
        auto *line = qobject_cast<QLineEdit *>(grid->indexWidget(grid->currentIndex()));
        ASSERT_NE(line, nullptr) << "增加 leaves the name open for typing";
        typeText(line, text);
    }

    QStringList gridRows() const
    {
        QStringList out;
        QTableWidget *grid = form->grid();
        for (int r = 0; r < grid->rowCount(); ++r)
            out << grid->item(r, 0)->text() + u'=' + grid->item(r, 1)->text();
        return out;
    }
    // Ordered by BM; the opening test expects the grid to list its rows in this same order.
    QStringList stored(int dlb)
    {
        QStringList out;
        for (const Record &r :
             shop.db().table(u"SELECT BM, NAME FROM BASE_DICT WHERE DLB = ? ORDER BY BM"_s, {dlb}))
            out << r.value(u"BM"_s).toString() + u'=' + r.value(u"NAME"_s).toString();
        return out;
    }
    int rowOf(const QString &code) const
    {
        // findItems searches every cell, name cells included, and the first match's row is taken;
        // -1 means no cell matched.
        const auto items = form->grid()->findItems(code, Qt::MatchExactly);
        return items.isEmpty() ? -1 : items.first()->row();
    }
};

} // namespace

TEST(DataDictionaryForm, OpensOnTheUnitsWithTheSixCategoriesInOrder)
{
    DictionaryWindow w;
    w.open();
    EXPECT_EQ(w.form->windowTitle(), u"数据字典管理"_s);
    EXPECT_EQ(w.form->captionLabel()->text(), u"数据字典管理"_s);

    QTreeWidget *tree = w.form->tree();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem *root = tree->topLevelItem(0);
    EXPECT_TRUE(root->isExpanded());
    QStringList nodes;
    for (int i = 0; i < root->childCount(); ++i)
        nodes << root->child(i)->text(0) + u' ' + root->child(i)->data(0, Qt::UserRole).toString();
    // Each node carries its DLB number in Qt::UserRole; the units node carries 3, the value the
    // SQL below uses for units.
    EXPECT_EQ(nodes, (QStringList{u"计量单位 3"_s, u"职务设置 5"_s, u"部门设置 12"_s,
                                  u"仓库设置 7"_s, u"出库方式 15"_s, u"入库方式 13"_s}));

    // The form opens on the units, with that node current and its rows in the grid.
    EXPECT_EQ(w.form->currentCategory(), Dict::Unit);
    EXPECT_EQ(tree->currentItem()->text(0), u"计量单位"_s);
    QTableWidget *grid = w.form->grid();
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), u"编码"_s);
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), u"名称"_s);
    EXPECT_EQ(w.gridRows(), w.stored(Dict::Unit));
    EXPECT_FALSE(w.gridRows().isEmpty());
}

TEST(DataDictionaryForm, AddRightAfterOpeningNumbersAnEmptyUnitListFrom1001)
{
    DictionaryWindow w;
    // With no units stored, the first code proposed is 1001, and the second is one past the
    // highest, 1002.
    w.shop.db().exec(u"DELETE FROM BASE_DICT WHERE DLB = ?"_s, {Dict::Unit});
    w.open();

    w.click(u"增加"_s);
    EXPECT_EQ(w.gridRows(), QStringList{u"1001="_s});
    w.typeNewName(u"瓶"_s);
    w.click(u"保存"_s);
    EXPECT_EQ(w.stored(Dict::Unit), QStringList{u"1001=瓶"_s});

    w.click(u"增加"_s);
    w.typeNewName(u"盒"_s);
    w.click(u"保存"_s);
    EXPECT_EQ(w.stored(Dict::Unit), (QStringList{u"1001=瓶"_s, u"1002=盒"_s}));
    EXPECT_EQ(w.gridRows(), (QStringList{u"1001=瓶"_s, u"1002=盒"_s}));
    EXPECT_TRUE(w.boxes.shown.isEmpty()) << w.boxes.shown.join(u'|').toStdString();
    // Nothing leaked into the other lists.
    EXPECT_EQ(w.shop.db()
                  .scalar(u"SELECT COUNT(*) FROM BASE_DICT WHERE NAME IN ('瓶', '盒') "
                          "AND DLB <> 3"_s)
                  .toInt(),
              0);
}

TEST(DataDictionaryForm, ANodeListsItsCategoryAndAddsThere)
{
    DictionaryWindow w;
    w.open();
    const QStringList departments = w.stored(Dict::Department);
    ASSERT_FALSE(departments.isEmpty());

    w.clickNode(u"部门设置"_s);
    EXPECT_EQ(w.form->currentCategory(), Dict::Department);
    EXPECT_EQ(w.gridRows(), departments);

    // The expected code is one past the last stored code taken as a number. For example, a last
    // row "1005=…" would give 1006.
    const QString highest = departments.last().section(u'=', 0, 0);
    const QString next = QString::number(highest.toInt() + 1);
    w.click(u"增加"_s);
    w.typeNewName(u"财务部"_s);
    w.click(u"保存"_s);
    EXPECT_EQ(w.stored(Dict::Department), departments + QStringList{next + u"=财务部"_s});

    // The root holds no list of its own: clicking it keeps the current one.
    w.clickNode(u"数据字典"_s);
    EXPECT_EQ(w.form->currentCategory(), Dict::Department);
}

TEST(DataDictionaryForm, DeleteAsksAndOnlyYesDeletes)
{
    struct Case
    {
        bool answer;
        bool removed;
    };
    // Each case builds its own window, so the deletion in the Yes case does not carry into the
    // other.
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        DictionaryWindow w;
        w.open();
        const QStringList before = w.stored(Dict::Unit);
        const int row = w.rowOf(u"1002"_s);
        ASSERT_GE(row, 0);
        w.form->grid()->setCurrentCell(row, 0);

        w.boxes.answers = {c.answer};
        w.click(u"删除"_s);
        EXPECT_EQ(w.boxes.shown, QStringList{u"ask:是否删除这条记录"_s});
        EXPECT_EQ(w.boxes.titles, QStringList{u"信息提示"_s});
        QStringList expected = before;
        if (c.removed)
            expected.removeIf([](const QString &s) { return s.startsWith(u"1002="_s); });
        EXPECT_EQ(w.stored(Dict::Unit), expected) << "answer " << c.answer;
        EXPECT_EQ(w.gridRows(), expected);
    }
}

TEST(DataDictionaryForm, RefusedRowsAreShownAndNotStored)
{
    struct Case
    {
        const char16_t *label;
        // An empty code keeps the code 增加 proposed; a single space replaces it with a blank one.
        QString code; // empty: keep the proposed code
        QString name;
        QString message;
    };
    const Case cases[] = {
        {u"no name", {}, {}, u"error:名称不能为空"_s},
        {u"no code", u" "_s, u"桶"_s, u"error:编码不能为空"_s},
        {u"repeated code", u"1001"_s, u"桶"_s, u"error:该编码已存在，请重新输入"_s},
    };
    for (const Case &c : cases) {
        DictionaryWindow w;
        w.open();
        const QStringList before = w.stored(Dict::Unit);
        w.click(u"增加"_s);
        const int row = w.form->grid()->currentRow();
        // The name goes into the editor 增加 left open, then typeInto moves to the code cell of the
        // same row.
        if (!c.name.isEmpty())
            w.typeNewName(c.name);
        if (!c.code.isEmpty())
            w.typeInto(row, 0, c.code);
        w.click(u"保存"_s);
        EXPECT_EQ(w.boxes.shown, QStringList{c.message})
            << QString::fromUtf16(c.label).toStdString();
        EXPECT_EQ(w.stored(Dict::Unit), before) << QString::fromUtf16(c.label).toStdString();
    }
}

TEST(DataDictionaryForm, AHandTypedCodeThatIsNoNumberStopsTheNextAdd)
{
    DictionaryWindow w;
    // A unit whose code is no number makes the next 增加 show an error naming that code and add no
    // row.
    w.shop.db().exec(u"INSERT INTO BASE_DICT (DLB, BM, NAME) VALUES (3, 'X9', '箱')"_s);
    w.open();
    const int rows = w.form->grid()->rowCount();
    w.click(u"增加"_s);
    ASSERT_EQ(w.boxes.shown.size(), 1);
    EXPECT_TRUE(w.boxes.shown.first().startsWith(u"error:"_s));
    EXPECT_TRUE(w.boxes.shown.first().contains(u"X9"_s)) << w.boxes.shown.first().toStdString();
    EXPECT_EQ(w.form->grid()->rowCount(), rows);
}

TEST(DataDictionaryForm, EditsInPlaceAreStoredWhenLeavingTheRowAndOnClosing)
{
    DictionaryWindow w;
    w.open();
    const int first = w.rowOf(u"1001"_s);
    const int second = w.rowOf(u"1002"_s);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);

    w.typeInto(first, 1, u"人次"_s);
    // Enter alone only commits the cell; the table is checked after the cursor moves to another
    // row.
    w.form->grid()->setCurrentCell(second, 1); // leaving the row stores it
    EXPECT_EQ(w.shop.db().scalar(u"SELECT NAME FROM BASE_DICT WHERE DLB = 3 AND BM = '1001'"_s),
              QVariant(u"人次"_s));

    w.typeInto(second, 1, u"只"_s);
    // With no choice queued, the test expects one 是否保存 question, the edit stored and the window
    // closed.
    w.click(u"退出"_s);
    EXPECT_FALSE(w.form->isVisible());
    EXPECT_EQ(w.shop.db().scalar(u"SELECT NAME FROM BASE_DICT WHERE DLB = 3 AND BM = '1002'"_s),
              QVariant(u"只"_s));
    EXPECT_EQ(w.boxes.shown, QStringList{u"choose:是否保存"_s});
}

// Closing with an edit not stored yet asks "是否保存": Yes stores and closes,
// No drops the edit and closes, Cancel stays with the edit in place.
TEST(DataDictionaryForm, ClosingWithAnUnsavedEditAsksWhetherToSave)
{
    using Answer = MessageBox::Answer;
    const QString name = u"SELECT NAME FROM BASE_DICT WHERE DLB = 3 AND BM = '1002'"_s;
    for (const Answer answer : {Answer::Yes, Answer::No, Answer::Cancel}) {
        SCOPED_TRACE(int(answer));
        DictionaryWindow w;
        w.open();
        // The stored name is captured first, so No and Cancel are checked against the original
        // value.
        const QVariant before = w.shop.db().scalar(name);
        const int second = w.rowOf(u"1002"_s);
        w.typeInto(second, 1, u"只"_s);
        w.boxes.choices = {answer};
        w.form->close();
        EXPECT_EQ(w.boxes.shown, QStringList{u"choose:是否保存"_s});
        EXPECT_EQ(w.form->isVisible(), answer == Answer::Cancel);
        EXPECT_EQ(w.shop.db().scalar(name), answer == Answer::Yes ? QVariant(u"只"_s) : before);
        if (answer == Answer::Cancel) {
            // On Cancel the typed name is still in the grid, ready to be corrected or saved.
            EXPECT_EQ(w.form->grid()->item(second, 1)->text(), u"只"_s);
        }
    }
}

TEST(DataDictionaryForm, ARefusedPendingEditKeepsTheWindowOpen)
{
    DictionaryWindow w;
    w.open();
    const int second = w.rowOf(u"1002"_s);
    // Enter commits the duplicate code; 退出 then asks to save, the save is refused with an error,
    // and the window stays open on that row.
    w.typeInto(second, 0, u"1001"_s); // now repeats the first code
    w.click(u"退出"_s);
    EXPECT_EQ(w.boxes.shown,
              (QStringList{u"choose:是否保存"_s, u"error:该编码已存在，请重新输入"_s}));
    EXPECT_TRUE(w.form->isVisible());
    EXPECT_EQ(w.form->grid()->currentRow(), second);
    EXPECT_EQ(w.shop.db()
                  .scalar(u"SELECT COUNT(*) FROM BASE_DICT WHERE DLB = 3 AND BM = '1001'"_s)
                  .toInt(),
              1);

    // Moving to another row is refused the same way and the cursor comes back.
    w.boxes.shown.clear();
    // Leaving the row tries to store it, is refused with the same error, and the cursor returns to
    // the row.
    w.form->grid()->setCurrentCell(w.rowOf(u"1003"_s), 1);
    EXPECT_EQ(w.boxes.shown, QStringList{u"error:该编码已存在，请重新输入"_s});
    EXPECT_EQ(w.form->grid()->currentRow(), second);

    // So is switching the category.
    w.boxes.shown.clear();
    // Switching category is refused the same way and the grid stays on the units.
    w.clickNode(u"职务设置"_s);
    EXPECT_EQ(w.boxes.shown, QStringList{u"error:该编码已存在，请重新输入"_s});
    EXPECT_EQ(w.form->currentCategory(), Dict::Unit);

    // Putting the code right lets it close.
    w.boxes.shown.clear();
    // With a unique code, 退出 asks once and stores the row under 1009 with its name unchanged.
    w.typeInto(w.form->grid()->currentRow(), 0, u"1009"_s);
    w.click(u"退出"_s);
    EXPECT_FALSE(w.form->isVisible());
    EXPECT_EQ(w.boxes.shown, QStringList{u"choose:是否保存"_s});
    EXPECT_TRUE(w.stored(Dict::Unit).contains(u"1009=个"_s))
        << w.stored(Dict::Unit).join(u' ').toStdString();
}

TEST(DataDictionaryForm, AnUntouchedNewRowIsDroppedNotStored)
{
    DictionaryWindow w;
    w.open();
    const QStringList before = w.stored(Dict::Unit);
    w.click(u"增加"_s);
    // A second 增加 while the new row is untouched adds no further row and keeps the same proposed
    // code.
    w.click(u"增加"_s); // still one new row, with the same proposed code
    EXPECT_EQ(w.form->grid()->rowCount(), before.size() + 1);
    // The untouched row is dropped without any question, and the table is left as it was.
    w.click(u"退出"_s);
    EXPECT_FALSE(w.form->isVisible());
    EXPECT_EQ(w.stored(Dict::Unit), before);
    EXPECT_TRUE(w.boxes.shown.isEmpty()) << w.boxes.shown.join(u'|').toStdString();
}
