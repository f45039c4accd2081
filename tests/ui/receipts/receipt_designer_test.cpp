// The template designer: items listed and edited, fields inserted, the
// preview following every change and selecting by click, and the file saved.
#include "ui/receipts/receipt_designer_form.h"

#include "core/receipts/receipt_template_store.h"
#include "support/qt_printers.h"
#include "support/scripted_message_boxes.h"
#include "support/temp_shop.h"
#include "support/test_widgets.h"
#include "ui/receipts/receipt_page_view.h"
#include "ui/widgets/ui_context.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

// Searches every descendant widget of type W, at any depth, and returns the first whose accessible
// name equals the given caption, or nullptr when none matches. Tests use it to reach the editors
// by the label text the form gives them.
template <typename W> W *byName(QWidget *root, const QString &accessibleName)
{
    for (W *w : root->findChildren<W *>()) {
        if (w->accessibleName() == accessibleName)
            return w;
    }
    return nullptr;
}

// Each test gets a temporary shop folder and database, a UI context over them, a template store
// reading the same folder, and scripted message boxes. The boxes record each box as its kind and
// text joined by a colon, and answer questions from boxes.answers.
class ReceiptDesigner : public ::testing::Test
{
protected:
    test::TempShop shop;
    // Members are built in declaration order, so shop must be declared before ctx and store, which
    // both read its database, clock or folder.
    UiContext ctx{shop.db(), shop.clock(), shop.folder(), u"美丽发廊"_s, u"张三"_s, u"admin"_s};
    ReceiptTemplateStore store{shop.folder()};
    test::ScriptedMessageBoxes boxes;

    // The shipped default templates are written into the folder before any form opens. The shop is
    // renamed in the database so previews show that name in their sample data.
    ReceiptDesigner()
    {
        EXPECT_TRUE(EnsureDefaultTemplates(shop.folder()).ok());
        shop.db().exec(u"UPDATE BASE_SHOP SET name = ?"_s, {u"美丽发廊"_s});
    }

    // Row of the first item whose text is `text`.
    static int rowWithText(QTableWidget *table, const QString &text)
    {
        for (int r = 0; r < table->rowCount(); ++r) {
            // Column 7 of the item table holds the item's raw text, placeholders included. A
            // result of -1 means no row matched, which callers check with ASSERT_GE before using
            // the row.
            if (table->item(r, 7)->text() == text)
                return r;
        }
        return -1;
    }

    // Gathers the text of each element on each sheet the page view lays out, so callers see values
    // already put in place of the ${...} placeholders.
    static QStringList previewTexts(const TReceiptDesignerForm &form)
    {
        QStringList out;
        for (const ReceiptSheet &s : form.pageView()->document().sheets) {
            for (const ReceiptElement &e : s.elements)
                out << e.text;
        }
        return out;
    }

    static void click(QWidget *w)
    {
        // An ASSERT inside a void helper returns only from the helper. A null widget fails the
        // test, but the calling test goes on.
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton);
    }
};

} // namespace

