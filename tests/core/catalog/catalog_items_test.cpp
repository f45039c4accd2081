/*
 * Tests CatalogItems, which stores services in BASE_FW and products in BASE_CP. Both kinds share
 * one validation order and the same messages, and codes are unique only within a kind. The tests
 * cover code proposals past F10, a full round trip through load and save that keeps FKC stock, and
 * TCJE holding an amount or a percent depending on the commission method. They also cover prices
 * rounded to the fen, listing by category with joined names, and code changes. A code change moves
 * card discounts, commission rows and member counts in one transaction, while sale and stock lines
 * keep the old code.
 */
#include "core/catalog/catalog_items.h"
#include "support/failing_writes.h"
#include "support/money_printers.h"
#include "support/qt_printers.h"
#include "support/temp_shop.h"

#include <gtest/gtest.h>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

// Builds a CatalogItem that sets only code and name, leaving every other field at its default.
CatalogItem item(const QString &code, const QString &name)
{
    CatalogItem it;
    it.code = code;
    it.name = name;
    return it;
}

QString text(Database &db, const QString &sql, const QVariantList &values = {})
{
    return db.scalar(sql, values).toString();
}

} // namespace

TEST(CatalogItems, ChecksRunInOrderWithTheSameMessagesForBothKinds)
{
    test::TempShop shop;
    // The same code X1 is saved once as a service and once as a product. Both saves succeed, which
    // shows the duplicate check stays within one kind.
    for (ItemKind kind : {ItemKind::Service, ItemKind::Product}) {
        CatalogItems items(shop.db(), kind);
        ASSERT_TRUE(items.save(item(u"X1"_s, u"洗剪吹"_s)).ok());
        const struct
        {
            CatalogItem input;
            QString message;
            QString field;
            bool notice;
        } cases[] = {
            {item(u" "_s, u""_s), u"项目编码不能为空"_s, u"BM"_s, false},
            {item(u"X2"_s, u"  "_s), u"项目名称不能为空"_s, u"NAME"_s, false},
            {item(u"X1"_s, u"另一个"_s), u"项目编码重复，请重新录入编码"_s, u"BM"_s, true},
            {item(u" x1"_s, u"另一个"_s), u"项目编码重复，请重新录入编码"_s, u"BM"_s, true},
        };
        // " x1" must collide with X1, so the code is trimmed and compared without regard to letter
        // case.
        for (const auto &c : cases) {
            const Result<qint64> out = items.save(c.input);
            EXPECT_EQ(out.message, c.message) << c.input.code.toStdString();
            EXPECT_EQ(out.field, c.field);
            EXPECT_EQ(out.isNotice(), c.notice);
        }
    }
    // Each table holds only the X1 row, so none of the refused inputs were written.
    EXPECT_EQ(shop.db().scalar(u"SELECT COUNT(*) FROM BASE_FW"_s).toInt(), 1);
    EXPECT_EQ(shop.db().scalar(u"SELECT COUNT(*) FROM BASE_CP"_s).toInt(), 1);
}

TEST(CatalogItems, ProposalsCountOnPastTheTenthCode)
{
    test::TempShop shop;
    CatalogItems services(shop.db(), ItemKind::Service);
    // The loop saves each proposal in turn. Reaching F11 and F12 shows the number after the letter
    // is counted up, so F9 does not outrank F10 the way a text comparison would.
    EXPECT_EQ(services.proposeCode(), u"F1"_s);
    for (int i = 1; i <= 12; ++i) {
        const QString proposal = services.proposeCode();
        EXPECT_EQ(proposal, u"F%1"_s.arg(i));
        const Result<qint64> saved = services.save(item(proposal, u"项目"_s));
        ASSERT_TRUE(saved.ok()) << i << saved.message.toStdString();
    }
}

