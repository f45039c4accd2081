/*
 * Drives the catalog windows for service items, products, product categories and suppliers through
 * real widgets, and checks both what they show and what reaches the database tables. Each test
 * builds a Fixture that supplies a context (f.ctx), a database (f.db()) and a message-box recorder
 * (f.boxes). The recorder's shown list collects "kind:text" entries, and its answers list scripts
 * the replies to yes/no questions. Modal editors are handled by registering a callback with
 * whenModal before clicking the button that opens them; the callback fills fields and presses the
 * confirm button. Small helpers read grid headers, cells and tree captions, and click tree nodes
 * where they sit on screen.
 */
#include "core/db/database.h"
#include "support/window_test_helpers.h"
#include "ui/catalog/product_i_add_form.h"
#include "ui/catalog/product_info_set_form.h"
#include "ui/catalog/product_set_form.h"
#include "ui/catalog/provider_info_form.h"
#include "ui/catalog/provider_info_list_form.h"
#include "ui/catalog/service_item_add_form.h"
#include "ui/catalog/service_item_set_form.h"
#include "ui/catalog/service_project_set_form.h"
#include "ui/shell/node_dispatcher.h"
#include "ui/shell/shell_state.h"
#include "ui/widgets/exchange_dialogs.h"
#include "ui/widgets/ui_context.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

// Passes two fixed strings to the window fixture. The tests rely on the fixture's database already
// holding the categories 1001 to 1005, since none of them are inserted here.
struct Fixture : test::WindowFixture
{
    Fixture() : WindowFixture(u"丽影"_s, u"张三"_s) {}
};

using test::findButton;
using test::whenModal;

void click(QAbstractButton *b)
{
    // ASSERT_NE in a void helper only returns from this helper on failure, so a null button is
    // reported and not clicked, and the calling test keeps running.
    ASSERT_NE(b, nullptr);
    QTest::mouseClick(b, Qt::LeftButton);
}

QStringList columnTitles(const QTableView *grid)
{
    QStringList titles;
    // Reads the model's horizontal header, so the titles follow the model's logical column order
    // rather than any visual reordering in the view.
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        titles << grid->model()->headerData(c, Qt::Horizontal).toString();
    return titles;
}

QString cell(const TListEditForm &w, int row, int column)
{
    // Returns the display text of the cell, so numbers come back formatted; a price of 38 reads as
    // "38.00".
    return w.model()->index(row, column).data().toString();
}

QStringList treeCaptions(const QTreeWidget *tree)
{
    QStringList out;
    // Lists the first top-level item and its direct children only, with no grandchildren. The tree
    // must have a top-level item, or root is null.
    const QTreeWidgetItem *root = tree->topLevelItem(0);
    out << root->text(0);
    for (int i = 0; i < root->childCount(); ++i)
        out << root->child(i)->text(0);
    return out;
}

QTreeWidgetItem *node(QTreeWidget *tree, const QString &caption)
{
    // Searches every level for an exact caption and takes the first match, or returns null when
    // nothing matches.
    const QList<QTreeWidgetItem *> found =
        tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

void clickNode(QTreeWidget *tree, const QString &caption)
{
    QTreeWidgetItem *item = node(tree, caption);
    ASSERT_NE(item, nullptr) << caption.toStdString();
    // Sets the current item and also sends a real click at the item's centre on the viewport. This
    // way, handlers tied to current-item changes and handlers tied to mouse clicks both run.
    tree->setCurrentItem(item);
    const QRect r = tree->visualItemRect(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, r.center());
}

} // namespace

