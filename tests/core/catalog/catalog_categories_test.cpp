/*
 * Tests CatalogCategories, which keeps the service and product category trees in BASE_LB. Saves
 * are checked in a fixed order: blank code, then blank name, then duplicate code. Codes are
 * trimmed and compared without regard to letter case across both kinds, while listing and deleting
 * see only their own kind. The root and the delivered categories refuse edits. A code change moves
 * BASE_FW items and YG_TC_LJ_SET tiers in one transaction but leaves JXC_CPS lines as written.
 * Each test starts from a fresh TempShop holding five delivered categories.
 */
#include "core/catalog/catalog_categories.h"
#include "support/failing_writes.h"
#include "support/temp_shop.h"

#include <gtest/gtest.h>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

// Looks up a category's ID by its code, so tests can address the delivered rows without knowing
// their IDs.
qint64 idOf(Database &db, const QString &code)
{
    return db.scalar(u"SELECT ID FROM BASE_LB WHERE BM = ?"_s, {code}).toLongLong();
}

// Reads a single number from a query, such as a COUNT(*), as an int.
int count(Database &db, const QString &sql, const QVariantList &values = {})
{
    return db.scalar(sql, values).toInt();
}

} // namespace

TEST(CatalogCategories, ChecksRunInOrderAndCodesAreUniqueAcrossBothKinds)
{
    test::TempShop shop;
    CatalogCategories services(shop.db(), CategoryKind::Service);
    CatalogCategories products(shop.db(), CategoryKind::Product);
    // Blank input is reported with its own field and is not a notice, while a duplicate code is a
    // notice on BM. "  " counts as blank after trimming, and " 1002 " collides with 1002 once
    // trimmed.
    const struct
    {
        CatalogCategories *target;
        Category input;
        QString message;
        QString field;
        bool notice;
    } cases[] = {
        {&services, {0, u"  "_s, u""_s}, u"编码不能为空"_s, u"BM"_s, false},
        {&services, {0, u"L9"_s, u"   "_s}, u"名称不能为空"_s, u"NAME"_s, false},
        // 1004 is a product category: a service category cannot take it.
        {&services, {0, u"1004"_s, u"洗发"_s}, u"编码重复，请重新录入编码"_s, u"BM"_s, true},
        {&products, {0, u"1001"_s, u"发胶"_s}, u"编码重复，请重新录入编码"_s, u"BM"_s, true},
        {&products, {0, u" 1002 "_s, u"发胶"_s}, u"编码重复，请重新录入编码"_s, u"BM"_s, true},
    };
    for (const auto &c : cases) {
        const Result<qint64> out = c.target->save(c.input);
        EXPECT_FALSE(out.ok()) << c.input.code.toStdString();
        EXPECT_EQ(out.message, c.message) << c.input.code.toStdString();
        EXPECT_EQ(out.field, c.field);
        EXPECT_EQ(out.isNotice(), c.notice);
    }
    // Every case was refused, so only the five delivered rows are present.
    EXPECT_EQ(count(shop.db(), u"SELECT COUNT(*) FROM BASE_LB"_s), 5);

    // The delivered codes carry no letter; after a typed L6 both kinds propose L7.
    EXPECT_EQ(services.proposeCode(), u"L1"_s);
    // Code and name are padded with spaces here and must be stored trimmed.
    const Result<qint64> added = services.save({0, u" L6 "_s, u" 染发 "_s});
    ASSERT_TRUE(added.ok()) << added.message.toStdString();
    EXPECT_EQ(services.proposeCode(), u"L7"_s);
    EXPECT_EQ(products.proposeCode(), u"L7"_s);
    const Record row =
        shop.db().row(u"SELECT BM, NAME, FTYPE FROM BASE_LB WHERE ID = ?"_s, {*added});
    EXPECT_EQ(row.value(u"BM"_s).toString(), u"L6"_s);
    EXPECT_EQ(row.value(u"NAME"_s).toString(), u"染发"_s);
    // A category saved through the service tree is stored with FTYPE 2.
    EXPECT_EQ(row.value(u"FTYPE"_s).toInt(), 2);
    // The product tree cannot take it either, whatever the letter case.
    EXPECT_EQ(products.save({0, u"l6"_s, u"x"_s}).message, u"编码重复，请重新录入编码"_s);

    // The tree lists one kind, codes descending.
    QStringList codes;
    for (const Category &c : services.list())
        codes << c.code;
    // Product categories such as 1004 are left out of the service list, and L6 sorts above the
    // digit codes.
    EXPECT_EQ(codes, (QStringList{u"L6"_s, u"1003"_s, u"1002"_s, u"1001"_s}));
}