TEST(CatalogItems, AProductIsStoredAndReadBackWholeAndKeepsItsStock)
{
    test::TempShop shop;
    Database &db = shop.db();
    CatalogItems products(db, ItemKind::Product);
    CatalogItem p = item(u"P1"_s, u"洗发水"_s);
    p.pinyin = u"XFS"_s;
    p.barcode = u"6901234"_s;
    p.category = u"1004"_s;
    p.unit = u"1001"_s;
    // Money is held in fen: 5850 fen is stored as 58.5 in FJG and 2025 fen as 20.25 in FCB.
    p.price = Money::fromFen(5850);
    p.cost = Money::fromFen(2025);
    p.remark = u"500ml"_s;
    p.enabled = true;
    p.points = true;
    p.commissionMethod = 2;
    p.commissionPercent = *Rate::parse(u"10"_s);
    p.supplier = u"C1"_s;
    p.shelfLife = 12;
    p.stockMax = 100;
    p.stockMin = 5;
    const Result<qint64> added = products.save(p);
    ASSERT_TRUE(added.ok()) << added.message.toStdString();
    // Stock is changed directly in the table, so a later save that rewrote FKC from the item would
    // show up as a change from 37.
    db.change(u"UPDATE BASE_CP SET FKC = 37 WHERE ID = ?"_s, {*added});

    // Editing and saving unchanged keeps every field, the shelf life included.
    std::optional<CatalogItem> loaded = products.load(*added);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->price, Money::fromFen(5850));
    EXPECT_EQ(loaded->cost, Money::fromFen(2025));
    EXPECT_EQ(loaded->commissionPercent, *Rate::parse(u"10"_s));
    // Saves the loaded item unchanged. Every column, including FBZQ and the externally set FKC,
    // must keep its value.
    ASSERT_TRUE(products.save(*loaded).ok());
    const Record r = db.row(u"SELECT * FROM BASE_CP WHERE ID = ?"_s, {*added});
    EXPECT_EQ(r.value(u"FBZQ"_s).toInt(), 12);
    EXPECT_EQ(r.value(u"FKC"_s).toInt(), 37);
    EXPECT_EQ(r.value(u"FKCSX"_s).toInt(), 100);
    EXPECT_EQ(r.value(u"FKCXX"_s).toInt(), 5);
    EXPECT_EQ(r.value(u"FGHS"_s).toString(), u"C1"_s);
    EXPECT_EQ(r.value(u"FPY"_s).toString(), u"XFS"_s);
    EXPECT_EQ(r.value(u"FTM"_s).toString(), u"6901234"_s);
    EXPECT_EQ(r.value(u"FLB"_s).toString(), u"1004"_s);
    EXPECT_EQ(r.value(u"FDW"_s).toString(), u"1001"_s);
    EXPECT_DOUBLE_EQ(r.value(u"FJG"_s).toDouble(), 58.5);
    EXPECT_DOUBLE_EQ(r.value(u"FCB"_s).toDouble(), 20.25);
    EXPECT_EQ(r.value(u"FSM"_s).toString(), u"500ml"_s);
    // The enabled and points flags are stored as the integers 1 in FZT and FJF.
    EXPECT_EQ(r.value(u"FZT"_s).toInt(), 1);
    EXPECT_EQ(r.value(u"FDZ"_s).toInt(), 0);
    EXPECT_EQ(r.value(u"FJF"_s).toInt(), 1);
    EXPECT_EQ(r.value(u"TC_TYPE"_s).toInt(), 2);
    // Under method 2, TCJE holds the percent 10 itself.
    EXPECT_DOUBLE_EQ(r.value(u"TCJE"_s).toDouble(), 10);

    // No commission method means no commission amount.
    loaded->commissionMethod = 0;
    ASSERT_TRUE(products.save(*loaded).ok());
    EXPECT_DOUBLE_EQ(db.scalar(u"SELECT TCJE FROM BASE_CP"_s).toDouble(), 0);
}

