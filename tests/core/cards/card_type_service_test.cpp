/*
 * Tests CardTypeService, which manages the card types in BASE_CARD together with their counted
 * items in BASE_CARD_JC and the per-item discounts in BASE_CARD_ZK. The Cards fixture holds a
 * fresh shop, a service bound to its database and helpers that save a type or insert a BASE_FW
 * service row. save takes the edited type, the code the edit started from and whether the type is
 * new; the tests cover the defaults of blank, the order of save's checks, a code change carried
 * into the related tables, deletion behind a question, counted items and the service picker.
 */
#include "core/cards/card_type_service.h"
#include "support/money_printers.h"
#include "support/qt_printers.h"
#include "support/scripted_interaction.h"
#include "support/temp_shop.h"

#include <gtest/gtest.h>

#include <functional>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

Rate rate(const QString &text)
{
    return *Rate::parse(text);
}

Money yuan(qint64 whole)
{
    return Money::fromYuan(whole);
}

struct Cards
{
    test::TempShop shop;
    Database &db = shop.db();
    CardTypeService service{shop.db()};

    // Saves a blank type under the code blank proposed, as a new type, and returns the stored
    // code, or an empty string after recording a test failure.
    QString add(const QString &name, const QString &lb = u"1001"_s)
    {
        CardType t = service.blank();
        t.NAME = name;
        t.LB = lb;
        const Result<QString> r = service.save(t, t.BM, true);
        EXPECT_TRUE(r.ok()) << r.message.toStdString();
        return r.ok() ? *r : QString();
    }
    // FLB defaults to 1003; price may be a null QVariant to store a NULL FJG.
    void addService(const QString &bm, const QString &name, const QString &fpy, QVariant price,
                    const QString &flb = u"1003"_s)
    {
        db.exec(u"INSERT INTO BASE_FW (BM, NAME, FPY, FLB, FJG) VALUES (?, ?, ?, ?, ?)"_s,
                {bm, name, fpy, flb, price});
    }
    int count(const QString &sql, const QVariantList &values = {})
    {
        return db.scalar(sql, values).toInt();
    }
};

} // namespace

TEST(CardTypeService, NewTypeDefaultsAndProposal)
{
    Cards c;
    const CardType t = c.service.blank();
    // In an empty table blank proposes H1, with LB 1001, zero MZ and ZSJF, factors of one for both
    // discounts and zero points rates.
    EXPECT_EQ(t.BM, u"H1"_s);
    EXPECT_EQ(t.LB, u"1001"_s);
    EXPECT_EQ(t.VM, 0);
    EXPECT_EQ(t.MZ, Money());
    EXPECT_EQ(t.ZSJF, 0);
    EXPECT_EQ(t.FWZK, Rate::one());
    EXPECT_EQ(t.CPZK, Rate::one());
    EXPECT_EQ(t.FWJF, Rate());
    EXPECT_EQ(t.CPJF, Rate());
    // The deposit divisor CKJF defaults to 999999 yuan, the same value as NoDepositPoints.
    EXPECT_EQ(t.CKJF, yuan(999999));
    EXPECT_EQ(t.CKJF, CardTypeService::NoDepositPoints);
    EXPECT_TRUE(t.KCST);
    // Proposing writes nothing; only "保存" does.
    EXPECT_EQ(c.count(u"SELECT COUNT(*) FROM BASE_CARD"_s), 0);

    c.add(u"金卡"_s);
    // Once H1 is stored, the next proposal moves on to H2.
    EXPECT_EQ(c.service.blank().BM, u"H2"_s);
}