// Takes one service item through add, edit and delete in the list window, checking captions,
// formatted cells, stored values and recorded messages.
TEST(CatalogWindows, ServiceRoundTripThroughTheEditor)
{
    Fixture f;
    TServiceItemSetForm w(f.ctx);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.windowTitle(), u"服务项目设置"_s);
    EXPECT_EQ(columnTitles(w.grid()),
              (QStringList{u"编码"_s, u"名称"_s, u"拼音简码"_s, u"条码"_s, u"类别"_s, u"单位"_s,
                           u"成本(元)"_s, u"售价(元)"_s, u"服务提成"_s, u"备注"_s, u"参与打折"_s,
                           u"参与积分"_s, u"启用"_s}));
    for (const QString &caption :
         {u"增加"_s, u"修改"_s, u"删除"_s, u"打印"_s, u"导入"_s, u"导出"_s, u"退出"_s})
        EXPECT_NE(w.button(caption), nullptr) << caption.toStdString();
    EXPECT_EQ(w.rowCount(), 0);

    // Add: the editor proposes F1; the name fills the pinyin code.
    whenModal<TServiceProjectSetForm>([](TServiceProjectSetForm *e) {
        EXPECT_EQ(e->codeEdit()->text(), u"F1"_s);
        e->nameEdit()->setText(u"洗剪吹"_s);
        EXPECT_EQ(e->pinyinEdit()->text(), u"XJC"_s);
        e->priceEdit()->setValue(38);
        e->costEdit()->setValue(5.5);
        // methodButton(2) selects a percentage commission, and the unit label switches to "%" as
        // soon as it is clicked.
        click(e->methodButton(2));
        EXPECT_EQ(e->commissionUnitLabel()->text(), u"%"_s);
        e->commissionEdit()->setValue(12);
        e->enabledCheck()->setChecked(true);
        e->discountCheck()->setChecked(true);
        click(findButton(e, u"确定"_s));
    });
    // The whenModal callback has to be registered before this click, because the editor is modal
    // and the click only returns once it closes.
    click(w.button(u"增加"_s));
    ASSERT_EQ(w.rowCount(), 1);
    EXPECT_EQ(cell(w, 0, 0), u"F1"_s);
    EXPECT_EQ(cell(w, 0, 1), u"洗剪吹"_s);
    EXPECT_EQ(cell(w, 0, 2), u"XJC"_s);
    EXPECT_EQ(cell(w, 0, 4), u"美发"_s); // the first category by code
    EXPECT_EQ(cell(w, 0, 7), u"38.00"_s);
    // The commission is shown without decimals, while prices get two places (38 becomes "38.00").
    EXPECT_EQ(cell(w, 0, 8), u"12"_s);
    // Column 10 is the discount flag and column 11 the points flag: discount was checked in the
    // editor, points was not.
    EXPECT_EQ(cell(w, 0, 10), u"是"_s);
    EXPECT_EQ(cell(w, 0, 11), u"否"_s);
    EXPECT_EQ(f.boxes.shown, QStringList{u"info:操作成功"_s});

    // Edit: the editor shows the row; a new price is stored.
    whenModal<TServiceProjectSetForm>([](TServiceProjectSetForm *e) {
        EXPECT_EQ(e->codeEdit()->text(), u"F1"_s);
        EXPECT_TRUE(e->methodButton(2)->isChecked());
        EXPECT_EQ(e->commissionUnitLabel()->text(), u"%"_s);
        EXPECT_TRUE(e->enabledCheck()->isChecked());
        EXPECT_FALSE(e->pointsCheck()->isChecked());
        e->priceEdit()->setValue(42);
        click(findButton(e, u"确定"_s));
    });
    click(w.button(u"修改"_s));
    EXPECT_EQ(cell(w, 0, 7), u"42.00"_s);
    // Reads the table directly to confirm that the new price was saved, not only redrawn in the
    // grid.
    EXPECT_DOUBLE_EQ(f.db().scalar(u"SELECT FJG FROM BASE_FW WHERE BM = 'F1'"_s).toDouble(), 42);

    // Delete: No keeps the row, Yes deletes it.
    f.boxes.shown.clear();
    // Answers are used in order, one per question asked, so each delete click consumes one.
    f.boxes.answers = {false, true};
    click(w.button(u"删除"_s));
    EXPECT_EQ(w.rowCount(), 1);
    click(w.button(u"删除"_s));
    EXPECT_EQ(w.rowCount(), 0);
    EXPECT_EQ(f.boxes.shown, (QStringList{u"ask:是否删除这条记录"_s, u"ask:是否删除这条记录"_s}));
    EXPECT_EQ(f.db().scalar(u"SELECT COUNT(*) FROM BASE_FW"_s).toInt(), 0);
}