TEST(CatalogCategories, TheRootAndTheDeliveredCategoriesCannotBeEdited)
{
    test::TempShop shop;
    CatalogCategories services(shop.db(), CategoryKind::Service);
    CatalogCategories products(shop.db(), CategoryKind::Product);
    // -1 stands for the tree's root, which is refused with the same message as a delivered row.
    EXPECT_EQ(services.canEdit(-1).message, u"基础信息不能修改"_s);
    EXPECT_EQ(services.canEdit(idOf(shop.db(), u"1002"_s)).message, u"基础信息不能修改"_s);
    EXPECT_EQ(products.canEdit(idOf(shop.db(), u"1005"_s)).message, u"基础信息不能修改"_s);

    // The service itself refuses too, whatever window calls it.
    const Result<qint64> out = services.save({idOf(shop.db(), u"1001"_s), u"1001"_s, u"新名称"_s});
    // The refused save must leave the delivered name as it was.
    EXPECT_EQ(out.message, u"基础信息不能修改"_s);
    EXPECT_EQ(shop.db().scalar(u"SELECT NAME FROM BASE_LB WHERE BM = '1001'"_s).toString(),
              u"美发"_s);

    const Result<qint64> added = products.save({0, u"L6"_s, u"洗护"_s});
    ASSERT_TRUE(added.ok());
    // A category the user added can be edited, unlike the delivered ones.
    EXPECT_TRUE(products.canEdit(*added).ok());
}

TEST(CatalogCategories, EditingKeepsOrChangesTheCodeAndRefusesATakenOne)
{
    test::TempShop shop;
    Database &db = shop.db();
    CatalogCategories products(db, CategoryKind::Product);
    // Dereferencing the result is only valid when the save succeeded, which ASSERT_GT then
    // confirms through a positive ID.
    const qint64 id = *products.save({0, u"L6"_s, u"洗护"_s});
    ASSERT_GT(id, 0);
    ASSERT_TRUE(products.save({0, u"L7"_s, u"彩妆"_s}).ok());

    // Same code, new name.
    ASSERT_TRUE(products.save({id, u"L6"_s, u"洗护用品"_s}).ok());
    EXPECT_EQ(db.scalar(u"SELECT NAME FROM BASE_LB WHERE ID = ?"_s, {id}).toString(),
              u"洗护用品"_s);

    // Another category's code (either kind) is refused and nothing changes.
    for (const QString &taken : {u"L7"_s, u"1001"_s}) {
        // L7 is a product code like the row being edited, while 1001 belongs to the service tree,
        // so one case covers each kind.
        const Result<qint64> out = products.save({id, taken, u"改名"_s});
        EXPECT_EQ(out.message, u"编码重复，请重新录入编码"_s) << taken.toStdString();
        EXPECT_TRUE(out.isNotice());
    }
    // BM || NAME reads both columns at once and shows that neither the code nor the name changed.
    EXPECT_EQ(db.scalar(u"SELECT BM || NAME FROM BASE_LB WHERE ID = ?"_s, {id}).toString(),
              u"L6洗护用品"_s);

    // An unused code is stored.
    ASSERT_TRUE(products.save({id, u"L20"_s, u"洗护用品"_s}).ok());
    EXPECT_EQ(db.scalar(u"SELECT BM FROM BASE_LB WHERE ID = ?"_s, {id}).toString(), u"L20"_s);
}

