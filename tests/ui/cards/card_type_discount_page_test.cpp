/*
 * Tests the per-item discount page of the card type window. The fixture stores two card types with
 * LB 1001, two services and one product, then opens TCardTypeSetForm on tab 1 and keeps its
 * discount page. The helpers click that page's buttons by caption, click rows in the item grids as
 * a user would, fill the newest override row, and read BASE_CARD_ZK back as KBM/XMLB/XMBM/FWZK
 * strings in ID order. The tests cover adding, saving, refusing duplicates, cancelling and
 * deleting overrides, storing edits when another item is chosen, and the save prompt on closing.
 */
#include "support/qt_printers.h"
#include "support/window_test_helpers.h"
#include "ui/cards/card_type_discount_page.h"
#include "ui/cards/card_type_set_form.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/ui_context.h"

#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

struct DiscountWindow : test::WindowFixture
{
    // The form is owned here so it outlives the constructor; page points into it and is valid only
    // while form lives.
    std::unique_ptr<TCardTypeSetForm> form;
    CardTypeDiscountPage *page = nullptr;

    DiscountWindow()
    {
        Database &db = shop.db();
        db.exec(u"INSERT INTO BASE_CARD (BM, NAME, LB, KCST) VALUES ('H1', '金卡', '1001', 1)"_s);
        db.exec(u"INSERT INTO BASE_CARD (BM, NAME, LB, KCST) VALUES ('H2', '银卡', '1001', 1)"_s);
        db.exec(u"INSERT INTO BASE_FW (BM, NAME) VALUES ('F1', '洗剪吹')"_s);
        db.exec(u"INSERT INTO BASE_FW (BM, NAME) VALUES ('F2', '烫发')"_s);
        db.exec(u"INSERT INTO BASE_CP (BM, NAME) VALUES ('P1', '洗发水')"_s);
        form = std::make_unique<TCardTypeSetForm>(ctx);
        form->show();
        form->pages()->setCurrentIndex(1);
        page = form->discountPage();
    }
    void click(const QString &caption)
    {
        // Looks the caption up on page 1, so 保存 and 删除 resolve to the discount page's buttons and
        // not the card list's.
        QTest::mouseClick(form->button(caption, 1), Qt::LeftButton);
    }
    void selectItem(QTableWidget *grid, int row)
    {
        // Clicks the centre of column 1 of the row, so the page reacts as it would to a user's
        // click.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualItemRect(grid->item(row, 1)).center());
    }
    // Fills the last override row.
    void fillLast(const QString &cardType, double factor)
    {
        // Always the last row, where the new row from 增加 sits until the grid is reloaded.
        QTableWidget *grid = page->overrideGrid();
        const int row = grid->rowCount() - 1;
        QComboBox *box = page->cardTypeBox(row);
        box->setCurrentIndex(box->findText(cardType));
        grid->item(row, 1)->setData(Qt::EditRole, factor);
    }
    QStringList stored()
    {
        QStringList out;
        // QString::number drops trailing zeros, so a stored 0.80 compares as "0.8".
        for (const Record &r :
             shop.db().table(u"SELECT KBM, XMLB, XMBM, FWZK FROM BASE_CARD_ZK ORDER BY ID"_s))
            out << u"%1/%2/%3/%4"_s.arg(r.value(u"KBM"_s).toString(), r.value(u"XMLB"_s).toString(),
                                        r.value(u"XMBM"_s).toString(),
                                        QString::number(r.value(u"FWZK"_s).toDouble()));
        return out;
    }
};

} // namespace

TEST(CardTypeDiscountPage, OverridesPerItemAddedSavedCancelledDeleted)
{
    DiscountWindow w;
    QTableWidget *services = w.page->serviceGrid();
    ASSERT_EQ(services->rowCount(), 2);
    w.selectItem(services, 0);
    EXPECT_EQ(w.page->overrideGrid()->rowCount(), 0);

    w.click(u"增加"_s);
    ASSERT_EQ(w.page->overrideGrid()->rowCount(), 1);
    // A new row starts at full price with no card type chosen.
    EXPECT_DOUBLE_EQ(w.page->overrideGrid()->item(0, 1)->data(Qt::EditRole).toDouble(), 1.0);
    // The new row has no card type yet, so the save is refused with a warning.
    w.click(u"保存"_s);
    EXPECT_EQ(w.boxes.shown.last(), u"warn:请选择会员卡类型"_s);
    w.fillLast(u"金卡"_s, 0.8);
    w.click(u"保存"_s);
    EXPECT_EQ(w.stored(), QStringList{u"H1/1001/F1/0.8"_s});

    // The same card type twice for one item is refused; "取消" drops the row.
    w.click(u"增加"_s);
    w.fillLast(u"金卡"_s, 0.7);
    w.click(u"保存"_s);
    EXPECT_EQ(w.boxes.shown.last(), u"warn:该会员卡类型已设置此项目的折扣"_s);
    w.click(u"取消"_s);
    EXPECT_EQ(w.page->overrideGrid()->rowCount(), 1);
    EXPECT_EQ(w.stored().size(), 1);

    // Moving to another item stores what was typed for this one, under this one.
    w.click(u"增加"_s);
    w.fillLast(u"银卡"_s, 0.9);
    // Choosing another item stores the 银卡 0.9 row under F1 without any 保存, and the grid then shows
    // F2's overrides, of which there are none.
    w.selectItem(services, 1);
    EXPECT_EQ(w.stored(), (QStringList{u"H1/1001/F1/0.8"_s, u"H2/1001/F1/0.9"_s}));
    EXPECT_EQ(w.page->overrideGrid()->rowCount(), 0);
    w.selectItem(services, 0);
    ASSERT_EQ(w.page->overrideGrid()->rowCount(), 2);
    EXPECT_EQ(w.page->cardTypeBox(0)->currentText(), u"银卡"_s); // newest first

    // Products are their own class of item.
    w.page->kinds()->setCurrentIndex(1);
    w.selectItem(w.page->productGrid(), 0);
    w.click(u"增加"_s);
    w.fillLast(u"银卡"_s, 0.95);
    w.click(u"保存"_s);
    EXPECT_EQ(w.stored().last(), u"H2/1002/P1/0.95"_s);

    // "删除" asks, then deletes.
    w.page->overrideGrid()->setCurrentCell(0, 1);
    w.click(u"删除"_s);
    EXPECT_EQ(w.boxes.shown.last(), u"ask:是否删除这条记录"_s);
    EXPECT_EQ(w.page->overrideGrid()->rowCount(), 0);
    EXPECT_EQ(w.stored().size(), 2);
}