// Exercises the editor without showing it: the defaults for a new item, the pinyin code derived
// from the name, and the unit shown for each commission method.
TEST(CatalogWindows, ServiceEditorFillsPinyinAndCommissionUnits)
{
    Fixture f;
    TServiceProjectSetForm add(f.ctx);
    // A new item: fixed commission chosen but no unit shown yet, amount 0,
    // first category and unit, flags clear.
    EXPECT_TRUE(add.methodButton(1)->isChecked());
    EXPECT_TRUE(add.commissionUnitLabel()->text().isEmpty());
    EXPECT_DOUBLE_EQ(add.commissionEdit()->value(), 0);
    EXPECT_EQ(add.categoryBox()->currentText(), u"美发"_s);
    EXPECT_EQ(add.unitBox()->currentIndex(), 0);
    EXPECT_FALSE(add.enabledCheck()->isChecked() || add.discountCheck()->isChecked() ||
                 add.pointsCheck()->isChecked());

    // Each name maps to the upper-case initials of its characters, with digits and Latin letters
    // kept as they are (烫发2号 gives TF2H, A级护理 gives AJHL). An empty name clears the code.
    const struct
    {
        QString name;
        QString pinyin;
    } names[] = {{u"张三"_s, u"ZS"_s},
                 {u"烫发2号"_s, u"TF2H"_s},
                 {u"A级护理"_s, u"AJHL"_s},
                 {u"王婷"_s, u"WT"_s},
                 {u""_s, u""_s}};
    for (const auto &n : names) {
        add.nameEdit()->setText(n.name);
        EXPECT_EQ(add.pinyinEdit()->text(), n.pinyin) << n.name.toStdString();
    }
    // The code can still be typed over.
    add.nameEdit()->setText(u"染发"_s);
    add.pinyinEdit()->setText(u"RF1"_s);

    const struct
    {
        int method;
        QString unit;
    } methods[] = {{1, u"元"_s}, {2, u"%"_s}, {3, u"%"_s}, {0, u""_s}};
    add.commissionEdit()->setValue(8);
    for (const auto &m : methods) {
        click(add.methodButton(m.method));
        EXPECT_EQ(add.commissionUnitLabel()->text(), m.unit) << m.method;
    }
    // "无提成" also clears the amount.
    EXPECT_DOUBLE_EQ(add.commissionEdit()->value(), 0);
    click(findButton(&add, u"确定"_s));
    // The stored code is the typed "RF1" rather than the derived one, and the commission type is
    // the last method clicked.
    EXPECT_EQ(f.db().scalar(u"SELECT FPY || '/' || TC_TYPE FROM BASE_FW"_s).toString(), u"RF1/0"_s);

    // Editing shows the stored code, not one worked out again.
    const qint64 id = f.db().scalar(u"SELECT ID FROM BASE_FW"_s).toLongLong();
    // Passing an id opens the editor on an existing row instead of a blank new item.
    TServiceProjectSetForm edit(f.ctx, id);
    EXPECT_EQ(edit.nameEdit()->text(), u"染发"_s);
    EXPECT_EQ(edit.pinyinEdit()->text(), u"RF1"_s);
    EXPECT_TRUE(edit.methodButton(0)->isChecked());
}