TEST(CatalogCategories, AChangedCodeTakesItsItemsAndTiersAlongInOneTransaction)
{
    test::TempShop shop;
    Database &db = shop.db();
    CatalogCategories services(db, CategoryKind::Service);
    const Result<qint64> added = services.save({0, u"L6"_s, u"染发"_s});
    ASSERT_TRUE(added.ok());
    db.insert(u"INSERT INTO BASE_FW (BM, NAME, FLB) VALUES ('F1', '焗油', 'L6')"_s);
    db.insert(u"INSERT INTO BASE_FW (BM, NAME, FLB) VALUES ('F2', '洗剪吹', '1001')"_s);
    // Tier row that points at L6 through TLB, so a rename has to move it along.
    db.insert(u"INSERT INTO YG_TC_LJ_SET (YJ_ST, YJ_ED, LB, TLB) VALUES (0, 1000, 1, 'L6')"_s);
    // A stock line is history: it keeps the category it was written with.
    db.insert(u"INSERT INTO JXC_CPS (CP_DNO, BM, CP_LB) VALUES ('RK1', 'P1', 'L6')"_s);

    // A failure in the last statement undoes the rename and the items.
    {
        // Within this block every update of YG_TC_LJ_SET fails. The rename must roll back
        // completely: the category keeps L6 and F1 stays in L6.
        const test::FailingUpdates diskFull(db, u"YG_TC_LJ_SET"_s, u"disk full"_s);
        const Result<qint64> failed = services.save({*added, u"L60"_s, u"染发"_s});
        EXPECT_FALSE(failed.ok());
        EXPECT_TRUE(failed.message.contains(u"disk full"_s)) << failed.message.toStdString();
        EXPECT_EQ(count(db, u"SELECT COUNT(*) FROM BASE_LB WHERE BM = 'L6'"_s), 1);
        EXPECT_EQ(count(db, u"SELECT COUNT(*) FROM BASE_FW WHERE FLB = 'L6'"_s), 1);
    }

    // With the failure gone, the same save goes through.
    ASSERT_TRUE(services.save({*added, u"L60"_s, u"染发"_s}).ok());
    EXPECT_EQ(db.scalar(u"SELECT FLB FROM BASE_FW WHERE BM = 'F1'"_s).toString(), u"L60"_s);
    // F2 belongs to 1001 and must not be touched by a rename of L6.
    EXPECT_EQ(db.scalar(u"SELECT FLB FROM BASE_FW WHERE BM = 'F2'"_s).toString(), u"1001"_s);
    EXPECT_EQ(db.scalar(u"SELECT TLB FROM YG_TC_LJ_SET"_s).toString(), u"L60"_s);
    EXPECT_EQ(db.scalar(u"SELECT CP_LB FROM JXC_CPS"_s).toString(), u"L6"_s);
}

TEST(CatalogCategories, DeletingACategoryLeavesItsItemsWithTheirCode)
{
    test::TempShop shop;
    Database &db = shop.db();
    CatalogCategories services(db, CategoryKind::Service);
    db.insert(u"INSERT INTO BASE_FW (BM, NAME, FLB) VALUES ('F1', '洗剪吹', '1002')"_s);
    // A delivered category cannot be edited but can be removed. Its items keep the now-dangling
    // code 1002.
    ASSERT_TRUE(services.remove(idOf(db, u"1002"_s)).ok());
    EXPECT_EQ(count(db, u"SELECT COUNT(*) FROM BASE_LB WHERE BM = '1002'"_s), 0);
    EXPECT_EQ(db.scalar(u"SELECT FLB FROM BASE_FW"_s).toString(), u"1002"_s);
    // A product category is not reachable from the service tree.
    ASSERT_TRUE(services.remove(idOf(db, u"1004"_s)).ok());
    EXPECT_EQ(count(db, u"SELECT COUNT(*) FROM BASE_LB WHERE BM = '1004'"_s), 1);
}
