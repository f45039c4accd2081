/*
 * Tests the Suppliers service on a temporary shop database. A save checks its fields in a fixed
 * order and refuses with a message and the offending column name. An insert stamps MDATE from the
 * shop clock, and an edit leaves it alone. A changed code is checked for duplicates like a new one
 * and carries over to the products in BASE_CP that refer to it. Each test builds its own TempShop,
 * with Suppliers over that shop's database and clock.
 */
#include "core/catalog/suppliers.h"
#include "support/temp_shop.h"

#include <gtest/gtest.h>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

// Fills only the three fields that save checks; every other field keeps its default.
Supplier supplier(const QString &code, const QString &tel, const QString &name)
{
    Supplier s;
    s.code = code;
    s.tel = tel;
    s.name = name;
    return s;
}

} // namespace

TEST(Suppliers, ChecksRunInTheirOrder)
{
    test::TempShop shop;
    Suppliers suppliers(shop.db(), shop.clock());
    // One stored supplier with code C1, so that the last case reaches the duplicate-code check.
    ASSERT_TRUE(suppliers.save(supplier(u"C1"_s, u"0571-1"_s, u"丽源"_s)).ok());
    // Each case passes one more check than the case before it. The first fails on the code even
    // though tel and name are also empty, a tel of a single space counts as empty, and only the
    // duplicate code comes back as a notice rather than an error.
    const struct
    {
        Supplier input;
        QString message;
        QString field;
        bool notice;
    } cases[] = {
        {supplier(u""_s, u""_s, u""_s), u"厂商编号不能为空"_s, u"BM"_s, false},
        {supplier(u"C2"_s, u" "_s, u""_s), u"厂商电话不能为空"_s, u"TEL"_s, false},
        {supplier(u"C2"_s, u"1"_s, u""_s), u"厂商名称不能为空"_s, u"NAME"_s, false},
        {supplier(u"C1"_s, u"1"_s, u"另一家"_s), u"编码重复，请重新录入编码"_s, u"BM"_s, true},
    };
    for (const auto &c : cases) {
        const Result<qint64> out = suppliers.save(c.input);
        EXPECT_EQ(out.message, c.message);
        EXPECT_EQ(out.field, c.field);
        EXPECT_EQ(out.isNotice(), c.notice);
    }
    // None of the refused saves added a row, so only C1 is stored.
    EXPECT_EQ(shop.db().scalar(u"SELECT COUNT(*) FROM BASE_CJ"_s).toInt(), 1);
}

TEST(Suppliers, AddingDatesTheRowAndEditingKeepsTheDate)
{
    test::TempShop shop;
    Database &db = shop.db();
    Suppliers suppliers(db, shop.clock());
    // On an empty table the proposed code is C1; once C1 is stored it becomes C2.
    EXPECT_EQ(suppliers.proposeCode(), u"C1"_s);
    Supplier s = supplier(u"C1"_s, u"88886666"_s, u"丽源"_s);
    s.contact = u"李四"_s;
    s.email = u"a@b.cn"_s;
    s.fax = u"88886667"_s;
    s.postcode = u"310000"_s;
    s.address = u"杭州"_s;
    s.bankAccount = u"6222"_s;
    s.remark = u"月结"_s;
    const Result<qint64> added = suppliers.save(s);
    ASSERT_TRUE(added.ok());
    // MDATE is the shop clock's time at insert, stored as text.
    EXPECT_EQ(db.scalar(u"SELECT MDATE FROM BASE_CJ"_s).toString(), u"2026-12-11 00:00:00"_s);

    // Moving the clock forward shows that the edit below does not restamp MDATE.
    shop.clock().set(QDateTime(QDate(2027, 1, 5), QTime(8, 0)));
    Supplier loaded = *suppliers.load(*added);
    EXPECT_EQ(loaded.bankAccount, u"6222"_s);
    EXPECT_EQ(loaded.postcode, u"310000"_s);
    loaded.tel = u"88880000"_s;
    ASSERT_TRUE(suppliers.save(loaded).ok());
    // Fields the edit did not touch survive it: contact is stored in LXMAN and remark in CSM.
    const Record r = db.row(u"SELECT * FROM BASE_CJ"_s);
    EXPECT_EQ(r.value(u"TEL"_s).toString(), u"88880000"_s);
    EXPECT_EQ(r.value(u"LXMAN"_s).toString(), u"李四"_s);
    EXPECT_EQ(r.value(u"CSM"_s).toString(), u"月结"_s);
    EXPECT_EQ(r.value(u"MDATE"_s).toString(), u"2026-12-11 00:00:00"_s);
    EXPECT_EQ(suppliers.proposeCode(), u"C2"_s);
}

TEST(Suppliers, AChangedCodeIsTestedLikeANewOneAndTakesItsProductsAlong)
{
    test::TempShop shop;
    Database &db = shop.db();
    Suppliers suppliers(db, shop.clock());
    const qint64 first = *suppliers.save(supplier(u"C1"_s, u"1"_s, u"丽源"_s));
    ASSERT_TRUE(suppliers.save(supplier(u"C2"_s, u"2"_s, u"美华"_s)).ok());
    db.exec(u"INSERT INTO BASE_CP (BM, NAME, FGHS) VALUES ('P1', '发蜡', 'C1')"_s);
    db.exec(u"INSERT INTO BASE_CP (BM, NAME, FGHS) VALUES ('P2', '发胶', 'C2')"_s);
    db.exec(u"INSERT INTO JXC_CPS (CP_DNO, BM, GHS_BM) VALUES ('RK1', 'P1', 'C1')"_s);

    Supplier edited = *suppliers.load(first);
    edited.code = u"C2"_s;
    // Changing C1 to the existing C2 is refused as a notice, and the stored code stays C1.
    const Result<qint64> refused = suppliers.save(edited);
    EXPECT_EQ(refused.message, u"编码重复，请重新录入编码"_s);
    EXPECT_TRUE(refused.isNotice());
    EXPECT_EQ(db.scalar(u"SELECT BM FROM BASE_CJ WHERE ID = ?"_s, {first}).toString(), u"C1"_s);

    edited.code = u"C10"_s;
    // C10 is unused, so the save goes through. Only the product that referred to C1 now refers to
    // C10, and the JXC_CPS row keeps C1.
    ASSERT_TRUE(suppliers.save(edited).ok());
    EXPECT_EQ(db.scalar(u"SELECT FGHS FROM BASE_CP WHERE BM = 'P1'"_s).toString(), u"C10"_s);
    EXPECT_EQ(db.scalar(u"SELECT FGHS FROM BASE_CP WHERE BM = 'P2'"_s).toString(), u"C2"_s);
    EXPECT_EQ(db.scalar(u"SELECT GHS_BM FROM JXC_CPS"_s).toString(), u"C1"_s);
}
