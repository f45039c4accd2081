/*
 * Tests CardItemDiscountService, which keeps per-card-type overrides of the discount factor FWZK
 * and points rate FWJF for one service or product. The test sets up two card types, one service
 * and one product with direct SQL, then goes through listing items by kind, blank defaults, the
 * refusals of save, a duplicate check keyed on card type and item, reading overrides back and
 * removing one.
 */
#include "core/cards/card_item_discount_service.h"
#include "support/money_printers.h"
#include "support/qt_printers.h"
#include "support/temp_shop.h"

#include <gtest/gtest.h>

#include <functional>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {
Rate rate(const QString &text)
{
    // Dereferences without a check, so only texts that Rate::parse accepts may be passed.
    return *Rate::parse(text);
}
} // namespace

TEST(CardItemDiscountService, OverridesPerItemAndCardType)
{
    test::TempShop shop;
    Database &db = shop.db();
    db.exec(u"INSERT INTO BASE_CARD (BM, NAME, LB, KCST) VALUES ('H1', '金卡', '1001', 1)"_s);
    db.exec(u"INSERT INTO BASE_CARD (BM, NAME, LB, KCST) VALUES ('H2', '银卡', '1001', 1)"_s);
    db.exec(u"INSERT INTO BASE_FW (BM, NAME) VALUES ('F1', '洗剪吹')"_s);
    db.exec(u"INSERT INTO BASE_CP (BM, NAME) VALUES ('P1', '洗发水')"_s);
    CardItemDiscountService zk(db);

    // Kind 1001 lists the services from BASE_FW and kind 1002 lists the products from BASE_CP.
    EXPECT_EQ(zk.items(u"1001"_s).rowCount(), 1);
    EXPECT_EQ(zk.items(u"1002"_s).record(0).value(u"BM"_s).toString(), u"P1"_s);

    CardItemDiscount d = CardItemDiscountService::blank(u"1001"_s, u"F1"_s);
    // A blank override starts with FWZK at one, meaning no discount, and FWJF at zero.
    EXPECT_EQ(d.FWZK, Rate::one());
    EXPECT_EQ(d.FWJF, Rate());

    struct Case
    {
        const char *what;
        std::function<void(CardItemDiscount &)> edit;
        QString message;
    };
    // Every refusal edits its own copy of d, so each one breaks a single rule; an unknown card
    // type H9 gets the same message as an empty one.
    const Case refusals[] = {
        {"no item", [](CardItemDiscount &x) { x.XMBM.clear(); }, u"请先选定服务项目或产品"_s},
        {"no card type", [](CardItemDiscount &x) { x.KBM.clear(); }, u"请选择会员卡类型"_s},
        {"unknown card type", [](CardItemDiscount &x) { x.KBM = u"H9"_s; }, u"请选择会员卡类型"_s},
        {"factor 0", [](CardItemDiscount &x) { x.FWZK = Rate(); },
         u"折扣不能为0，无打折其数值为1"_s},
    };
    d.KBM = u"H1"_s;
    for (const Case &c : refusals) {
        CardItemDiscount x = d;
        c.edit(x);
        const Result<qint64> r = zk.save(x);
        EXPECT_FALSE(r.ok()) << c.what;
        EXPECT_EQ(r.message, c.message) << c.what;
    }

    d.FWZK = rate(u"0.7"_s);
    d.FWJF = rate(u"5"_s);
    const Result<qint64> gold = zk.save(d);
    ASSERT_TRUE(gold.ok()) << gold.message.toStdString();
    // A second override of the same type for the same item would leave the
    // cashier two factors to choose from.
    EXPECT_EQ(zk.save(d).message, u"该会员卡类型已设置此项目的折扣"_s);
    // The same type on a product is a different item.
    CardItemDiscount p = CardItemDiscountService::blank(u"1002"_s, u"P1"_s);
    p.KBM = u"H1"_s;
    ASSERT_TRUE(zk.save(p).ok());

    CardItemDiscount s = d;
    s.KBM = u"H2"_s;
    s.FWZK = rate(u"0.8"_s);
    const Result<qint64> silver = zk.save(s);
    ASSERT_TRUE(silver.ok());

    QVector<CardItemDiscount> list = zk.overrides(u"1001"_s, u"F1"_s);
    ASSERT_EQ(list.size(), 2);
    // H2 was saved last, so it comes first; KBM_C carries the card type's name from BASE_CARD.
    EXPECT_EQ(list[0].KBM, u"H2"_s); // newest first
    EXPECT_EQ(list[0].KBM_C, u"银卡"_s);
    EXPECT_EQ(list[1].KBM_C, u"金卡"_s);
    EXPECT_EQ(list[1].FWZK, rate(u"0.7"_s));
    EXPECT_EQ(list[1].FWJF, rate(u"5"_s));

    // Editing the silver row to gold would repeat gold.
    CardItemDiscount edit = list[0];
    edit.KBM = u"H1"_s;
    // An existing row checked against its own type and item is not a duplicate, so the save just
    // below goes through while the change to H1 above is refused.
    EXPECT_FALSE(zk.save(edit).ok());
    edit.KBM = u"H2"_s;
    edit.FWZK = rate(u"0.75"_s);
    ASSERT_TRUE(zk.save(edit).ok());
    EXPECT_EQ(zk.overrides(u"1001"_s, u"F1"_s)[0].FWZK, rate(u"0.75"_s));

    // remove takes the id that save returned for the silver override.
    ASSERT_TRUE(zk.remove(*silver).ok());
    EXPECT_EQ(zk.overrides(u"1001"_s, u"F1"_s).size(), 1);
}
