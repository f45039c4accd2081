/*
 * Tests the card type window's list page, its counted-item page and its points page. CardWindow
 * gives the form its own AppConfig and builds it only in open(), so tests can first store types
 * through CardTypeService, services and members. Fields are found by their label and buttons by
 * caption and page. The tests walk through new, save and cancel with their refusals, navigation
 * and which sub-pages each LB shows, deletion refused while a type is held, the counted-item
 * chooser with storing of uses, and the points settings and conversion.
 */
#include "core/cards/card_type_service.h"
#include "core/settings/app_config.h"
#include "core/shell/shop_folder.h"
#include "support/qt_printers.h"
#include "support/window_test_helpers.h"
#include "ui/cards/card_set_fw_form.h"
#include "ui/cards/card_type_set_form.h"
#include "ui/widgets/ui_context.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

using test::whenModal;

struct CardWindow : test::WindowFixture
{
    AppConfig config;
    std::unique_ptr<TCardTypeSetForm> form;

    // The config pointer is set before open(), so the form reads and writes this AppConfig.
    CardWindow() { ctx.config = &config; }

    void open()
    {
        form = std::make_unique<TCardTypeSetForm>(ctx);
        form->show();
    }
    // A failed ASSERT returns only from this helper, so the test continues with the failure
    // recorded and no click made.
    void click(const QString &caption, int page = 0)
    {
        QPushButton *b = form->button(caption, page);
        ASSERT_NE(b, nullptr) << caption.toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // qobject_cast gives null when the labelled widget is of another type, and that null is
    // recorded as a failure.
    template <typename W> W *field(const QString &label)
    {
        auto *w = qobject_cast<W *>(form->field(label));
        EXPECT_NE(w, nullptr) << label.toStdString();
        return w;
    }
    QString code() { return field<QLineEdit>(u"会员卡编码"_s)->text(); }
    QString name() { return field<QLineEdit>(u"会员卡名称"_s)->text(); }
    void setName(const QString &name) { field<QLineEdit>(u"会员卡名称"_s)->setText(name); }
    void setKind(const QString &kind)
    {
        auto *box = field<QComboBox>(u"会员卡类型"_s);
        box->setCurrentIndex(box->findText(kind));
    }
    QStringList visibleSubPages()
    {
        QStringList out;
        QTabWidget *tabs = form->subPages();
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->isTabVisible(i))
                out << tabs->tabText(i);
        }
        return out;
    }
    // Goes through blank and save, so the code is assigned by the service; tests here rely on H1,
    // H2 and H3 in call order.
    QString addType(const QString &name, const QString &lb = u"1001"_s)
    {
        CardTypeService service(shop.db());
        CardType t = service.blank();
        t.NAME = name;
        t.LB = lb;
        return *service.save(t, t.BM, true);
    }
    void addService(const QString &bm, const QString &name, const QString &fpy, double price,
                    const QString &flb = u"1001"_s)
    {
        shop.db().exec(u"INSERT INTO BASE_FW (BM, NAME, FPY, FLB, FJG) VALUES (?, ?, ?, ?, ?)"_s,
                       {bm, name, fpy, flb, price});
    }
    int count(const QString &sql) { return shop.db().scalar(sql).toInt(); }
};

} // namespace

TEST(TCardTypeSetForm, PagesAndCaptions)
{
    CardWindow w;
    w.open();
    EXPECT_EQ(w.form->windowTitle(), u"会员卡类型设置"_s);
    QTabWidget *pages = w.form->pages();
    ASSERT_EQ(pages->count(), 3);
    EXPECT_EQ(pages->tabText(0), u"会员卡列表"_s);
    EXPECT_EQ(pages->tabText(1), u"会员卡折扣|积分比率设定"_s);
    EXPECT_EQ(pages->tabText(2), u"消费积分设置"_s);
    // The per-item discount page is reachable.
    EXPECT_TRUE(pages->isTabVisible(1));
    for (const QString &caption :
         {u"首笔"_s, u"上笔"_s, u"下笔"_s, u"尾笔"_s, u"新建"_s, u"保存"_s, u"取消"_s, u"删除"_s})
        EXPECT_NE(w.form->button(caption, 0), nullptr) << caption.toStdString();
    EXPECT_NE(w.form->button(u"退出"_s, -1), nullptr);
}