// TCJE holds yuan or a percent by the method; prices another program wrote
// with a stray third decimal come back to the fen once edited and saved.
TEST(CatalogItems, CommissionFollowsItsMethodAndPricesComeBackToTheFen)
{
    test::TempShop shop;
    Database &db = shop.db();
    CatalogItems services(db, ItemKind::Service);
    // Method 1 stores the amount in yuan (1250 fen becomes 12.5). Methods 2 and 3 store the
    // percent as given. Method 0 stores 0 and reads back an empty amount and percent.
    const struct
    {
        int method;
        QVariant stored;
        Money amount;
        Rate percent;
    } cases[] = {
        {1, 12.5, Money::fromFen(1250), Rate()},
        {2, 7.5, Money(), *Rate::parse(u"7.5"_s)},
        {3, 0.125, Money(), *Rate::parse(u"0.125"_s)},
        {0, 0.0, Money(), Rate()},
    };
    for (const auto &c : cases) {
        CatalogItem it = item(u"F%1"_s.arg(c.method), u"项目"_s);
        it.commissionMethod = c.method;
        it.commissionAmount = c.amount;
        it.commissionPercent = c.percent;
        const Result<qint64> id = services.save(it);
        ASSERT_TRUE(id.ok()) << c.method;
        EXPECT_EQ(db.scalar(u"SELECT TCJE FROM BASE_FW WHERE ID = ?"_s, {*id}).toDouble(),
                  c.stored.toDouble())
            << c.method;
        const std::optional<CatalogItem> back = services.load(*id);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->commissionAmount, c.amount) << c.method;
        EXPECT_EQ(back->commissionPercent, c.percent) << c.method;
    }

    // Writes prices with a third decimal directly to the table. The load must show 1.01 and 0.29,
    // and a save must store those rounded values.
    db.exec(u"UPDATE BASE_FW SET FJG = 1.005, FCB = 0.285 WHERE BM = 'F1'"_s);
    const qint64 id = db.scalar(u"SELECT ID FROM BASE_FW WHERE BM = 'F1'"_s).toLongLong();
    std::optional<CatalogItem> odd = services.load(id);
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->price.toString(), u"1.01"_s);
    EXPECT_EQ(odd->cost.toString(), u"0.29"_s);
    ASSERT_TRUE(services.save(*odd).ok());
    EXPECT_EQ(db.scalar(u"SELECT FJG FROM BASE_FW WHERE ID = ?"_s, {id}).toDouble(), 1.01);
    EXPECT_EQ(db.scalar(u"SELECT FCB FROM BASE_FW WHERE ID = ?"_s, {id}).toDouble(), 0.29);
}

TEST(CatalogItems, ListsByCategoryWithUnitAndCategoryNames)
{
    test::TempShop shop;
    Database &db = shop.db();
    CatalogItems services(db, ItemKind::Service);
    // Uses the first BASE_DICT entry with DLB = 3 and its name, so FDW_C can be checked against
    // whatever the shop holds.
    const QString unitCode =
        text(db, u"SELECT BM FROM BASE_DICT WHERE DLB = 3 ORDER BY BM LIMIT 1"_s);
    const QString unitName =
        text(db, u"SELECT NAME FROM BASE_DICT WHERE DLB = 3 AND BM = ?"_s, {unitCode});
    for (const auto &[code, category] :
         {std::pair{u"F1"_s, u"1001"_s}, std::pair{u"F2"_s, u"1002"_s},
          std::pair{u"F3"_s, u"1001"_s}}) {
        CatalogItem it = item(code, u"项目"_s);
        it.category = category;
        it.unit = unitCode;
        ASSERT_TRUE(services.save(it).ok());
    }
    // Without a category, list returns every service with codes descending, so F3 comes first with
    // its category and unit names joined in.
    const Table all = services.list();
    ASSERT_EQ(all.rowCount(), 3);
    EXPECT_EQ(all.record(0).value(u"BM"_s).toString(), u"F3"_s);
    EXPECT_EQ(all.record(0).value(u"FLB_C"_s).toString(), u"美发"_s);
    EXPECT_EQ(all.record(0).value(u"FDW_C"_s).toString(), unitName);
    // Only F1 and F3 are in 1001. With descending codes, F1 is the second row.
    const Table hair = services.list(u"1001"_s);
    ASSERT_EQ(hair.rowCount(), 2);
    EXPECT_EQ(hair.record(1).value(u"BM"_s).toString(), u"F1"_s);
    // A product category of the same code would not name a service.
    db.change(u"UPDATE BASE_FW SET FLB = '1004' WHERE BM = 'F2'"_s);
    // F2 is put into product category 1004. It is still listed by code, but FLB_C is empty because
    // only service categories give a name.
    EXPECT_EQ(services.list(u"1004"_s).record(0).value(u"FLB_C"_s).toString(), QString());
}