TEST(CardTypeService, SaveChecksInTheirOrder)
{
    Cards c;
    c.add(u"金卡"_s); // H1

    CardType valid = c.service.blank(); // H2
    valid.NAME = u"银卡"_s;

    struct Case
    {
        const char *what;
        std::function<void(CardType &)> edit;
        QString reference;
        bool isNew;
        QString message;
        QString field;
    };
    // Both messages are compared in full, so any change to the wording breaks these cases.
    const QString depositMessage =
        u"该数字不能为0\n若充值10元积1分，请设为10\n若充值不积分，请设为999999"_s;
    const QString discountMessage = u"消费服务折扣，产品消费折扣都不能为0，无打折其数值为1"_s;
    // Cases run in the order of save's checks: empty code, empty name, a deposit divisor of zero
    // or below, a zero service or product factor, then a code already used by another type. Each
    // case edits a copy of valid, which starts as H2 named 银卡.
    const Case cases[] = {
        // Each case breaks every later check too, so only the order lets the
        // expected message through.
        {"code first",
         [](CardType &t) {
             t.BM = u" "_s;
             t.NAME.clear();
             t.CKJF = Money();
             t.FWZK = Rate();
         },
         u"H2"_s, true, u"会员卡编码不能为空"_s, u"BM"_s},
        {"name",
         [](CardType &t) {
             t.NAME = u"  "_s;
             t.CKJF = Money();
             t.FWZK = Rate();
             t.BM = u"H1"_s;
         },
         u"H2"_s, true, u"会员卡名称不能为空"_s, u"NAME"_s},
        {"deposit divisor 0",
         [](CardType &t) {
             t.CKJF = Money();
             t.CPZK = Rate();
             t.BM = u"H1"_s;
         },
         u"H2"_s, true, depositMessage, u"CKJF"_s},
        {"deposit divisor below 0", [](CardType &t) { t.CKJF = yuan(-10); }, u"H2"_s, true,
         depositMessage, u"CKJF"_s},
        {"service discount 0",
         [](CardType &t) {
             t.FWZK = Rate();
             t.BM = u"H1"_s;
         },
         u"H2"_s, true, discountMessage, u"FWZK"_s},
        {"product discount 0", [](CardType &t) { t.CPZK = rate(u"0.0000001"_s); }, u"H2"_s, true,
         discountMessage, u"CPZK"_s},
        {"typed code of another type", [](CardType &t) { t.BM = u"H1"_s; }, u"H2"_s, true,
         u"编码重复，请重新录入编码"_s, u"BM"_s},
        // The proposal may name an existing code; a new type is always tested.
        {"unchanged proposal that exists", [](CardType &t) { t.BM = u"H1"_s; }, u"H1"_s, true,
         u"编码重复，请重新录入编码"_s, u"BM"_s},
    };
    for (const Case &k : cases) {
        CardType t = valid;
        k.edit(t);
        const Result<QString> r = c.service.save(t, k.reference, k.isNew);
        EXPECT_FALSE(r.ok()) << k.what;
        EXPECT_EQ(r.message, k.message) << k.what;
        EXPECT_EQ(r.field, k.field) << k.what;
    }
    // Only H1 from the fixture is stored: no refused save wrote a row.
    EXPECT_EQ(c.count(u"SELECT COUNT(*) FROM BASE_CARD"_s), 1);

    // A discount above 1 and the "no deposit points" divisor are accepted.
    CardType premium = valid;
    // A factor above one and the no-points divisor are both accepted.
    premium.FWZK = rate(u"1.5"_s);
    premium.CKJF = yuan(999999);
    ASSERT_TRUE(c.service.save(premium, u"H2"_s, true).ok());
    EXPECT_EQ(c.service.find(u"H2"_s)->FWZK, rate(u"1.5"_s));
}

TEST(CardTypeService, StoredTypeKeepsItsKindAndSkipsItsOwnCode)
{
    Cards c;
    const QString code = c.add(u"次卡"_s, u"1002"_s);
    CardType t = *c.service.find(code);
    t.NAME = u"十次卡"_s;
    // LB is changed to 1001 here, but after the update it still reads 1002.
    t.LB = u"1001"_s; // the kind is fixed once saved
    t.VM = 12;
    t.MZ = yuan(500);
    t.ZSJF = 20;
    t.FWZK = rate(u"0.85"_s);
    t.CPZK = rate(u"0.9"_s);
    t.FWJF = rate(u"0.29"_s);
    t.CPJF = rate(u"5"_s);
    // 1050 fen reads back as the same Money and is stored in the column as 10.5.
    t.CKJF = Money::fromFen(1050);
    t.KCST = false;
    const Result<QString> r = c.service.save(t, code, false);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    const CardType got = *c.service.find(code);
    EXPECT_EQ(got.NAME, u"十次卡"_s);
    EXPECT_EQ(got.LB, u"1002"_s);
    EXPECT_EQ(got.VM, 12);
    EXPECT_EQ(got.MZ, yuan(500));
    EXPECT_EQ(got.ZSJF, 20);
    EXPECT_EQ(got.FWZK, rate(u"0.85"_s));
    EXPECT_EQ(got.CPZK, rate(u"0.9"_s));
    EXPECT_EQ(got.FWJF, rate(u"0.29"_s));
    EXPECT_EQ(got.CPJF, rate(u"5"_s));
    EXPECT_EQ(got.CKJF, Money::fromFen(1050));
    // The columns hold the decimals themselves, as other programs read them.
    const Record stored =
        c.db.row(u"SELECT MZ, FWZK, FWJF, CKJF FROM BASE_CARD WHERE BM = ?"_s, {code});
    EXPECT_EQ(stored.value(u"MZ"_s).toDouble(), 500.0);
    EXPECT_EQ(stored.value(u"FWZK"_s).toDouble(), 0.85);
    EXPECT_EQ(stored.value(u"FWJF"_s).toDouble(), 0.29);
    EXPECT_EQ(stored.value(u"CKJF"_s).toDouble(), 10.5);
    EXPECT_FALSE(got.KCST);
    // A disabled type is no longer offered.
    EXPECT_TRUE(c.service.enabled().isEmpty());
}