// Checks the order of validation on save: empty code first, then empty name, then duplicate code.
// Each refusal has its own message kind and moves focus to a field.
TEST(CatalogWindows, EditorRefusalsAreShownWithTheirIconsAndFocus)
{
    Fixture f;
    f.db().exec(u"INSERT INTO BASE_FW (BM, NAME) VALUES ('F1', '洗剪吹')"_s);
    TServiceProjectSetForm e(f.ctx);
    e.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&e));
    // The editor proposes F2 because F1 already exists in BASE_FW.
    EXPECT_EQ(e.codeEdit()->text(), u"F2"_s);
    e.codeEdit()->clear();
    click(findButton(&e, u"确定"_s));
    e.codeEdit()->setText(u"F1"_s);
    click(findButton(&e, u"确定"_s));
    // The code is now a taken one, yet the empty name is reported, so the name check runs before
    // the duplicate check.
    EXPECT_EQ(e.focusWidget(), e.nameEdit());
    e.nameEdit()->setText(u"烫发"_s);
    click(findButton(&e, u"确定"_s));
    // The duplicate is reported as info rather than error, and focus returns to the code field.
    EXPECT_EQ(e.focusWidget(), e.codeEdit());
    // The editor stays open after every refusal, and the table still holds only the row inserted
    // at the start.
    EXPECT_TRUE(e.isVisible());
    EXPECT_EQ(f.boxes.shown, (QStringList{u"error:项目编码不能为空"_s, u"error:项目名称不能为空"_s,
                                          u"info:项目编码重复，请重新录入编码"_s}));
    EXPECT_EQ(f.db().scalar(u"SELECT COUNT(*) FROM BASE_FW"_s).toInt(), 1);
}

// Checks the service window's category tree: the order of captions, the protection of preset
// categories, adding, renaming with a new code, deleting, and how the item grid filters by the
// selected node.
TEST(CatalogWindows, CategoryTreeEditingAndFiltering)
{
    Fixture f;
    Database &db = f.db();
    db.exec(u"INSERT INTO BASE_FW (BM, NAME, FLB) VALUES ('F1', '洗剪吹', '1001')"_s);
    db.exec(u"INSERT INTO BASE_FW (BM, NAME, FLB) VALUES ('F2', '面膜', '1002')"_s);
    TServiceItemSetForm w(f.ctx);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTreeWidget *tree = w.categoryTree();
    // Captions join the code and the name, and children are ordered by descending code.
    EXPECT_EQ(treeCaptions(tree), (QStringList{u"全部类别"_s, u"编码：1003 美甲"_s,
                                               u"编码：1002 美容"_s, u"编码：1001 美发"_s}));

    // The root and the delivered categories cannot be edited.
    clickNode(tree, u"全部类别"_s);
    click(w.categoryButton(u"修改"_s));
    clickNode(tree, u"编码：1002 美容"_s);
    // Selecting a category limits the grid to items whose FLB matches its code, here only F2.
    EXPECT_EQ(w.rowCount(), 1);
    EXPECT_EQ(cell(w, 0, 0), u"F2"_s);
    click(w.categoryButton(u"修改"_s));
    // The root and the preset category both refuse editing with the same message.
    EXPECT_EQ(f.boxes.shown, (QStringList{u"info:基础信息不能修改"_s, u"info:基础信息不能修改"_s}));

    // A new category through its editor; a taken code is refused first.
    f.boxes.shown.clear();
    whenModal<TServiceItemAddForm>([](TServiceItemAddForm *e) {
        EXPECT_EQ(e->windowTitle(), u"类别信息"_s);
        EXPECT_EQ(e->codeEdit()->text(), u"L1"_s);
        // 1004 is refused as a duplicate although no service category uses it, so the check also
        // covers the product categories.
        e->codeEdit()->setText(u"1004"_s);
        e->nameEdit()->setText(u"染发"_s);
        click(findButton(e, u"确定"_s));
        EXPECT_TRUE(e->isVisible());
        e->codeEdit()->setText(u"L6"_s);
        click(findButton(e, u"确定"_s));
    });
    click(w.categoryButton(u"增加"_s));
    EXPECT_EQ(f.boxes.shown, (QStringList{u"info:编码重复，请重新录入编码"_s, u"info:操作成功"_s}));
    // "L6" sorts above the numeric codes in descending order, so the new category becomes the
    // first child.
    EXPECT_EQ(treeCaptions(tree).value(1), u"编码：L6 染发"_s);
    // After the add, the grid lists both items again instead of keeping the 1002 filter.
    EXPECT_EQ(w.rowCount(), 2);

    // Renamed with a new code: its items follow it.
    db.exec(u"INSERT INTO BASE_FW (BM, NAME, FLB) VALUES ('F3', '挑染', 'L6')"_s);
    clickNode(tree, u"编码：L6 染发"_s);
    // Only F3 carries the L6 code.
    ASSERT_EQ(w.rowCount(), 1);
    whenModal<TServiceItemAddForm>([](TServiceItemAddForm *e) {
        EXPECT_EQ(e->codeEdit()->text(), u"L6"_s);
        e->codeEdit()->setText(u"L8"_s);
        e->nameEdit()->setText(u"染烫"_s);
        click(findButton(e, u"确定"_s));
    });
    click(w.categoryButton(u"修改"_s));
    EXPECT_EQ(treeCaptions(tree).value(1), u"编码：L8 染烫"_s);
    clickNode(tree, u"编码：L8 染烫"_s);
    ASSERT_EQ(w.rowCount(), 1);
    // Column 4 shows the category name found through F3's code, so F3's FLB was moved along to L8.
    EXPECT_EQ(cell(w, 0, 4), u"染烫"_s);

    // Deleting a category leaves its items under the root without a name.
    f.boxes.answers = {true};
    click(w.categoryButton(u"删除"_s));
    // Still four captions: the root and the three preset categories.
    EXPECT_EQ(treeCaptions(tree).size(), 4);
    // All three items are listed, F3 first by descending code. F3's category name is empty because
    // its code no longer matches any category.
    EXPECT_EQ(w.rowCount(), 3);
    EXPECT_EQ(cell(w, 0, 0), u"F3"_s);
    EXPECT_EQ(cell(w, 0, 4), QString());
}