TEST(CatalogItems, EditingRefusesAnotherItemsCodeAndKeepsTheRow)
{
    test::TempShop shop;
    Database &db = shop.db();
    CatalogItems services(db, ItemKind::Service);
    const qint64 first = *services.save(item(u"F1"_s, u"洗剪吹"_s));
    ASSERT_TRUE(services.save(item(u"F2"_s, u"烫发"_s)).ok());
    CatalogItem edited = *services.load(first);
    edited.code = u"F2"_s;
    edited.name = u"改名"_s;
    // Taking another item's code is refused, and the row keeps both its old code and its old name.
    const Result<qint64> out = services.save(edited);
    EXPECT_EQ(out.message, u"项目编码重复，请重新录入编码"_s);
    EXPECT_EQ(text(db, u"SELECT BM || NAME FROM BASE_FW WHERE ID = ?"_s, {first}), u"F1洗剪吹"_s);
    edited.code = u"F1"_s;
    // Going back to the item's own code lets the new name through.
    ASSERT_TRUE(services.save(edited).ok());
    EXPECT_EQ(text(db, u"SELECT NAME FROM BASE_FW WHERE ID = ?"_s, {first}), u"改名"_s);
}

TEST(CatalogItems, AChangedServiceCodeTakesItsReferencesAlongAndLeavesHistory)
{
    test::TempShop shop;
    Database &db = shop.db();
    CatalogItems services(db, ItemKind::Service);
    const qint64 id = *services.save(item(u"F1"_s, u"洗剪吹"_s));
    // Rows that name F1 in several tables. Some must follow the rename and others must keep F1, as
    // the checks below list.
    const QStringList setup = {
        u"INSERT INTO BASE_CARD (BM, NAME) VALUES ('H1', '金卡')"_s,
        u"INSERT INTO BASE_CARD_JC (BM, JCXM, YC, JG) VALUES ('H1', 'F1', 10, 30)"_s,
        u"INSERT INTO BASE_CARD_ZK (KBM, XMLB, XMBM, FWZK) VALUES ('H1', '1001', 'F1', 0.8)"_s,
        // A product with the same code is another item.
        u"INSERT INTO BASE_CARD_ZK (KBM, XMLB, XMBM, FWZK) VALUES ('H1', '1002', 'F1', 0.9)"_s,
        u"INSERT INTO YG_TC_SET (BM, LB, YBM) VALUES ('F1', 1, '1001')"_s,
        u"INSERT INTO YG_TC_SET (BM, LB, YBM) VALUES ('F1', 5, '1001')"_s,
        u"INSERT INTO BASE_KH (BM, NAME, CARDNO, KJCXM2) VALUES ('K1', '王', '8001', 'F1')"_s,
        u"INSERT INTO BASE_KH_JC (BM, JCXM, YC) VALUES ('K1', 'F1', 4)"_s,
        u"INSERT INTO XS_CPS (DNO, CP_LB, BM) VALUES ('S1', '1001', 'F1')"_s,
    };
    for (const QString &sql : setup)
        db.exec(sql);

    CatalogItem edited = *services.load(id);
    edited.code = u"F100"_s;
    ASSERT_TRUE(services.save(edited).ok());

    const struct
    {
        QString sql;
        QString expected;
    } checks[] = {
        {u"SELECT JCXM FROM BASE_CARD_JC"_s, u"F100"_s},
        {u"SELECT XMBM FROM BASE_CARD_ZK WHERE XMLB = '1001'"_s, u"F100"_s},
        {u"SELECT XMBM FROM BASE_CARD_ZK WHERE XMLB = '1002'"_s, u"F1"_s},
        {u"SELECT BM FROM YG_TC_SET WHERE LB = 1"_s, u"F100"_s},
        {u"SELECT BM FROM YG_TC_SET WHERE LB = 5"_s, u"F1"_s},
        {u"SELECT KJCXM2 FROM BASE_KH"_s, u"F100"_s},
        {u"SELECT JCXM FROM BASE_KH_JC"_s, u"F100"_s},
        {u"SELECT BM FROM XS_CPS"_s, u"F1"_s},
    };
    // BASE_CARD_JC, member rows and LB 1 commission rows follow the rename. The XMLB 1002
    // discount, the LB 5 commission row and the XS_CPS sale line keep F1.
    for (const auto &c : checks)
        EXPECT_EQ(text(db, c.sql), c.expected) << c.sql.toStdString();
}