TEST(CardTypeService, ChangedCodeTakesRulesAndHoldersAlong)
{
    Cards c;
    const QString code = c.add(u"金卡"_s);
    const QString other = c.add(u"银卡"_s);
    // One row is placed in each related table under the old code so the rename can be seen in
    // each.
    c.db.exec(u"INSERT INTO BASE_CARD_JC (BM, JCXM, YC, JG) VALUES (?, 'F1', 3, 50)"_s, {code});
    c.db.exec(u"INSERT INTO BASE_CARD_ZK (KBM, XMLB, XMBM, FWZK) VALUES (?, '1001', 'F1', 0.5)"_s,
              {code});
    c.db.exec(u"INSERT INTO BASE_KH (BM, CARDNO, HYCARD) VALUES ('K1', '8001', ?)"_s, {code});
    c.db.exec(u"INSERT INTO KHCARD_LOG (CARDNO, HYCARD) VALUES ('8001', ?)"_s, {code});

    CardType t = *c.service.find(code);
    t.BM = other;
    // Renaming to a code another type already uses is refused.
    EXPECT_EQ(c.service.save(t, code, false).message, u"编码重复，请重新录入编码"_s);

    t.BM = u"GOLD"_s;
    // After the rename the old code is gone, and BASE_CARD_JC, BASE_CARD_ZK and the member's
    // HYCARD now hold GOLD.
    ASSERT_TRUE(c.service.save(t, code, false).ok());
    EXPECT_FALSE(c.service.find(code).has_value());
    EXPECT_EQ(c.count(u"SELECT COUNT(*) FROM BASE_CARD_JC WHERE BM = 'GOLD'"_s), 1);
    EXPECT_EQ(c.count(u"SELECT COUNT(*) FROM BASE_CARD_ZK WHERE KBM = 'GOLD'"_s), 1);
    EXPECT_EQ(c.db.scalar(u"SELECT HYCARD FROM BASE_KH WHERE BM = 'K1'"_s).toString(), u"GOLD"_s);
    // The card log is history.
    EXPECT_EQ(c.db.scalar(u"SELECT HYCARD FROM KHCARD_LOG"_s).toString(), code);
}

TEST(CardTypeService, DeleteRefusedWhileHeldOtherwiseAskedAndComplete)
{
    Cards c;
    const QString held = c.add(u"金卡"_s);
    const QString free = c.add(u"银卡"_s);
    c.db.exec(u"INSERT INTO BASE_KH (BM, CARDNO, HYCARD) VALUES ('K1', '8001', ?)"_s, {held});
    // Both types get a counted item and a discount row, so the deletion can be seen removing only
    // the free type's rows.
    for (const QString &code : {held, free}) {
        c.db.exec(u"INSERT INTO BASE_CARD_JC (BM, JCXM) VALUES (?, 'F1')"_s, {code});
        c.db.exec(u"INSERT INTO BASE_CARD_ZK (KBM, XMLB, XMBM) VALUES (?, '1001', 'F1')"_s, {code});
    }

    test::ScriptedInteraction ui;
    // A type held by any member in BASE_KH is refused before any question is asked.
    const Result<bool> refused = c.service.remove(held, ui);
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(
        refused.message,
        u"会员卡类型已经被会员使用，请先在会员管理中删除所有使用此会员卡类型的会员，再删除此会员类型。"_s);
    EXPECT_TRUE(ui.shown.isEmpty()); // refused before the question
    EXPECT_TRUE(c.service.find(held).has_value());

    ui.answers = {false};
    // Declining gives an ok result holding false, and the type stays.
    const Result<bool> declined = c.service.remove(free, ui);
    ASSERT_TRUE(declined.ok());
    EXPECT_FALSE(*declined);
    EXPECT_EQ(ui.shown, QStringList{u"ask:是否删除这条记录"_s});
    EXPECT_TRUE(c.service.find(free).has_value());

    // With the scripted answers used up, this call is expected to delete the type together with
    // its counted items and discount rows.
    const Result<bool> deleted = c.service.remove(free, ui);
    ASSERT_TRUE(deleted.ok());
    EXPECT_TRUE(*deleted);
    EXPECT_FALSE(c.service.find(free).has_value());
    EXPECT_EQ(c.count(u"SELECT COUNT(*) FROM BASE_CARD_JC WHERE BM = ?"_s, {free}), 0);
    EXPECT_EQ(c.count(u"SELECT COUNT(*) FROM BASE_CARD_ZK WHERE KBM = ?"_s, {free}), 0);
    // The held type's rows are untouched.
    EXPECT_EQ(c.count(u"SELECT COUNT(*) FROM BASE_CARD_JC WHERE BM = ?"_s, {held}), 1);
    EXPECT_EQ(c.count(u"SELECT COUNT(*) FROM BASE_CARD_ZK WHERE KBM = ?"_s, {held}), 1);
}