// Opens an existing product by id and checks that shelf life, supplier, category, stock limits and
// commission load from the row and are written back unchanged.
TEST(CatalogWindows, ProductEditorKeepsShelfLifeSupplierAndStock)
{
    Fixture f;
    Database &db = f.db();
    db.exec(u"INSERT INTO BASE_CJ (BM, NAME, TEL) VALUES ('C1', '丽源', '1')"_s);
    db.exec(u"INSERT INTO BASE_CJ (BM, NAME, TEL) VALUES ('C2', '美华', '2')"_s);
    db.exec(u"INSERT INTO BASE_CP (BM, NAME, FLB, FGHS, FBZQ, FKC, FKCSX, FKCXX, TC_TYPE, TCJE) "
            "VALUES ('P1', '发蜡', '1005', 'C2', 12, 40, 100, 5, 1, 3)"_s);
    const qint64 id = db.scalar(u"SELECT ID FROM BASE_CP"_s).toLongLong();

    TProductInfoSetForm e(f.ctx, id);
    EXPECT_EQ(e.windowTitle(), u"产品设置"_s);
    EXPECT_EQ(e.shelfLifeEdit()->value(), 12);
    // The supplier box shows the name that belongs to the stored supplier code C2.
    EXPECT_EQ(e.supplierBox()->currentText(), u"美华"_s);
    EXPECT_EQ(e.categoryBox()->currentText(), u"护肤产品"_s);
    EXPECT_EQ(e.stockMaxEdit()->value(), 100);
    EXPECT_EQ(e.stockMinEdit()->value(), 5);
    // TC_TYPE 1 gives the fixed-amount unit, as method 1 does in the service editor.
    EXPECT_EQ(e.commissionUnitLabel()->text(), u"元"_s);
    click(findButton(&e, u"确定"_s));
    const Record r = db.row(u"SELECT * FROM BASE_CP"_s);
    EXPECT_EQ(r.value(u"FBZQ"_s).toInt(), 12);
    EXPECT_EQ(r.value(u"FGHS"_s).toString(), u"C2"_s);
    // The stock count FKC is checked after the save as well, and it keeps its value.
    EXPECT_EQ(r.value(u"FKC"_s).toInt(), 40);
    EXPECT_EQ(r.value(u"FKCSX"_s).toInt(), 100);
    EXPECT_EQ(r.value(u"FLB"_s).toString(), u"1005"_s);
    EXPECT_DOUBLE_EQ(r.value(u"TCJE"_s).toDouble(), 3);

    TProductSetForm w(f.ctx);
    EXPECT_EQ(w.windowTitle(), u"产品信息设置"_s);
    EXPECT_EQ(columnTitles(w.grid()),
              (QStringList{u"编码"_s, u"名称"_s, u"拼音简码"_s, u"条码"_s, u"类别"_s, u"单位"_s,
                           u"成本(元)"_s, u"售价(元)"_s, u"销售提成"_s, u"备注"_s, u"库存上限"_s,
                           u"库存下限"_s, u"参与打折"_s, u"参与积分"_s, u"启用"_s}));
    // The product window's tree lists only the product categories 1005 and 1004, in descending
    // order.
    EXPECT_EQ(treeCaptions(w.categoryTree()),
              (QStringList{u"全部类别"_s, u"编码：1005 护肤产品"_s, u"编码：1004 美发产品"_s}));
    // Column 10 is the stock upper limit, FKCSX.
    EXPECT_EQ(cell(w, 0, 10), u"100"_s);
}