TEST(CatalogItems, AChangedProductCodeMovesItsDiscountsInOneTransaction)
{
    test::TempShop shop;
    Database &db = shop.db();
    CatalogItems products(db, ItemKind::Product);
    const qint64 id = *products.save(item(u"P1"_s, u"发蜡"_s));
    db.exec(u"INSERT INTO BASE_CARD_ZK (KBM, XMLB, XMBM, FWZK) VALUES ('H1', '1002', 'P1', 0.7)"_s);
    db.exec(u"INSERT INTO JXC_CPS (CP_DNO, BM) VALUES ('RK1', 'P1')"_s);

    CatalogItem edited = *products.load(id);
    edited.code = u"P9"_s;
    {
        // While BASE_CARD_ZK updates fail, the product save fails and BASE_CP keeps P1, so the
        // rename and the discount move are undone together.
        const test::FailingUpdates locked(db, u"BASE_CARD_ZK"_s, u"locked"_s);
        EXPECT_FALSE(products.save(edited).ok());
        EXPECT_EQ(text(db, u"SELECT BM FROM BASE_CP"_s), u"P1"_s);
    }

    ASSERT_TRUE(products.save(edited).ok());
    EXPECT_EQ(text(db, u"SELECT BM FROM BASE_CP"_s), u"P9"_s);
    EXPECT_EQ(text(db, u"SELECT XMBM FROM BASE_CARD_ZK"_s), u"P9"_s);
    // The JXC_CPS stock line keeps the code it was written with.
    EXPECT_EQ(text(db, u"SELECT BM FROM JXC_CPS"_s), u"P1"_s);
}

TEST(CatalogItems, CardDiscountsOfOneItemNewestFirstWithTheCardName)
{
    test::TempShop shop;
    Database &db = shop.db();
    db.exec(u"INSERT INTO BASE_CARD (BM, NAME) VALUES ('H1', '金卡')"_s);
    db.exec(u"INSERT INTO BASE_CARD (BM, NAME) VALUES ('H2', '银卡')"_s);
    db.exec(
        u"INSERT INTO BASE_CARD_ZK (KBM, XMLB, XMBM, FWZK, FWJF) VALUES ('H1', '1001', 'F1', 0.8, 5)"_s);
    db.exec(
        u"INSERT INTO BASE_CARD_ZK (KBM, XMLB, XMBM, FWZK, FWJF) VALUES ('H2', '1001', 'F1', 0.9, 2)"_s);
    db.exec(
        u"INSERT INTO BASE_CARD_ZK (KBM, XMLB, XMBM, FWZK, FWJF) VALUES ('H1', '1002', 'F1', 0.5, 1)"_s);
    db.exec(
        u"INSERT INTO BASE_CARD_ZK (KBM, XMLB, XMBM, FWZK, FWJF) VALUES ('H1', '1001', 'F2', 0.5, 1)"_s);

    // Only F1 rows in the service category 1001 are returned, the one inserted last (H2) first,
    // each with its card name as CardType. The F2 row is left out.
    const Table rows = CatalogItems(db, ItemKind::Service).cardDiscounts(u"F1"_s);
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.record(0).value(u"CardType"_s).toString(), u"银卡"_s);
    EXPECT_DOUBLE_EQ(rows.record(0).value(u"FWZK"_s).toDouble(), 0.9);
    EXPECT_EQ(rows.record(1).value(u"CardType"_s).toString(), u"金卡"_s);
    // The product view of the same code returns only the XMLB 1002 row.
    const Table product = CatalogItems(db, ItemKind::Product).cardDiscounts(u"F1"_s);
    ASSERT_EQ(product.rowCount(), 1);
    EXPECT_DOUBLE_EQ(product.record(0).value(u"FWZK"_s).toDouble(), 0.5);
}