TEST(TCardTypeSetForm, NewSaveWithChecksAndCancel)
{
    CardWindow w;
    w.open();
    // On an empty table the proposed code is H1, with defaults of 999999 per deposit, discounts of
    // 1 and the card enabled.
    w.click(u"新建"_s);
    EXPECT_TRUE(w.form->isEditingNew());
    EXPECT_EQ(w.code(), u"H1"_s);
    EXPECT_EQ(w.field<QDoubleSpinBox>(u"每充值存款"_s)->value(), 999999.0);
    EXPECT_EQ(w.field<QDoubleSpinBox>(u"服务折扣"_s)->value(), 1.0);
    EXPECT_EQ(w.field<QDoubleSpinBox>(u"产品折扣"_s)->value(), 1.0);
    EXPECT_TRUE(w.field<QCheckBox>(u"启用此卡"_s)->isChecked());
    EXPECT_FALSE(w.field<QLineEdit>(u"会员卡编码"_s)->isReadOnly());
    EXPECT_TRUE(w.field<QComboBox>(u"会员卡类型"_s)->isEnabled());
    for (const QString &caption : {u"新建"_s, u"删除"_s, u"首笔"_s, u"尾笔"_s})
        EXPECT_FALSE(w.form->button(caption)->isEnabled()) << caption.toStdString();
    EXPECT_FALSE(w.form->typeGrid()->isEnabled());
    EXPECT_FALSE(w.form->countedAdd()->isEnabled()) << "counted items wait for the stored type";
    EXPECT_EQ(w.count(u"SELECT COUNT(*) FROM BASE_CARD"_s), 0) << "nothing stored before 保存";

    // Refusals are shown in their order and store nothing.
    w.click(u"保存"_s);
    EXPECT_EQ(w.boxes.shown.last(), u"warn:会员卡名称不能为空"_s);
    w.setName(u"金卡"_s);
    w.field<QDoubleSpinBox>(u"每充值存款"_s)->setValue(0);
    w.field<QDoubleSpinBox>(u"服务折扣"_s)->setValue(0);
    w.click(u"保存"_s);
    EXPECT_EQ(w.boxes.shown.last(),
              u"warn:该数字不能为0\n若充值10元积1分，请设为10\n若充值不积分，请设为999999"_s);
    w.field<QDoubleSpinBox>(u"每充值存款"_s)->setValue(10);
    w.click(u"保存"_s);
    EXPECT_EQ(w.boxes.shown.last(), u"warn:消费服务折扣，产品消费折扣都不能为0，无打折其数值为1"_s);
    EXPECT_TRUE(w.form->isEditingNew());
    EXPECT_EQ(w.count(u"SELECT COUNT(*) FROM BASE_CARD"_s), 0);

    w.field<QDoubleSpinBox>(u"服务折扣"_s)->setValue(0.85);
    // The points ratio is entered as 29 and stored in FWJF as 29.
    w.field<QDoubleSpinBox>(u"服务积分比率"_s)->setValue(0.29 * 100);
    w.field<QSpinBox>(u"卡有效期(月)"_s)->setValue(12);
    w.field<QSpinBox>(u"卡初始面值"_s)->setValue(500);
    w.click(u"保存"_s);
    EXPECT_EQ(w.boxes.shown.last(), u"info:操作成功"_s);
    EXPECT_FALSE(w.form->isEditingNew());
    EXPECT_TRUE(w.form->typeGrid()->isEnabled());
    EXPECT_TRUE(w.field<QLineEdit>(u"会员卡编码"_s)->isReadOnly());
    EXPECT_FALSE(w.field<QComboBox>(u"会员卡类型"_s)->isEnabled());
    const Record stored = w.shop.db().row(u"SELECT * FROM BASE_CARD WHERE BM = 'H1'"_s);
    EXPECT_EQ(stored.value(u"NAME"_s).toString(), u"金卡"_s);
    EXPECT_EQ(stored.value(u"FWZK"_s).toDouble(), 0.85);
    EXPECT_EQ(stored.value(u"FWJF"_s).toDouble(), 29.0);
    EXPECT_EQ(stored.value(u"CKJF"_s).toDouble(), 10.0);
    EXPECT_EQ(stored.value(u"MZ"_s).toInt(), 500);
    EXPECT_EQ(stored.value(u"VM"_s).toInt(), 12);
    EXPECT_EQ(stored.value(u"KCST"_s).toInt(), 1);
    EXPECT_EQ(w.form->typeGrid()->rowCount(), 1);
    // The grid shows MZ in column 4 as 500.00, FWZK in column 6 and KCST in column 7.
    EXPECT_EQ(w.form->typeGrid()->item(0, 4)->text(), u"500.00"_s);
    EXPECT_EQ(w.form->typeGrid()->item(0, 6)->text(), u"0.85"_s);
    EXPECT_EQ(w.form->typeGrid()->item(0, 7)->text(), u"1"_s);

    // A new type whose code is typed as an existing one.
    w.click(u"新建"_s);
    EXPECT_EQ(w.code(), u"H2"_s);
    w.field<QLineEdit>(u"会员卡编码"_s)->setText(u"H1"_s);
    w.setName(u"重复"_s);
    w.click(u"保存"_s);
    EXPECT_EQ(w.boxes.shown.last(), u"warn:编码重复，请重新录入编码"_s);

    // "取消" drops the new type and returns to the list.
    w.click(u"取消"_s);
    EXPECT_FALSE(w.form->isEditingNew());
    EXPECT_EQ(w.code(), u"H1"_s);
    EXPECT_EQ(w.name(), u"金卡"_s);
    EXPECT_EQ(w.count(u"SELECT COUNT(*) FROM BASE_CARD"_s), 1);
    EXPECT_TRUE(w.form->button(u"新建"_s)->isEnabled());
}