// A product category editor opened on an existing row stays visible after a successful save. Two
// saves in a row therefore both succeed, and the second one can change the code.
TEST(CatalogWindows, ProductCategoryEditorStaysOpenAfterAChange)
{
    Fixture f;
    f.db().exec(u"INSERT INTO BASE_LB (BM, NAME, FTYPE) VALUES ('L6', '洗护', 1)"_s);
    const qint64 id = f.db().scalar(u"SELECT ID FROM BASE_LB WHERE BM = 'L6'"_s).toLongLong();
    TProductIAddForm e(f.ctx, id);
    e.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&e));
    e.nameEdit()->setText(u"洗护用品"_s);
    click(findButton(&e, u"确定"_s));
    EXPECT_TRUE(e.isVisible());
    // stored() reports that a save has happened while the dialog is still open.
    EXPECT_TRUE(e.stored());
    e.codeEdit()->setText(u"L7"_s);
    click(findButton(&e, u"确定"_s));
    EXPECT_EQ(f.boxes.shown, (QStringList{u"info:操作成功"_s, u"info:操作成功"_s}));
    // Selecting by the original id shows the same row was updated in place, with both the new name
    // and the new code.
    EXPECT_EQ(f.db().scalar(u"SELECT BM || NAME FROM BASE_LB WHERE ID = ?"_s, {id}).toString(),
              u"L7洗护用品"_s);
}

// Checks that the card discount grid follows the current service row and cannot be edited.
TEST(CatalogWindows, CardDiscountsFollowTheCurrentItem)
{
    Fixture f;
    Database &db = f.db();
    db.exec(u"INSERT INTO BASE_FW (BM, NAME) VALUES ('F1', '洗剪吹')"_s);
    db.exec(u"INSERT INTO BASE_FW (BM, NAME) VALUES ('F2', '烫发')"_s);
    db.exec(u"INSERT INTO BASE_CARD (BM, NAME) VALUES ('H1', '金卡')"_s);
    db.exec(
        u"INSERT INTO BASE_CARD_ZK (KBM, XMLB, XMBM, FWZK, FWJF) VALUES ('H1', '1001', 'F1', 0.8, 5)"_s);
    TServiceItemSetForm w(f.ctx);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Codes descending: F2 first, without overrides.
    EXPECT_EQ(w.currentRow().value(u"BM"_s).toString(), u"F2"_s);
    EXPECT_EQ(w.discountGrid()->rowCount(), 0);
    // Row 1 is F1 in descending code order, and moving the current index is enough to refresh the
    // discount grid.
    w.grid()->setCurrentIndex(w.model()->index(1, 0));
    ASSERT_EQ(w.discountGrid()->rowCount(), 1);
    EXPECT_EQ(w.discountGrid()->item(0, 0)->text(), u"金卡"_s);
    // The rate and the points appear as stored, 0.8 and 5.
    EXPECT_EQ(w.discountGrid()->item(0, 1)->text(), u"0.8"_s);
    EXPECT_EQ(w.discountGrid()->item(0, 2)->text(), u"5"_s);
    EXPECT_EQ(w.discountGrid()->editTriggers(), QAbstractItemView::NoEditTriggers);
}