TEST_F(ReceiptDesigner, ChangedTextIsPreviewedSavedAndReloaded)
{
    {
        // The template is opened here by a lowercase name and below by an uppercase one, and both
        // reach the same stored template.
        TReceiptDesignerForm form(ctx, u"sypt"_s);
        form.show();
        QTableWidget *table = form.itemTable();
        const int row = rowWithText(table, u"${D_NAME}"_s);
        ASSERT_GE(row, 0);
        // Making a row current loads that item into the property editors, so the content line edit
        // shows its raw text.
        table->setCurrentCell(row, 0);
        QLineEdit *text = byName<QLineEdit>(&form, u"内容："_s);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(), u"${D_NAME}"_s);
        // the preview shows the shop's own name in a sample sale
        EXPECT_TRUE(previewTexts(form).contains(u"美丽发廊"_s));
        EXPECT_TRUE(previewTexts(form).contains(u"洗剪吹"_s));

        // setText alone is enough here: the edit reaches the table cell, the preview and the
        // modified flag without any confirming step.
        text->setText(u"欢迎光临${D_NAME}"_s);
        EXPECT_EQ(table->item(row, 7)->text(), u"欢迎光临${D_NAME}"_s);
        EXPECT_TRUE(previewTexts(form).contains(u"欢迎光临美丽发廊"_s));
        EXPECT_TRUE(form.isModified());

        // Saving shows exactly one info box and clears the modified flag. Because of that, the
        // exit click that follows asks nothing.
        click(test::buttonByText(&form, u"保存"_s));
        EXPECT_EQ(boxes.shown, QStringList{u"info:操作成功"_s});
        EXPECT_FALSE(form.isModified());
        click(test::buttonByText(&form, u"退出"_s)); // nothing to ask any more
        EXPECT_EQ(boxes.shown.size(), 1);
    }
    // The form is destroyed by now, so the file is read back through a separate store. The edited
    // item is the first item of the first band on page 0.
    const Result<ReceiptTemplate> saved = store.load(u"sypt"_s);
    ASSERT_TRUE(saved.ok()) << saved.message.toStdString();
    EXPECT_EQ(saved->pages.at(0).bands.at(0).items.at(0).text, u"欢迎光临${D_NAME}"_s);

    // The reopened form lists the new text and no row with the old text, so the change came from
    // the file and not from shared state.
    TReceiptDesignerForm again(ctx, u"SYPT"_s);
    EXPECT_GE(rowWithText(again.itemTable(), u"欢迎光临${D_NAME}"_s), 0);
    EXPECT_EQ(rowWithText(again.itemTable(), u"${D_NAME}"_s), -1);
}

TEST_F(ReceiptDesigner, PositionsMoveTheItemInThePreviewAndTheFile)
{
    TReceiptDesignerForm form(ctx, u"HYKK"_s);
    form.show();
    const int row = rowWithText(form.itemTable(), u"卡号：${CARDNO}"_s);
    ASSERT_GE(row, 0);
    form.itemTable()->setCurrentCell(row, 0);
    // The element is found by band and item index. The lambda rescans the first sheet on each call
    // and returns a copy, so reads after an edit see the new layout. It returns a default element
    // when nothing matches.
    const int band = form.selectedBand(), item = form.selectedItem();
    auto element = [&] {
        for (const ReceiptElement &e : form.pageView()->document().sheets.first().elements) {
            if (e.band == band && e.item == item)
                return e;
        }
        return ReceiptElement{};
    };
    const QRectF before = element().rect;
    // Each spin box writes into the current template as soon as its value changes. No apply step
    // is needed before reading changed below.
    byName<QDoubleSpinBox>(&form, u"X："_s)->setValue(10);
    byName<QDoubleSpinBox>(&form, u"Y："_s)->setValue(30.5);
    byName<QDoubleSpinBox>(&form, u"宽："_s)->setValue(40);
    byName<QDoubleSpinBox>(&form, u"字号："_s)->setValue(11);
    const ReceiptItem &changed = form.currentTemplate().pages.at(0).bands.at(band).items.at(item);
    // Comparing two std::array values checks all four properties in one assertion and prints both
    // sets if they differ.
    EXPECT_EQ((std::array{changed.x, changed.y, changed.w, changed.fontSize}),
              (std::array{10.0, 30.5, 40.0, 11.0}));
    // Columns 2 and 3 of the table show X and Y. The value 30.5 is printed without trailing zeros.
    EXPECT_EQ(form.itemTable()->item(row, 2)->text(), u"10"_s);
    EXPECT_EQ(form.itemTable()->item(row, 3)->text(), u"30.5"_s);
    // 2 mm margin: the preview moved with it
    EXPECT_DOUBLE_EQ(element().rect.left(), 2 + 10);
    EXPECT_DOUBLE_EQ(element().rect.top() - before.top(), 30.5 - (before.top() - 2));
    EXPECT_EQ(element().fontSize, 11);
    EXPECT_EQ(element().text, u"卡号：8001"_s);

    // The stored item sits at the same band and item indexes as in the form, so save keeps the
    // order of bands and items.
    ASSERT_TRUE(form.save());
    const ReceiptItem &stored = store.load(u"HYKK"_s)->pages.at(0).bands.at(band).items.at(item);
    EXPECT_EQ(stored.x, 10);
    EXPECT_EQ(stored.y, 30.5);
}

