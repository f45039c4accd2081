#include "core/shopdb/code_proposal.h"
#include "support/temp_shop.h"

#include <gtest/gtest.h>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

TEST(CodeProposal, AnEmptyTableGivesThePrefixAndOne)
{
    test::TempShop shop;
    const struct
    {
        CodeTable table;
        QString expected;
    } cases[] = {{CodeTable::ServiceItem, u"F1"_s},
                 {CodeTable::Product, u"P1"_s},
                 {CodeTable::Supplier, u"C1"_s},
                 {CodeTable::Employee, u"Y1"_s},
                 {CodeTable::CardType, u"H1"_s}};
    for (const auto &c : cases) {
        // Only the delivered categories are seeded; the other tables start empty.
        shop.db().change(u"DELETE FROM %1"_s.arg(CodeTableName(c.table)));
        EXPECT_EQ(ProposeCode(shop.db(), c.table), c.expected) << c.expected.toStdString();
    }
}

TEST(CodeProposal, TheRowWhoseCodeSortsLastAsTextDecides)
{
    test::TempShop shop;
    Database &db = shop.db();
    // Seeded categories 1001 ... 1005 have IDs 1 ... 5.
    EXPECT_EQ(ProposeCode(db, CodeTable::Category), u"L6"_s);

    for (int i = 1; i <= 10; ++i)
        db.insert(u"INSERT INTO BASE_FW (BM, NAME) VALUES (?, ?)"_s, {u"F%1"_s.arg(i), u"项目"_s});
    // "F9" sorts after "F10"; its ID is 9, so the proposal repeats F10.
    EXPECT_EQ(ProposeCode(db, CodeTable::ServiceItem), u"F10"_s);

    // The ID of that row counts, not the highest ID: a late row with a low code
    // does not move the proposal.
    db.insert(u"INSERT INTO BASE_CP (BM, NAME) VALUES ('P7', 'a')"_s);
    db.insert(u"INSERT INTO BASE_CP (BM, NAME) VALUES ('P3', 'b')"_s);
    db.insert(u"INSERT INTO BASE_CP (BM, NAME) VALUES ('P1', 'c')"_s);
    EXPECT_EQ(ProposeCode(db, CodeTable::Product), u"P2"_s);

    // A category code with a letter sorts after the numeric base codes.
    db.insert(u"INSERT INTO BASE_LB (BM, NAME, FTYPE) VALUES ('L6', '染发', 2)"_s);
    db.insert(u"INSERT INTO BASE_LB (BM, NAME, FTYPE) VALUES ('2001', '杂项', 1)"_s);
    EXPECT_EQ(ProposeCode(db, CodeTable::Category), u"L7"_s);
}