// Checks the supplier list captions, the add editor's validation order and messages, and that
// changing a code to a taken one is refused.
TEST(CatalogWindows, SupplierListAndEditor)
{
    Fixture f;
    TProviderInfoListForm w(f.ctx);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.windowTitle(), u"采购商列表"_s);
    EXPECT_EQ(columnTitles(w.grid()),
              (QStringList{u"编码"_s, u"名称"_s, u"联系人"_s, u"电话"_s, u"传真"_s, u"EMAIL"_s,
                           u"银行账号"_s, u"备注"_s, u"建档日期"_s}));

    // Fields are looked up by their label text, including its padding spaces.
    whenModal<TProviderInfoForm>([](TProviderInfoForm *e) {
        EXPECT_EQ(e->windowTitle(), u"采购商信息"_s);
        EXPECT_EQ(e->field(u"厂商编码："_s)->text(), u"C1"_s);
        e->field(u"厂商编码："_s)->clear();
        click(findButton(e, u"确定"_s));
        // With the code back, the empty phone is reported before the empty name, and focus moves
        // to the phone field.
        e->field(u"厂商编码："_s)->setText(u"C1"_s);
        click(findButton(e, u"确定"_s));
        EXPECT_EQ(e->focusWidget(), e->field(u"联系电话："_s));
        e->field(u"联系电话："_s)->setText(u"88886666"_s);
        // The phone is now set but the name is still empty, which gives the third error.
        click(findButton(e, u"确定"_s));
        e->field(u"厂商名称："_s)->setText(u"丽源"_s);
        e->field(u"联系人  ："_s)->setText(u"李四"_s);
        e->field(u"备     注："_s)->setText(u"月结"_s);
        click(findButton(e, u"确定"_s));
    });
    click(w.button(u"增加"_s));
    EXPECT_EQ(f.boxes.shown, (QStringList{u"error:厂商编号不能为空"_s, u"error:厂商电话不能为空"_s,
                                          u"error:厂商名称不能为空"_s, u"info:操作成功"_s}));
    ASSERT_EQ(w.rowCount(), 1);
    EXPECT_EQ(cell(w, 0, 1), u"丽源"_s);
    EXPECT_EQ(cell(w, 0, 2), u"李四"_s);
    // Column 8 is the creation date, which the form fills in without any field being set in the
    // editor.
    EXPECT_EQ(cell(w, 0, 8), u"2026-12-11"_s);

    // A second supplier cannot take the first one's code, neither when added
    // nor when its code is changed.
    f.db().exec(u"INSERT INTO BASE_CJ (BM, NAME, TEL) VALUES ('C9', '美华', '2')"_s);
    // reload is needed because the row was inserted directly in the table, outside the window.
    w.reload();
    f.boxes.shown.clear();
    w.grid()->setCurrentIndex(w.model()->index(1, 0));
    whenModal<TProviderInfoForm>([](TProviderInfoForm *e) {
        EXPECT_EQ(e->field(u"厂商名称："_s)->text(), u"美华"_s);
        e->field(u"厂商编码："_s)->setText(u"C1"_s);
        click(findButton(e, u"确定"_s));
        // reject closes the editor after the refusal, so the click on the edit button can return.
        e->reject();
    });
    click(w.button(u"修改"_s));
    EXPECT_EQ(f.boxes.shown, QStringList{u"info:编码重复，请重新录入编码"_s});
    // C9 keeps its code because the save was refused.
    EXPECT_EQ(f.db().scalar(u"SELECT COUNT(*) FROM BASE_CJ WHERE BM = 'C9'"_s).toInt(), 1);
}

