// The gift catalogue: what a grid row may hold, and stock edited while the
// desks give gifts out.
#include "core/points/gift_catalogue.h"
#include "core/points/points_exchange.h"
#include "points_test_shop.h"
#include "support/money_printers.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

using test::PointsShop;

// Each case gives parse the four raw texts of a grid row. A refusal names the first bad field in
// the order name, price, points, stock, so the columns after the bad one are also bad, showing
// they are never reached.
TEST(GiftCatalogue, RowsAreCheckedInOrder)
{
    struct Case
    {
        const char *name;
        QString giftName, price, points, stock;
        QString message;
        QString field;
    };
    // An empty message means the row is accepted. The second case shows that blank price, points
    // and stock texts pass when a name is given.
    const Case cases[] = {
        {"a whole row", u" 发梳 "_s, u"15.5"_s, u"120"_s, u"3"_s, {}, {}},
        {"a new row, only named", u"发夹"_s, u""_s, u""_s, u""_s, {}, {}},
        {"no name", u"  "_s, u"-1"_s, u"x"_s, u"x"_s, u"礼品名称不能为空"_s, u"NAME"_s},
        {"a price below zero", u"发梳"_s, u"-1"_s, u"x"_s, u"x"_s, u"价格必须是不小于0的金额"_s,
         u"JG"_s},
        {"a price that is no amount", u"发梳"_s, u"十元"_s, u"1"_s, u"1"_s,
         u"价格必须是不小于0的金额"_s, u"JG"_s},
        {"points below zero", u"发梳"_s, u"1"_s, u"-5"_s, u"x"_s, u"兑换积分必须是不小于0的整数"_s,
         u"JF"_s},
        {"points with a fraction", u"发梳"_s, u"1"_s, u"2.5"_s, u"1"_s,
         u"兑换积分必须是不小于0的整数"_s, u"JF"_s},
        {"stock below zero", u"发梳"_s, u"1"_s, u"5"_s, u"-1"_s, u"库存必须是不小于0的整数"_s,
         u"COU"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Result<Gift> g = GiftCatalogue::parse(c.giftName, c.price, c.points, c.stock);
        // Message and field are compared even on success, so an accepted row carries an empty
        // message and an empty field.
        EXPECT_EQ(g.ok(), c.message.isEmpty());
        EXPECT_EQ(g.message, c.message);
        EXPECT_EQ(g.field, c.field);
    }
    // The name is trimmed of its surrounding spaces, and the yuan text "15.5" is read to the fen
    // as 1550.
    const Gift g = *GiftCatalogue::parse(u" 发梳 "_s, u"15.5"_s, u"120"_s, u"3"_s);
    EXPECT_EQ(g.name, u"发梳"_s);
    EXPECT_EQ(g.price, Money::fromFen(1550));
    EXPECT_EQ(g.points, 120);
    EXPECT_EQ(g.stock, 3);
}

TEST(GiftCatalogue, AddEditAndDelete)
{
    PointsShop s;
    GiftCatalogue catalogue(s.db);
    // Id 0 stands for a gift not yet stored. save returns the new id, which is copied into g so
    // that later saves edit this row.
    Gift g{0, u"发梳"_s, Money::fromYuan(15), 120, 3};
    const Result<qint64> added = catalogue.save(g);
    ASSERT_TRUE(added.ok()) << added.message.toStdString();
    g.id = *added;
    EXPECT_EQ(catalogue.find(g.id)->stock, 3);

    g.name = u"木梳"_s;
    g.price = Money::fromFen(1880);
    g.points = 150;
    g.stock = 10;
    // The second argument is the stock the window showed, 3 here, which equals the stored 3, so
    // the typed 10 is stored as is. gifts() still holding one row shows the save updated rather
    // than inserted.
    ASSERT_TRUE(catalogue.save(g, 3).ok());
    const Gift stored = *catalogue.find(g.id);
    EXPECT_EQ(stored.name, u"木梳"_s);
    EXPECT_EQ(stored.price, Money::fromFen(1880));
    EXPECT_EQ(stored.points, 150);
    EXPECT_EQ(stored.stock, 10);
    EXPECT_EQ(catalogue.gifts().size(), 1);

    Gift bad = g;
    bad.points = -1;
    // A refused edit changes no stored field, seen here by points staying at 150.
    EXPECT_EQ(catalogue.save(bad, 10).message, u"兑换积分必须是不小于0的整数"_s);
    EXPECT_EQ(catalogue.find(g.id)->points, 150);

    ASSERT_TRUE(catalogue.remove(g.id).ok());
    EXPECT_TRUE(catalogue.gifts().isEmpty());
    // Saving a gift whose row was removed is refused instead of inserting it again.
    EXPECT_EQ(catalogue.save(g, 10).message, u"该礼品已被删除"_s);
    EXPECT_TRUE(catalogue.gifts().isEmpty());
}

// The window showed 5 in stock; a desk gave one out before "保存".
TEST(GiftCatalogue, StockEditsKeepWhatTheDesksGaveOutMeanwhile)
{
    struct Case
    {
        const char *name;
        qint64 typed;
        QString message;
        qint64 after;
    };
    // Each case starts at 5 in stock with one given out, so 4 are stored while the window showed
    // 5. The stored stock becomes typed minus (shown minus stored): 15 gives 14, 5 gives 4, 4
    // gives 3. Typed 0 would give −1, so it is refused with the current 4 in the message.
    const Case cases[] = {
        {"ten more arrived", 15, {}, 14},
        {"nothing changed but the price", 5, {}, 4},
        {"the last ones taken out", 0, u"库存已被其他操作改变（现为4），请重新录入库存"_s, 4},
        {"one taken out", 4, {}, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PointsShop s;
        const qint64 id = s.addGift(u"发梳"_s, 10, 5);
        ASSERT_TRUE(PointsExchange(s.db, s.shop.clock())
                        .exchangeGift(u"C001"_s, id, s.ui, test::kCashier)
                        .ok());
        const Result<qint64> saved =
            GiftCatalogue(s.db).save({id, u"发梳"_s, Money::fromYuan(20), 10, c.typed}, 5);
        EXPECT_EQ(saved.ok(), c.message.isEmpty());
        EXPECT_EQ(saved.message, c.message);
        EXPECT_EQ(s.stock(id), c.after);
        // A refused save stores nothing, so the price stays as addGift stored it, equal to a
        // default Money.
        EXPECT_EQ(GiftCatalogue(s.db).find(id)->price,
                  c.message.isEmpty() ? Money::fromYuan(20) : Money());
    }
}