TEST(TCardTypeSetForm, NavigationAndSubPagesByKind)
{
    CardWindow w;
    w.addType(u"储值金卡"_s, u"1001"_s);
    w.addType(u"十次卡"_s, u"1002"_s);
    // Adds 1003 to BASE_DICT under DLB 17 before the third type is stored with that LB.
    w.shop.db().exec(u"INSERT INTO BASE_DICT (DLB, BM, NAME) VALUES (17, '1003', '积分卡')"_s);
    w.addType(u"积分卡"_s, u"1003"_s);
    w.open();

    EXPECT_EQ(w.name(), u"储值金卡"_s);
    // LB 1001 shows both sub-pages, LB 1002 only the counted page (switching to index 1), and LB
    // 1003 only the discount page.
    EXPECT_EQ(w.visibleSubPages(), (QStringList{u"会员卡折扣，积分初始设置"_s, u"计次卡设置"_s}));
    EXPECT_EQ(w.form->subPages()->currentIndex(), 0);

    w.click(u"下笔"_s);
    EXPECT_EQ(w.name(), u"十次卡"_s);
    EXPECT_EQ(w.form->referenceCode(), u"H2"_s);
    EXPECT_EQ(w.visibleSubPages(), QStringList{u"计次卡设置"_s});
    EXPECT_EQ(w.form->subPages()->currentIndex(), 1);

    w.click(u"尾笔"_s);
    EXPECT_EQ(w.name(), u"积分卡"_s);
    EXPECT_EQ(w.visibleSubPages(), QStringList{u"会员卡折扣，积分初始设置"_s});
    w.click(u"下笔"_s); // stays on the last
    EXPECT_EQ(w.name(), u"积分卡"_s);

    w.click(u"上笔"_s);
    EXPECT_EQ(w.name(), u"十次卡"_s);
    w.click(u"首笔"_s);
    EXPECT_EQ(w.name(), u"储值金卡"_s);

    // A click in the list loads the clicked type too.
    QTableWidget *grid = w.form->typeGrid();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualItemRect(grid->item(2, 1)).center());
    EXPECT_EQ(w.name(), u"积分卡"_s);

    // Editing a stored type keeps its kind.
    w.click(u"首笔"_s);
    w.setName(u"储值银卡"_s);
    w.click(u"保存"_s);
    EXPECT_EQ(w.boxes.shown.last(), u"info:操作成功"_s);
    EXPECT_EQ(w.shop.db().scalar(u"SELECT NAME FROM BASE_CARD WHERE BM = 'H1'"_s).toString(),
              u"储值银卡"_s);
    EXPECT_EQ(w.name(), u"储值银卡"_s);
}

