/*
 * Tests ProposeCode, which suggests the next code for a code table as the table's prefix letter
 * plus one more than the largest plain number found after that letter. Each case that inserts
 * codes uses a fresh temporary shop, so codes from one case cannot affect another. CodeTableName
 * supplies the table to clear or insert into.
 */
#include "core/shopdb/code_proposal.h"
#include "support/qt_printers.h"
#include "support/temp_shop.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

// Makes prefix+from through prefix+to, so numbered("H", 1, 10) gives H1 to H10.
QStringList numbered(const QString &prefix, int from, int to)
{
    QStringList codes;
    for (int i = from; i <= to; ++i)
        codes << prefix + QString::number(i);
    return codes;
}

} // namespace

TEST(CodeProposal, AnEmptyTableGivesThePrefixAndOne)
{
    test::TempShop shop;
    const struct
    {
        CodeTable table;
        QString expected;
    } cases[] = {{CodeTable::Category, u"L1"_s}, {CodeTable::ServiceItem, u"F1"_s},
                 {CodeTable::Product, u"P1"_s},  {CodeTable::Supplier, u"C1"_s},
                 {CodeTable::Employee, u"Y1"_s}, {CodeTable::CardType, u"H1"_s}};
    for (const auto &c : cases) {
        // Clears the seeded rows so the proposal starts from an empty table.
        shop.db().change(u"DELETE FROM %1"_s.arg(CodeTableName(c.table)));
        EXPECT_EQ(ProposeCode(shop.db(), c.table), c.expected) << c.expected.toStdString();
    }
}

// The largest number behind the table's letter, plus one: numbers compare as
// numbers, not as text, and codes whose tail is no plain number do not count.
TEST(CodeProposal, TheLargestNumberBehindThePrefixPlusOne)
{
    // Traces: P7, P30, P3 and P1 give 30, so P31. F007 reads as 7 and beats F2, so F8. Among the
    // odd tails only H2 counts, giving H3. The 25-digit tail is skipped, leaving C4, so C5. With
    // no Y code at all, the employee case falls back to Y1.
    const struct
    {
        const char *what;
        CodeTable table;
        QStringList codes; // inserted in this order
        QString expected;
    } cases[] = {
        {"ten card types", CodeTable::CardType, numbered(u"H"_s, 1, 10), u"H11"_s},
        {"ten services", CodeTable::ServiceItem, numbered(u"F"_s, 1, 10), u"F11"_s},
        {"ten products", CodeTable::Product, numbered(u"P"_s, 1, 10), u"P11"_s},
        {"ten suppliers", CodeTable::Supplier, numbered(u"C"_s, 1, 10), u"C11"_s},
        {"ten employees", CodeTable::Employee, numbered(u"Y"_s, 1, 10), u"Y11"_s},
        // The seeded categories 1001 ... 1005 carry no letter and do not count.
        {"ten categories beside the seeded ones", CodeTable::Category, numbered(u"L"_s, 1, 10),
         u"L11"_s},
        {"a hundred and more", CodeTable::Product, numbered(u"P"_s, 95, 123), u"P124"_s},
        {"gaps: the largest counts, not the count or the last row",
         CodeTable::Product,
         {u"P7"_s, u"P30"_s, u"P3"_s, u"P1"_s},
         u"P31"_s},
        {"leading zeros", CodeTable::ServiceItem, {u"F007"_s, u"F2"_s}, u"F8"_s},
        {"tails that are no plain number",
         CodeTable::CardType,
         {u"H2"_s, u"H1a"_s, u"H9-1"_s, u"H"_s, u"H3.5"_s, u"H 7"_s, u"H+8"_s, u"H-9"_s, u"H１２"_s,
          u"HH20"_s, u"VIP30"_s},
         u"H3"_s},
        {"a number too long to count",
         CodeTable::Supplier,
         {u"C4"_s, u"C123456789012345678901234"_s},
         u"C5"_s},
        {"only other letters", CodeTable::Employee, {u"A5"_s, u"老王"_s, u"001"_s}, u"Y1"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        test::TempShop shop;
        Database &db = shop.db();
        const QString table = CodeTableName(c.table);
        for (const QString &code : c.codes) {
            // Category rows go into BASE_LB with FTYPE 2; the other tables take just a code and a
            // name.
            db.insert(c.table == CodeTable::Category
                          ? u"INSERT INTO BASE_LB (BM, NAME, FTYPE) VALUES (?, ?, 2)"_s
                          : u"INSERT INTO %1 (BM, NAME) VALUES (?, ?)"_s.arg(table),
                      {code, u"名称"_s});
        }
        EXPECT_EQ(ProposeCode(db, c.table), c.expected);
    }
}

// Codes typed by hand in another case or with spaces around do not hold a
// number for the proposal, but the proposal never repeats one of them.
TEST(CodeProposal, NeverProposesACodeThatExists)
{
    test::TempShop shop;
    Database &db = shop.db();
    for (const QString &code : numbered(u"H"_s, 1, 10))
        db.insert(u"INSERT INTO BASE_CARD (BM, NAME) VALUES (?, ?)"_s, {code, u"卡"_s});
    db.insert(u"INSERT INTO BASE_CARD (BM, NAME) VALUES ('h11', '小写')"_s);
    db.insert(u"INSERT INTO BASE_CARD (BM, NAME) VALUES (' H12 ', '空格')"_s);
    db.insert(u"INSERT INTO BASE_CARD (BM, NAME) VALUES ('H14', '跳过一个')"_s);
    // h11 and ' H12 ' add no number, but H14 does, so 14 + 1 gives H15.
    EXPECT_EQ(ProposeCode(db, CodeTable::CardType), u"H15"_s);

    db.change(u"DELETE FROM BASE_CARD WHERE BM = 'H14'"_s);
    // With H14 gone the largest number is 10. H11 and H12 would match the hand-typed codes once
    // case and spaces are ignored, so the proposal moves on to H13.
    EXPECT_EQ(ProposeCode(db, CodeTable::CardType), u"H13"_s);
}