TEST_F(ReceiptDesigner, FieldsAreInsertedFromTheList)
{
    TReceiptDesignerForm form(ctx, u"sypt"_s);
    form.show();
    const int row = rowWithText(form.itemTable(), u"收银员：${D_SYMAN}"_s);
    ASSERT_GE(row, 0);
    form.itemTable()->setCurrentCell(row, 0);
    QLineEdit *text = byName<QLineEdit>(&form, u"内容："_s);
    // Putting the cursor at the end and calling insert appends the text the way typing would. It
    // also leaves the cursor where the field is inserted next.
    text->setCursorPosition(int(text->text().size()));
    text->insert(u" 单号"_s);

    QListWidget *fields = byName<QListWidget>(&form, u"变量和字段"_s);
    ASSERT_NE(fields, nullptr);
    // List entries show a caption followed by the placeholder, so MatchEndsWith finds an entry by
    // its placeholder and startsWith checks its caption.
    const QList<QListWidgetItem *> dno = fields->findItems(u"${D_DNO}"_s, Qt::MatchEndsWith);
    ASSERT_EQ(dno.size(), 1);
    EXPECT_TRUE(dno.first()->text().startsWith(u"单据号"_s));
    fields->setCurrentItem(dno.first());
    // The button inserts the chosen placeholder at the cursor, right after the appended text. The
    // preview then shows the sample cashier and bill number.
    click(test::buttonByText(&form, u"插入字段"_s));
    EXPECT_EQ(text->text(), u"收银员：${D_SYMAN} 单号${D_DNO}"_s);
    EXPECT_TRUE(previewTexts(form).contains(u"收银员：管理员 单号XS202612110001"_s))
        << previewTexts(form).join(u'|').toStdString();

    // dataset columns are offered per dataset
    EXPECT_EQ(fields->findItems(u"${frxdbdtstXS_CPS.CP_NAME}"_s, Qt::MatchEndsWith).size(), 1);
    // The same column name is offered once for each dataset, with the dataset name inside the
    // placeholder.
    EXPECT_EQ(fields->findItems(u"${frxdbdtstXS_CPS2.CP_NAME}"_s, Qt::MatchEndsWith).size(), 1);

    // a line has no text to insert into
    const int lineRow = [&] {
        for (int r = 0; r < form.itemTable()->rowCount(); ++r) {
            // Column 1 holds the item's kind. This finds the first line item.
            if (form.itemTable()->item(r, 1)->text() == u"横线"_s)
                return r;
        }
        return -1;
    }();
    ASSERT_GE(lineRow, 0);
    form.itemTable()->setCurrentCell(lineRow, 0);
    // Selecting a line item disables the content editor. Calling insertField directly still
    // refuses with an info box and leaves the template unchanged.
    EXPECT_FALSE(text->isEnabled());
    form.insertField(u"D_DNO"_s);
    EXPECT_EQ(boxes.shown.last(), u"info:请先选择一个文本项目"_s);
}

TEST_F(ReceiptDesigner, ClickingThePreviewSelectsTheItem)
{
    TReceiptDesignerForm form(ctx, u"sypt"_s);
    // A fixed size and processEvents let the page view lay out first, so toView maps to where the
    // element is really drawn.
    form.resize(1100, 760);
    form.show();
    QApplication::processEvents();
    // the first service line's name, as the preview draws it
    const ReceiptSheet &sheet = form.pageView()->document().sheets.first();
    const auto found =
        std::find_if(sheet.elements.begin(), sheet.elements.end(),
                     [](const ReceiptElement &e) { return e.text == u"焗油护理"_s; });
    ASSERT_NE(found, sheet.elements.end());
    const int band = found->band, item = found->item;
    // toView maps a point on sheet 0 of the laid-out document to widget coordinates. Clicking the
    // centre of the element's rectangle hits that element.
    const QPoint at = form.pageView()->toView(0, found->rect.center());
    QTest::mouseClick(form.pageView(), Qt::LeftButton, {}, at);
    // One click updates three places: the form's selection, the view's highlight, and the table's
    // current row. Column 0 of that row shows the band name, and column 7 shows the raw
    // placeholder rather than the drawn value.
    EXPECT_EQ(form.selectedBand(), band);
    EXPECT_EQ(form.selectedItem(), item);
    EXPECT_EQ(form.pageView()->highlight().band, band);
    EXPECT_EQ(form.pageView()->highlight().item, item);
    const int row = form.itemTable()->currentRow();
    ASSERT_GE(row, 0);
    EXPECT_EQ(form.itemTable()->item(row, 0)->text(), u"服务明细"_s);
    EXPECT_EQ(form.itemTable()->item(row, 7)->text(), u"${frxdbdtstXS_CPS.CP_NAME}"_s);
}