TEST(TCardTypeSetForm, DeleteRefusedWhileHeldThenAsked)
{
    CardWindow w;
    w.addType(u"金卡"_s);
    w.addType(u"银卡"_s);
    w.addType(u"铜卡"_s);
    // H1 is held by member K1, so deleting it is refused. H2 has a counted-item row, which is
    // removed when H2 is deleted.
    w.shop.db().exec(u"INSERT INTO BASE_KH (BM, CARDNO, HYCARD) VALUES ('K1', '8001', 'H1')"_s);
    w.shop.db().exec(u"INSERT INTO BASE_CARD_JC (BM, JCXM) VALUES ('H2', 'F1')"_s);
    w.open();

    w.click(u"删除"_s);
    EXPECT_EQ(
        w.boxes.shown.last(),
        u"warn:会员卡类型已经被会员使用，请先在会员管理中删除所有使用此会员卡类型的会员，再删除此会员类型。"_s);
    EXPECT_EQ(w.form->typeGrid()->rowCount(), 3);

    w.click(u"下笔"_s);
    // Queued answers for the two asks: the first, no, keeps H2; the second, yes, deletes it and
    // its BASE_CARD_JC rows, then H3 铜卡 is loaded.
    w.boxes.answers = {false, true};
    w.click(u"删除"_s);
    EXPECT_EQ(w.boxes.shown.last(), u"ask:是否删除这条记录"_s);
    EXPECT_EQ(w.form->typeGrid()->rowCount(), 3);
    w.click(u"删除"_s);
    EXPECT_EQ(w.form->typeGrid()->rowCount(), 2);
    EXPECT_EQ(w.count(u"SELECT COUNT(*) FROM BASE_CARD_JC WHERE BM = 'H2'"_s), 0);
    // The next type is loaded.
    EXPECT_EQ(w.name(), u"铜卡"_s);
}