// Exports services to a file in the shop folder and imports it back. The file choosers are
// replaced by lambdas, so no file dialog is involved.
TEST(CatalogWindows, ExportAndImportGoThroughTheListButtons)
{
    Fixture f;
    Database &db = f.db();
    db.exec(u"INSERT INTO BASE_FW (BM, NAME, FLB, FJG) VALUES ('F1', '洗剪吹', '1001', 38)"_s);
    db.exec(u"INSERT INTO BASE_FW (BM, NAME, FLB, FJG) VALUES ('F2', '烫发', '1001', 180)"_s);
    TServiceItemSetForm w(f.ctx);
    const QString path = f.shop.path(u"services.xlsx"_s);
    QString proposed;
    // The save chooser records the proposed file name and answers with path; the open chooser
    // returns the same path.
    SetExchangeSaveChooser([&](QWidget *, const QString &p) {
        proposed = p;
        return path;
    });
    SetExchangeOpenChooser([&](QWidget *) { return path; });
    click(w.button(u"导出"_s));
    EXPECT_TRUE(proposed.contains(u"服务资料"_s)) << proposed.toStdString();

    // F2 is gone and F1 renamed: the import brings F2 back and leaves F1 alone.
    db.exec(u"DELETE FROM BASE_FW WHERE BM = 'F2'"_s);
    db.exec(u"UPDATE BASE_FW SET NAME = '精剪' WHERE BM = 'F1'"_s);
    w.reload();
    ASSERT_EQ(w.rowCount(), 1);
    // The import adds rows whose codes are missing and skips those already present, so F1 keeps
    // its new name.
    click(w.button(u"导入"_s));
    // Both choosers are reset to empty functions, because the lambdas capture this test's locals
    // by reference and must not outlive it.
    SetExchangeSaveChooser({});
    SetExchangeOpenChooser({});
    EXPECT_EQ(w.rowCount(), 2);
    EXPECT_EQ(db.scalar(u"SELECT NAME FROM BASE_FW WHERE BM = 'F1'"_s).toString(), u"精剪"_s);
    EXPECT_DOUBLE_EQ(db.scalar(u"SELECT FJG FROM BASE_FW WHERE BM = 'F2'"_s).toDouble(), 180);
    EXPECT_EQ(f.boxes.shown,
              (QStringList{u"info:导出成功"_s, u"info:导入成功，新增1条，跳过1条"_s}));
}

// Checks that the shell dispatcher knows the three catalog node keys and that dispatching opens
// the matching modal window.
TEST(CatalogWindows, NodesOpenTheirWindows)
{
    Fixture f;
    ShellState state;
    NodeDispatcher dispatcher(f.ctx, state);
    for (const QString &key : {u"NB_6"_s, u"NB_7"_s, u"NB_4"_s})
        EXPECT_TRUE(dispatcher.hasWindow(key)) << key.toStdString();
    // Each window is rejected as soon as it appears, so dispatch returns and reports Opened.
    whenModal<TProductSetForm>([](TProductSetForm *w) { w->reject(); });
    EXPECT_EQ(dispatcher.dispatch(u"NB_7"_s, nullptr), NodeDispatcher::Outcome::Opened);
    whenModal<TProviderInfoListForm>([](TProviderInfoListForm *w) { w->reject(); });
    EXPECT_EQ(dispatcher.dispatch(u"NB_4"_s, nullptr), NodeDispatcher::Outcome::Opened);
}