// Overrides typed and not stored yet: closing the window asks "是否保存".
// Yes stores them and closes, No drops them and closes, Cancel stays with
// the edits in place; the title bar's close asks the same.
TEST(CardTypeDiscountPage, ClosingWithUnsavedOverridesAsksWhetherToSave)
{
    using Answer = MessageBox::Answer;
    // newRow adds a 银卡 row; otherwise the stored 0.8 becomes 0.6. byTitleBar chooses close() over
    // the exitButton click.
    struct Case
    {
        const char *name;
        bool newRow;
        Answer answer;
        bool byTitleBar;
        QStringList stored;
    };
    const QStringList before{u"H1/1001/F1/0.8"_s};
    const Case cases[] = {
        {"new, yes", true, Answer::Yes, false, {u"H1/1001/F1/0.8"_s, u"H2/1001/F1/0.9"_s}},
        {"new, no", true, Answer::No, true, before},
        {"new, cancel", true, Answer::Cancel, false, before},
        {"changed, yes", false, Answer::Yes, true, {u"H1/1001/F1/0.6"_s}},
        {"changed, no", false, Answer::No, false, before},
        {"changed, cancel", false, Answer::Cancel, true, before},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DiscountWindow w;
        // The stored override is inserted, then refresh is called so the page loads it.
        w.shop.db().exec(u"INSERT INTO BASE_CARD_ZK (KBM, XMLB, XMBM, FWZK, FWJF) "
                         u"VALUES ('H1', '1001', 'F1', 0.8, 0)"_s);
        w.page->refresh();
        w.selectItem(w.page->serviceGrid(), 0);
        QTableWidget *grid = w.page->overrideGrid();
        ASSERT_EQ(grid->rowCount(), 1);
        if (c.newRow) {
            w.click(u"增加"_s);
            w.fillLast(u"银卡"_s, 0.9);
        } else {
            grid->item(0, 1)->setData(Qt::EditRole, 0.6);
        }
        // Another page and back: the edits are still there.
        w.form->pages()->setCurrentIndex(0);
        w.form->pages()->setCurrentIndex(1);
        EXPECT_EQ(grid->rowCount(), c.newRow ? 2 : 1);
        EXPECT_TRUE(w.boxes.shown.isEmpty()) << w.boxes.shown.join(u'|').toStdString();

        // choices queues the answer given to the next choose box.
        w.boxes.choices = {c.answer};
        if (c.byTitleBar)
            w.form->close();
        else
            QTest::mouseClick(w.form->findChild<QPushButton *>(u"exitButton"_s), Qt::LeftButton);
        EXPECT_EQ(w.boxes.shown, QStringList{u"choose:是否保存"_s});
        EXPECT_EQ(w.stored(), c.stored);
        EXPECT_EQ(w.form->isVisible(), c.answer == Answer::Cancel);
        // After Cancel the window is closed again and Yes is answered. In the new-row case, row 1
        // is switched to 金卡, which duplicates the stored H1 row, so the save is refused and the
        // window stays. In the changed case 0.6 is stored and the window closes.
        if (c.answer == Answer::Cancel) {
            EXPECT_EQ(grid->rowCount(), c.newRow ? 2 : 1);
            // Yes now, but the second row's card type is taken: refused, and
            // the window stays.
            w.boxes.shown.clear();
            w.boxes.choices = {Answer::Yes};
            if (c.newRow)
                w.page->cardTypeBox(1)->setCurrentIndex(
                    w.page->cardTypeBox(1)->findText(u"金卡"_s));
            w.form->close();
            if (c.newRow) {
                EXPECT_EQ(w.boxes.shown, (QStringList{u"choose:是否保存"_s,
                                                      u"warn:该会员卡类型已设置此项目的折扣"_s}));
                EXPECT_TRUE(w.form->isVisible());
                EXPECT_EQ(w.stored(), before);
            } else {
                EXPECT_FALSE(w.form->isVisible());
                EXPECT_EQ(w.stored(), QStringList{u"H1/1001/F1/0.6"_s});
            }
        }
    }
}

// Once everything is saved, the exit button closes the window without any message box.
TEST(CardTypeDiscountPage, ClosingWithNothingUnsavedAsksNothing)
{
    DiscountWindow w;
    w.selectItem(w.page->serviceGrid(), 0);
    w.click(u"增加"_s);
    w.fillLast(u"金卡"_s, 0.8);
    w.click(u"保存"_s);
    w.boxes.shown.clear();
    QTest::mouseClick(w.form->findChild<QPushButton *>(u"exitButton"_s), Qt::LeftButton);
    EXPECT_FALSE(w.form->isVisible());
    EXPECT_TRUE(w.boxes.shown.isEmpty()) << w.boxes.shown.join(u'|').toStdString();
}