TEST_F(ReceiptDesigner, PagesItemsAndUnsavedChanges)
{
    TReceiptDesignerForm form(ctx, u"sypt"_s);
    form.show();
    // The combo lists one entry per template page. Choosing index 1 moves both the table and the
    // preview to the second page.
    auto *pages = byName<QComboBox>(&form, u"页面："_s);
    ASSERT_EQ(pages->count(), 2);
    EXPECT_EQ(pages->itemText(1), u"Stub（员工留底小票）"_s);
    pages->setCurrentIndex(1);
    EXPECT_EQ(form.currentPage(), 1);
    EXPECT_GE(rowWithText(form.itemTable(), u"员工留底小票"_s), 0);
    EXPECT_TRUE(previewTexts(form).contains(u"员工留底小票"_s));

    const int rows = form.itemTable()->rowCount();
    // Adding a text item appends a row and selects it, so the content editor shows the new item's
    // default text. The new item also appears in the preview.
    click(test::buttonByText(&form, u"增加文本"_s));
    EXPECT_EQ(form.itemTable()->rowCount(), rows + 1);
    EXPECT_EQ(byName<QLineEdit>(&form, u"内容："_s)->text(), u"新文本"_s);
    EXPECT_TRUE(previewTexts(form).contains(u"新文本"_s));
    // The single true answer confirms the deletion question that the next click asks, for the row
    // just added.
    boxes.answers = {true};
    click(test::buttonByText(&form, u"删除项目"_s));
    EXPECT_EQ(boxes.shown.last(), u"ask:是否删除这条记录"_s);
    EXPECT_EQ(form.itemTable()->rowCount(), rows);
    EXPECT_FALSE(previewTexts(form).contains(u"新文本"_s));

    // Leaving without saving asks; No keeps the file as it was.
    const QByteArray before = [&] {
        QFile f(store.find(u"sypt"_s));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }();
    // false answers the save question with No. The form still closes, and the file stays byte for
    // byte the same.
    boxes.answers = {false};
    click(test::buttonByText(&form, u"退出"_s));
    EXPECT_EQ(boxes.shown.last(), u"ask:模板已修改，是否保存？"_s);
    EXPECT_FALSE(form.isVisible());
    QFile f(store.find(u"sypt"_s));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

TEST_F(ReceiptDesigner, MissingFileOpensTheDefaultAndBrokenOneIsReported)
{
    ASSERT_TRUE(QFile::remove(store.find(u"HYKK"_s)));
    {
        // With no file, the lowercase name opens the built-in default without any box. Saving then
        // creates the file.
        TReceiptDesignerForm form(ctx, u"hykk"_s);
        EXPECT_TRUE(boxes.shown.isEmpty());
        EXPECT_TRUE(form.currentTemplate() == *ReceiptTemplateStore::defaultTemplate(u"HYKK"_s));
        EXPECT_TRUE(form.save());
    }
    // saved in the one spelling of the shipped template
    EXPECT_TRUE(store.find(u"hykk"_s).endsWith(u"/HYKK.json"_s))
        << store.find(u"hykk"_s).toStdString();

    QFile broken(store.find(u"JF"_s));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a template");
    broken.close();
    // Clearing the record makes the count below cover only this form's opening. A file that is not
    // a template gives exactly one warning, and the form opens the default instead. Saving then
    // replaces the broken file with one the store can load.
    boxes.shown.clear();
    TReceiptDesignerForm form(ctx, u"JF"_s);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown.first().startsWith(u"warn:小票模板文件有误："_s))
        << boxes.shown.first().toStdString();
    EXPECT_TRUE(form.currentTemplate() == *ReceiptTemplateStore::defaultTemplate(u"JF"_s));
    ASSERT_TRUE(form.save());
    EXPECT_TRUE(store.load(u"JF"_s).ok());
}