TEST(TCardTypeSetForm, CountedItemsChosenAndEdited)
{
    CardWindow w;
    // The only type stored has LB 1002, so countedAdd is enabled once the form opens.
    w.addType(u"十次卡"_s, u"1002"_s);
    w.shop.db().exec(u"INSERT INTO BASE_LB (BM, NAME, FTYPE) VALUES ('L9', '烫染', 2)"_s);
    w.addService(u"F1"_s, u"洗剪吹"_s, u"XJC"_s, 38);
    w.addService(u"F2"_s, u"剪发"_s, u"JF"_s, 30);
    w.addService(u"F3"_s, u"烫发"_s, u"TF"_s, 200, u"L9"_s);
    w.open();
    ASSERT_TRUE(w.form->countedAdd()->isEnabled());
    const auto confirmButton = [](TCardSetFWForm *chooser) {
        return test::findButton<QPushButton>(chooser, u"确认"_s);
    };

    // The chooser: its tree, a category, the pinyin filter, two rows at once.
    bool chose = false;
    whenModal<TCardSetFWForm>([&](TCardSetFWForm *chooser) {
        chose = true;
        EXPECT_EQ(chooser->windowTitle(), u"服务项目选择"_s);
        QTreeWidget *tree = chooser->tree();
        QTreeWidgetItem *root = tree->topLevelItem(0);
        EXPECT_EQ(root->text(0), u"全部类别"_s);
        EXPECT_EQ(root->child(0)->text(0), u"编码：L9 烫染"_s);
        QTableWidget *grid = chooser->grid();
        EXPECT_EQ(grid->rowCount(), 3);
        EXPECT_EQ(grid->item(0, 0)->text(), u"F3"_s); // newest code first

        // Clicking L9 leaves just F3; clicking the root brings all three rows back.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(root->child(0)).center());
        EXPECT_EQ(grid->rowCount(), 1);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(root).center());
        EXPECT_EQ(grid->rowCount(), 3);

        // The filter "j" keeps JF and XJC. Both are confirmed and added with 0 uses and their FJG
        // price, with F2 in row 0.
        QTest::keyClicks(chooser->filter(), u"j"_s);
        EXPECT_EQ(grid->rowCount(), 2); // JF and XJC
        grid->selectAll();
        QTest::mouseClick(confirmButton(chooser), Qt::LeftButton);
    });
    QTest::mouseClick(w.form->countedAdd(), Qt::LeftButton);
    ASSERT_TRUE(chose);
    QTableWidget *counted = w.form->countedGrid();
    ASSERT_EQ(counted->rowCount(), 2);
    EXPECT_EQ(counted->item(0, 0)->text(), u"F2"_s);
    EXPECT_EQ(counted->item(0, 1)->text(), u"剪发"_s);
    EXPECT_EQ(counted->item(0, 2)->data(Qt::EditRole).toInt(), 0);
    EXPECT_DOUBLE_EQ(counted->item(0, 3)->data(Qt::EditRole).toDouble(), 30);

    // F1 again with F3: the one present is skipped.
    chose = false;
    whenModal<TCardSetFWForm>([&](TCardSetFWForm *chooser) {
        chose = true;
        // Rows 0 and 2 are F3 and F1. F1 is present already, so only F3 is added, giving 3 rows
        // and 3 stored records.
        QTableWidget *grid = chooser->grid(); // F3, F2, F1
        auto *selection = grid->selectionModel();
        selection->select(grid->model()->index(0, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        selection->select(grid->model()->index(2, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QTest::mouseClick(confirmButton(chooser), Qt::LeftButton);
        EXPECT_EQ(chooser->addedCount(), 1);
    });
    QTest::mouseClick(w.form->countedAdd(), Qt::LeftButton);
    ASSERT_TRUE(chose);
    EXPECT_EQ(counted->rowCount(), 3);
    EXPECT_EQ(w.count(u"SELECT COUNT(*) FROM BASE_CARD_JC WHERE BM = 'H1'"_s), 3);

    // A double click confirms the row clicked; it is present already.
    chose = false;
    whenModal<TCardSetFWForm>([&](TCardSetFWForm *chooser) {
        chose = true;
        QTableWidget *grid = chooser->grid();
        // Row 1 is F2, already present, so the double click closes the chooser having added
        // nothing. The reject keeps a failed check from leaving the modal open.
        const QPoint at = grid->visualItemRect(grid->item(1, 1)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
        EXPECT_FALSE(chooser->isVisible());
        EXPECT_EQ(chooser->addedCount(), 0);
        if (chooser->isVisible())
            chooser->reject();
    });
    QTest::mouseClick(w.form->countedAdd(), Qt::LeftButton);
    ASSERT_TRUE(chose);
    EXPECT_EQ(counted->rowCount(), 3);

    // "可用次数" typed into the grid is stored when the cell is left.
    counted->item(0, 2)->setData(Qt::EditRole, 10);
    EXPECT_EQ(w.count(u"SELECT YC FROM BASE_CARD_JC WHERE BM = 'H1' AND JCXM = 'F2'"_s), 10);

    // "删除" on the counted items asks first.
    counted->setCurrentCell(0, 1);
    QTest::mouseClick(w.form->countedDelete(), Qt::LeftButton);
    EXPECT_EQ(w.boxes.shown.last(), u"ask:是否删除这条记录"_s);
    EXPECT_EQ(counted->rowCount(), 2);
    EXPECT_EQ(w.count(u"SELECT COUNT(*) FROM BASE_CARD_JC WHERE JCXM = 'F2'"_s), 0);
}

TEST(TCardTypeSetForm, PointsSettingsAndConversion)
{
    CardWindow w;
    w.config.JEJF = u"20"_s;
    // One member with KJF 3 and XFSUM 250.5 for the conversion below.
    w.shop.db().exec(
        u"INSERT INTO BASE_KH (BM, CARDNO, KJF, XFSUM) VALUES ('K1', '8001', 3, 250.5)"_s);
    w.open();
    auto *perAmount =
        w.field<QCheckBox>(u"按每次消费金额积分,不满消费金额不积分,也不累计到下次积分"_s);
    auto *amount = w.field<QLineEdit>(u"每消费"_s);
    EXPECT_FALSE(perAmount->isChecked());
    EXPECT_EQ(amount->text(), u"20"_s);

    perAmount->setChecked(true);
    amount->setText(u"50"_s);
    // 确定 on page 2 sets the in-memory config and writes the config file, which is read back with
    // LoadConfig.
    w.click(u"确定"_s, 2);
    EXPECT_EQ(w.boxes.shown.last(), u"info:设置成功"_s);
    EXPECT_TRUE(w.config.isJEJF);
    const AppConfig written = LoadConfig(w.shop.folder().configPath());
    EXPECT_TRUE(written.isJEJF);
    EXPECT_EQ(written.JEJF, u"50"_s);

    auto *n = w.field<QLineEdit>(u"会员消费"_s);
    EXPECT_EQ(n->text(), u"100"_s);
    n->setText(u"0"_s);
    w.click(u"转换"_s, 2);
    EXPECT_EQ(w.boxes.shown.last(), u"warn:转换金额必须是大于0的数字"_s);
    EXPECT_EQ(w.shop.db().scalar(u"SELECT KJF FROM BASE_KH"_s).toDouble(), 3.0);

    // With 100 per point, 250.5 holds two full hundreds: KJF goes from 3 to 5 and XFSUM keeps the
    // remaining 50.5.
    n->setText(u"100"_s);
    w.boxes.answers = {true};
    w.click(u"转换"_s, 2);
    EXPECT_EQ(
        w.boxes.shown.mid(w.boxes.shown.size() - 2),
        (QStringList{u"ask:是否确定将总消费金额转换为积分,该操作确定后不能恢复，请慎重选择？"_s,
                     u"info:转换成功！"_s}));
    EXPECT_EQ(w.shop.db().scalar(u"SELECT KJF FROM BASE_KH"_s).toDouble(), 5.0);
    EXPECT_EQ(w.shop.db().scalar(u"SELECT XFSUM FROM BASE_KH"_s).toDouble(), 50.5);
}