TEST(CardTypeService, CountedItemsSkipDuplicatesAndTakeTheListPrice)
{
    Cards c;
    const QString code = c.add(u"次卡"_s, u"1002"_s);
    c.addService(u"F1"_s, u"洗剪吹"_s, u"XJC"_s, 38.5);
    c.addService(u"F2"_s, u"护理"_s, u"HL"_s, QVariant()); // no price

    // addCountedItems returns how many items it added.
    Result<int> r = c.service.addCountedItems(code, {u"F1"_s, u"F2"_s});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(*r, 2);
    // Again, with one new and one repeated within the same choice: only F3.
    c.addService(u"F3"_s, u"烫发"_s, u"TF"_s, 200);
    // F1 is already on the card and F3 is chosen twice, so only one row is added.
    r = c.service.addCountedItems(code, {u"F1"_s, u"F3"_s, u"F3"_s});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(*r, 1);

    QVector<CountedItem> items = c.service.countedItems(code);
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].JCXM, u"F1"_s);
    EXPECT_EQ(items[0].JCXM_C, u"洗剪吹"_s);
    EXPECT_EQ(items[0].YC, 0);
    // A new item takes its JG from FJG, 38.5 giving 3850 fen, or zero when FJG is NULL, and starts
    // with YC at 0; items come back in the order they were added.
    EXPECT_EQ(items[0].JG, Money::fromFen(3850));
    EXPECT_EQ(items[1].JG, Money());
    EXPECT_EQ(items[2].JCXM, u"F3"_s);

    // saveCountedItem takes the item id, the count YC and the price JG, and refuses a negative
    // count or price with a message of its own.
    ASSERT_TRUE(c.service.saveCountedItem(items[0].id, 10, yuan(30)).ok());
    EXPECT_EQ(c.service.saveCountedItem(items[0].id, -1, yuan(30)).message, u"可用次数不能小于0"_s);
    EXPECT_EQ(c.service.saveCountedItem(items[0].id, 1, Money::fromFen(-50)).message,
              u"单次价格不能小于0"_s);
    items = c.service.countedItems(code);
    EXPECT_EQ(items[0].YC, 10);
    EXPECT_EQ(items[0].JG, yuan(30));

    // Removing F2, the middle item, leaves two.
    ASSERT_TRUE(c.service.removeCountedItem(items[1].id).ok());
    EXPECT_EQ(c.service.countedItems(code).size(), 2);
}

TEST(CardTypeService, ServiceChoicesByCategoryAndPinyin)
{
    Cards c;
    c.db.exec(u"INSERT INTO BASE_LB (BM, NAME, FTYPE) VALUES ('L9', '美发', 2)"_s);
    c.addService(u"F1"_s, u"洗剪吹"_s, u"XJC"_s, 38, u"L9"_s);
    c.addService(u"F2"_s, u"剪发"_s, u"JF"_s, 30, u"L9"_s);
    c.addService(u"F3"_s, u"面部护理"_s, u"MBHL"_s, 99);
    c.addService(u"F4"_s, u"百分之百"_s, u"B%_"_s, 1);

    const auto codes = [](const Table &rows) {
        QStringList out;
        for (const Record &r : rows)
            out << r.value(u"BM"_s).toString();
        return out;
    };
    // With no category and no text every service is listed, in the reverse of the order they were
    // inserted.
    EXPECT_EQ(codes(c.service.services(QString(), QString())),
              (QStringList{u"F4"_s, u"F3"_s, u"F2"_s, u"F1"_s}));
    // The category code filters on FLB, leaving the two L9 services.
    EXPECT_EQ(codes(c.service.services(u"L9"_s, QString())), (QStringList{u"F2"_s, u"F1"_s}));
    // Anywhere in the pinyin code, either case.
    EXPECT_EQ(codes(c.service.services(QString(), u"j"_s)), (QStringList{u"F2"_s, u"F1"_s}));
    EXPECT_EQ(codes(c.service.services(QString(), u"bh"_s)), QStringList{u"F3"_s});
    // Typed text is never a pattern.
    EXPECT_EQ(codes(c.service.services(QString(), u"%"_s)), QStringList{u"F4"_s});

    const Table categories = c.service.serviceCategories();
    ASSERT_FALSE(categories.isEmpty());
    // The first category listed is L9, the one inserted with FTYPE 2.
    EXPECT_EQ(categories.record(0).value(u"BM"_s).toString(), u"L9"_s);
}
