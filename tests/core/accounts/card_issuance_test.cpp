// Card issue from the member editor: what one "确定" stores, the sellers and
// their commissions, the refusals, and the chip card written last.
#include "core/accounts/card_issuance.h"
#include "core/accounts/ledger_check.h"
#include "core/accounts/member_service.h"
#include "core/accounts/seller_commissions.h"
#include "core/cards/card_type_service.h"
#include "core/settings/shop_settings.h"
#include "devices/card_reader.h"
#include "devices/simulated_card_file.h"
#include "devices/simulated_mifare_reader.h"
#include "devices/simulated_sle4442_reader.h"
#include "support/card_image_printer.h"
#include "support/failing_writes.h"
#include "support/money_printers.h"
#include "support/qt_printers.h"
#include "support/scripted_interaction.h"
#include "support/temp_shop.h"
#include "support/unwritable_mifare.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

using Mode = MemberService::EditorMode;
// The same key opens the blank cards putCard makes and is handed to the reader, so the simulated
// reader can open every card the tests put down.
const QString kKey = u"FFFFFFFFFFFF"_s;
const QString kOperator = u"前台小王"_s;

using test::Yuan;

using test::UnwritableMifare;

struct CountedItemRow
{
    QString service;
    int uses;
    double price;
};

// One BASE_CARD row as addType writes it; the defaults give a stored-value type with no face
// value, opening points, items or commission method, and a service discount of 1.
struct CardTypeRow
{
    CardTypeRow(QString name, QString kind = CardTypeService::StoredValue, int faceValue = 0,
                int openingPoints = 0, double serviceDiscount = 1, QString method = {},
                double value = 0, int months = 0, QList<CountedItemRow> items = {},
                double depositDivisor = 999999)
        : name(std::move(name)), kind(std::move(kind)), faceValue(faceValue),
          openingPoints(openingPoints), serviceDiscount(serviceDiscount), method(std::move(method)),
          value(value), months(months), items(std::move(items)), depositDivisor(depositDivisor)
    {
    }
    QString name;
    QString kind;
    int faceValue;
    int openingPoints;
    double serviceDiscount;
    QString method; // KKTCFS
    double value;   // KKTC
    int months;
    QList<CountedItemRow> items;
    double depositDivisor; // CKJF
};

// Per-test shop: two services, three staff with card numbers K001 to K003, and two extra card
// kinds. The Mifare and SLE4442 simulators share one card file, so putCard and card() see exactly
// what the reader wrote, and ui records every message shown.
struct IssueShop
{
    test::TempShop shop;
    Database &db = shop.db();
    test::ScriptedInteraction ui;
    QString cardFile = SimulatedCardFile::pathIn(shop.folder().root());
    SimulatedMifareReader mifare{cardFile};
    SimulatedSle4442Reader sle{cardFile};
    // The reader is set up as ContactlessMifareReader with kKey; tests pass &reader to confirm
    // only when the chip should be written.
    CardReader reader{mifare, sle, {ContactlessMifareReader, kKey}};

    IssueShop()
    {
        db.exec(u"INSERT INTO BASE_FW (BM, NAME, FJG) VALUES ('F1', '洗发', 30), "
                "('F2', '护理', 80)"_s);
        db.exec(u"INSERT INTO BASE_YG (BM, NAME, KQK) VALUES ('Y1', '张三', 'K001'), "
                "('Y2', '李四', 'K002'), ('Y3', '王五', 'K003')"_s);
        // Kinds a shop adds behave like a stored-value card.
        db.exec(u"INSERT INTO BASE_DICT (DLB, BM, NAME) VALUES (17, '1003', '折扣卡'), "
                "(17, '1004', '积分卡')"_s);
    }

    QString addType(const CardTypeRow &t)
    {
        // Codes are H plus the row count plus one, so the first type is H1 and the second H2; this
        // holds only while no type rows are deleted.
        const QString code =
            u"H%1"_s.arg(db.scalar(u"SELECT COUNT(*) FROM BASE_CARD"_s).toInt() + 1);
        // Columns outside CardTypeRow get fixed values, and KCST 1 makes the type offered; the
        // refusal test sets KCST 0 to withdraw one.
        db.insert(u"INSERT INTO BASE_CARD (BM, NAME, LB, VM, MZ, ZSJF, FWZK, CPZK, FWJF, CPJF, "
                  "CKJF, KKTCFS, KKTC, KCST) VALUES (?, ?, ?, ?, ?, ?, ?, 1, 2, 1, ?, ?, ?, 1)"_s,
                  {code, t.name, t.kind, t.months, t.faceValue, t.openingPoints, t.serviceDiscount,
                   t.depositDivisor, t.method, t.value});
        // Counted items go to BASE_CARD_JC under the new code; an issue copies them into
        // BASE_KH_JC.
        for (const CountedItemRow &item : t.items)
            db.insert(u"INSERT INTO BASE_CARD_JC (BM, JCXM, YC, JG) VALUES (?, ?, ?, ?)"_s,
                      {code, item.service, item.uses, item.price});
        return code;
    }

    MemberEditorInput input(const QString &type, const QString &cardNo, Money deposit,
                            Money received, SellerCommissions::Sellers sellers = {})
    {
        // Each input takes a freshly proposed code and fixed name, phone and password 6688 that
        // later checks rely on; issueCard is true, so confirm opens a card unless a test clears
        // it.
        MemberEditorInput in;
        in.member.BM = MemberService(db, shop.clock()).proposeCode();
        in.member.NAME = u"林晓"_s;
        in.member.TEL = u"13800138000"_s;
        in.member.CARDNO = cardNo;
        in.member.HYCARD = type;
        in.issueCard = true;
        in.cardPassword = u"6688"_s;
        in.deposit = deposit;
        in.received = received;
        in.sellers = sellers;
        return in;
    }

    Result<MemberEditorOutcome> confirm(Mode mode, const MemberEditorInput &in,
                                        ChipCardReader *chip = nullptr)
    {
        // A new CardIssuance per call; with chip null no card is written, which is how tests
        // without a reader avoid the chip path.
        return CardIssuance(db, shop.clock(), chip).confirm(mode, in, ui, kOperator);
    }

    qint64 addCustomer(const QString &bm, const QString &kst, Money balance = {})
    {
        // The customer gets no card number, and kst is bound as text, so an empty QString stores a
        // customer without any status.
        return db.insert(u"INSERT INTO BASE_KH (BM, NAME, TEL, KST, KYE, KJF, KYC) "
                         "VALUES (?, '周敏', '13900139000', ?, ?, 0, 0)"_s,
                         {bm, kst, balance.toDb()});
    }

    Record member(const QString &cardNo)
    {
        return db.row(u"SELECT * FROM BASE_KH WHERE CARDNO = ?"_s, {cardNo});
    }
    Table log() { return db.table(u"SELECT * FROM KHCARD_LOG ORDER BY ID"_s); }
    int count(const QString &table)
    {
        // The table name is pasted into the SQL; callers pass only fixed table names.
        return db.scalar(u"SELECT COUNT(*) FROM %1"_s.arg(table)).toInt();
    }

    // A card on the simulated reader: factory-fresh, or holding an image.
    void putCard(const std::optional<TMemberInfo> &image, bool present = true)
    {
        // Every card starts as a blank Mifare One opened by kKey; present false keeps the image in
        // the file but leaves no card on the reader.
        SimulatedCardFile card;
        ASSERT_TRUE(SimulatedCardFile::makeBlank(CardKind::MifareOne, kKey, &card));
        if (image) {
            ASSERT_TRUE(card.writeMemberInfo(*image).ok());
        }
        card.setPresent(present);
        ASSERT_TRUE(card.save(cardFile));
    }
    SimulatedCardFile card() const
    {
        // EXPECT, not ASSERT, because gtest's ASSERT needs a void function; a failed load is
        // reported and an empty card returned.
        SimulatedCardFile c;
        EXPECT_TRUE(c.load(cardFile));
        return c;
    }
};

} // namespace

// shareText gives each seller's percentage for n sellers: zero sellers give "0", not a division by
// zero, and a third prints to 15 significant digits.
TEST(SellerCommissions, SharesAndAmountsRoundOnceAtTheEnd)
{
    EXPECT_EQ(SellerCommissions::shareText(0), u"0"_s);
    EXPECT_EQ(SellerCommissions::shareText(1), u"100"_s);
    EXPECT_EQ(SellerCommissions::shareText(2), u"50"_s);
    EXPECT_EQ(SellerCommissions::shareText(3), u"33.3333333333333"_s);
    EXPECT_EQ(SellerCommissions::shareText(4), u"25"_s);

    const QString none;
    struct Case
    {
        const char *name;
        QString method;
        const char16_t *value;
        const char16_t *received;
        SellerCommissions::Sellers sellers;
        SellerCommissions::Amounts expected;
    };
    // z, a default Money, marks a slot that earns nothing.
    const Money z;
    const Case cases[] = {
        {"fixed 20, one seller",
         u"1"_s,
         u"20",
         u"0",
         {u"Y1"_s, none, none, none},
         {Yuan(u"20"), z, z, z}},
        {"fixed 20 split",
         u"1"_s,
         u"20",
         u"0",
         {u"Y1"_s, none, u"Y2"_s, none},
         {Yuan(u"10"), z, Yuan(u"10"), z}},
        // A third of 100 is 33.333…: each rounds to 33.33 and 0.01 is nobody's.
        {"fixed 100 by three",
         u"1"_s,
         u"100",
         u"0",
         {u"Y1"_s, u"Y2"_s, u"Y3"_s, none},
         {Yuan(u"33.33"), Yuan(u"33.33"), Yuan(u"33.33"), z}},
        // Rounded at the end, not after the share: 2/3 of 0.01 per seller.
        {"fixed 0.02 by three",
         u"1"_s,
         u"0.02",
         u"0",
         {u"Y1"_s, u"Y2"_s, u"Y3"_s, none},
         {Yuan(u"0.01"), Yuan(u"0.01"), Yuan(u"0.01"), z}},
        {"10 % of 500 split",
         u"2"_s,
         u"10",
         u"500",
         {u"Y1"_s, u"Y2"_s, none, none},
         {Yuan(u"25"), Yuan(u"25"), z, z}},
        {"5 % of 400 split",
         u"2"_s,
         u"5",
         u"400",
         {u"Y1"_s, u"Y2"_s, none, none},
         {Yuan(u"10"), Yuan(u"10"), z, z}},
        {"2.5 % of 99.99 by four",
         u"2"_s,
         u"2.5",
         u"99.99",
         {u"Y1"_s, u"Y2"_s, u"Y3"_s, u"Y4"_s},
         {Yuan(u"0.62"), Yuan(u"0.62"), Yuan(u"0.62"), Yuan(u"0.62")}},
        {"other method", u"3"_s, u"10", u"500", {u"Y1"_s, none, none, none}, {z, z, z, z}},
        {"no method", QString(), u"10", u"500", {u"Y1"_s, none, none, none}, {z, z, z, z}},
        {"no seller", u"1"_s, u"20", u"0", {}, {z, z, z, z}},
    };
    // Method "1" pays value as a fixed sum and "2" as a percentage of received, split evenly: 10 %
    // of 500 is 50, so 25 each; 2.5 % of 99.99 is 2.49975, a quarter is 0.6249…, which rounds to
    // 0.62. Any other method, no method or no seller pays nothing.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const SellerCommissions::Amounts got = SellerCommissions::commissions(
            c.method, *Rate::parse(QStringView(c.value)), Yuan(c.received), c.sellers);
        // Compared slot by slot, so an amount landing in the wrong seller's slot fails even when
        // the total is right.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(got.at(i), c.expected.at(i)) << "slot " << i + 1;
    }
}

TEST(CardIssuance, EachKindOfCardOpensWithItsOwnValues)
{
    struct Case
    {
        const char *name;
        CardTypeRow type;
        Money deposit; // as the window holds it, hidden or not
        Money received;
        Money balance; // KYE after the issue
        qint64 points; // KJF
        qint64 uses;   // KYC
    };
    // 10 uses of F1 plus 5 of F2: a type with these items opens with KYC 15.
    const QList<CountedItemRow> items = {{u"F1"_s, 10, 30}, {u"F2"_s, 5, 80}};
    // In the discount case the balance is the 300 deposited, not the 500 received or the face
    // value of 500; received only shows up as SCK in the log.
    const Case cases[] = {
        // A deposit divisor of 10 would give 100 points for 1000: an opening
        // deposit earns none, only the type's opening points.
        {"stored value",
         {u"金卡"_s, CardTypeService::StoredValue, 1000, 50, 0.8, {}, 0, 12, {}, 10},
         Yuan(u"1000"),
         Yuan(u"1000"),
         Yuan(u"1000"),
         50,
         0},
        {"discount",
         {u"折扣卡"_s, u"1003"_s, 500, 0, 0.7},
         Yuan(u"300"),
         Yuan(u"500"),
         Yuan(u"300"),
         0,
         0},
        {"points", {u"积分卡"_s, u"1004"_s, 0, 200}, Yuan(u"0"), Yuan(u"0"), Yuan(u"0"), 200, 0},
        // The hidden deposit box still holds 500: a counted card opens with no money.
        {"counted",
         {u"十次卡"_s, CardTypeService::Counted, 600, 0, 1, {}, 0, 6, items},
         Yuan(u"500"),
         Yuan(u"600"),
         Yuan(u"0"),
         0,
         15},
        // A stored-value card may carry counted items as well.
        {"stored value with items",
         {u"套餐卡"_s, CardTypeService::StoredValue, 800, 10, 0.9, {}, 0, 0, items},
         Yuan(u"800"),
         Yuan(u"800"),
         Yuan(u"800"),
         10,
         15},
    };
    // A fresh shop per case, so each type is H1 and no rows from an earlier case are counted.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        IssueShop s;
        const QString type = s.addType(c.type);
        const MemberEditorInput in = s.input(type, u"A1001"_s, c.deposit, c.received);
        const Result<MemberEditorOutcome> out = s.confirm(Mode::New, in);
        ASSERT_TRUE(out.ok()) << out.message.toStdString();
        ASSERT_TRUE(out->card);

        const Record m = s.member(u"A1001"_s);
        ASSERT_FALSE(m.isEmpty());
        EXPECT_EQ(m.value(u"ID"_s).toLongLong(), out->memberId);
        EXPECT_EQ(m.value(u"BM"_s).toString(), in.member.BM);
        EXPECT_EQ(m.value(u"KST"_s).toString(), u"1"_s);
        EXPECT_EQ(m.value(u"HYCARD"_s).toString(), type);
        EXPECT_EQ(Money::fromDb(m.value(u"KYE"_s)), c.balance);
        EXPECT_EQ(m.value(u"KJF"_s).toLongLong(), c.points);
        EXPECT_EQ(m.value(u"KYC"_s).toLongLong(), c.uses);
        EXPECT_EQ(m.value(u"VM"_s).toString(), QString::number(c.type.months));
        // KKDATE comes from the TempShop clock, so it is the same in every run.
        EXPECT_EQ(m.value(u"KKDATE"_s).toString(), u"2026-12-11 09:30:05"_s);
        EXPECT_EQ(m.value(u"OPT_MAN"_s).toString(), kOperator);
        EXPECT_EQ(m.value(u"Photo"_s).toString(), u"Report\\nopic.jpg"_s);
        // The password is kept as a hash that opens the card.
        EXPECT_NE(m.value(u"CARDPWD"_s).toString(), u"6688"_s);
        MemberService members(s.db, s.shop.clock());
        EXPECT_TRUE(members.verifyCardPassword(u"A1001"_s, u"6688"_s).ok());
        // An empty password does not open the card either.
        EXPECT_FALSE(members.verifyCardPassword(u"A1001"_s, QString()).ok());

        // The counted items under the new code, none of them being added to.
        const Table rows = s.db.table(
            u"SELECT JCXM, YC, JG, JC FROM BASE_KH_JC WHERE BM = ? ORDER BY ID"_s, {in.member.BM});
        // Items are copied in the type's order with JC 0, which the ORDER BY ID relies on.
        ASSERT_EQ(rows.rowCount(), c.type.items.size());
        for (int i = 0; i < rows.rowCount(); ++i) {
            EXPECT_EQ(rows.value(i, u"JCXM").toString(), c.type.items.at(i).service);
            EXPECT_EQ(rows.value(i, u"YC").toInt(), c.type.items.at(i).uses);
            EXPECT_EQ(Money::fromDb(rows.value(i, u"JG")), Money::fromDb(c.type.items.at(i).price));
            EXPECT_EQ(rows.value(i, u"JC").toInt(), 0);
        }

        // One log row, code 1, showing the member as stored.
        const Table log = s.log();
        ASSERT_EQ(log.rowCount(), 1);
        EXPECT_EQ(log.value(0, u"KST").toInt(), 1);
        EXPECT_EQ(log.value(0, u"CARDNO").toString(), u"A1001"_s);
        EXPECT_EQ(log.value(0, u"BM").toString(), in.member.BM);
        EXPECT_EQ(log.value(0, u"KHNAME").toString(), u"林晓"_s);
        EXPECT_EQ(log.value(0, u"HYCARD").toString(), type);
        // For a new card the credited amount KCK equals the opening balance, while SCK records the
        // cash received.
        EXPECT_EQ(Money::fromDb(log.value(0, u"KCK")), c.balance);
        EXPECT_EQ(Money::fromDb(log.value(0, u"SCK")), c.received);
        EXPECT_EQ(log.value(0, u"KQKM").toInt(), 0);
        EXPECT_EQ(Money::fromDb(log.value(0, u"KYE")), c.balance);
        EXPECT_EQ(log.value(0, u"KJF").toLongLong(), c.points);
        EXPECT_EQ(log.value(0, u"KYC").toLongLong(), c.uses);
        EXPECT_EQ(log.value(0, u"OPT_MAN").toString(), kOperator);

        // What the SMS and the receipt are given.
        EXPECT_EQ(out->card->credited, c.balance);
        EXPECT_EQ(out->card->balance, c.balance);
        EXPECT_EQ(out->card->points, c.points);
        EXPECT_EQ(out->card->uses, c.uses);
        EXPECT_EQ(out->card->cardTypeName, c.type.name);
        EXPECT_EQ(out->card->phone, u"13800138000"_s);

        // The ledger check rebuilds the balance from the log; agreement means the one issue row
        // explains KYE, KJF and KYC.
        const std::optional<LedgerCheck> check = CheckMemberLedger(s.db, u"A1001"_s);
        ASSERT_TRUE(check);
        EXPECT_TRUE(check->agrees());
        // A clean issue shows nothing: no warning and no question to the desk.
        EXPECT_TRUE(s.ui.shown.isEmpty()) << s.ui.shown.join(u'|').toStdString();
    }
}

// Sellers may be typed as a staff code or a staff card number, with spaces; the log stores the
// staff code in SALE_MAN…SALE_MAN4 and the commission in TC1…TC4.
TEST(CardIssuance, SellersAreLoggedByCodeWithTheirCommissions)
{
    const QString none;
    struct Case
    {
        const char *name;
        QString method;
        double value;
        Money received;
        SellerCommissions::Sellers sellers;
        QStringList logged;       // SALE_MAN … SALE_MAN4
        QList<Money> commissions; // TC1 … TC4
    };
    const Money z;
    const Case cases[] = {
        {"two sellers share 10 % of 500",
         u"2"_s,
         10,
         Yuan(u"500"),
         {u"Y1"_s, u"Y2"_s, none, none},
         {u"Y1"_s, u"Y2"_s, none, none},
         {Yuan(u"25"), Yuan(u"25"), z, z}},
        {"one seller, fixed 20",
         u"1"_s,
         20,
         Yuan(u"500"),
         {none, u"Y2"_s, none, none},
         {none, u"Y2"_s, none, none},
         {z, Yuan(u"20"), z, z}},
        // Found by the staff card number, kept by the code the reports join on.
        {"three sellers by card number",
         u"1"_s,
         100,
         Yuan(u"500"),
         {u"K003"_s, u" Y1 "_s, u"K002"_s, none},
         {u"Y3"_s, u"Y1"_s, u"Y2"_s, none},
         {Yuan(u"33.33"), Yuan(u"33.33"), Yuan(u"33.33"), z}},
        {"no rule",
         QString(),
         10,
         Yuan(u"500"),
         {u"Y1"_s, none, none, none},
         {u"Y1"_s, none, none, none},
         {z, z, z, z}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        IssueShop s;
        CardTypeRow row{u"银卡"_s};
        row.method = c.method;
        row.value = c.value;
        // Only the commission method and value vary; every case issues the same card with 500
        // received.
        const QString type = s.addType(row);
        const Result<MemberEditorOutcome> out =
            s.confirm(Mode::New, s.input(type, u"B2001"_s, Yuan(u"500"), c.received, c.sellers));
        ASSERT_TRUE(out.ok()) << out.message.toStdString();
        const Table log = s.log();
        ASSERT_EQ(log.rowCount(), 1);
        const QStringList sellerColumns = {u"SALE_MAN"_s, u"SALE_MAN2"_s, u"SALE_MAN3"_s,
                                           u"SALE_MAN4"_s};
        for (int i = 0; i < 4; ++i) {
            // Slot i + 1 is checked on both columns, so a seller and their commission must stay in
            // the same slot.
            EXPECT_EQ(log.value(0, sellerColumns.at(i)).toString(), c.logged.at(i)) << i + 1;
            EXPECT_EQ(Money::fromDb(log.value(0, u"TC%1"_s.arg(i + 1))), c.commissions.at(i))
                << i + 1;
        }
    }

    // A box naming nobody is refused with its number before anything is stored.
    IssueShop s;
    const QString type = s.addType({u"银卡"_s});
    // Y9 does not exist: the message names slot 2, field points at SALE_MAN2, and BASE_KH stays
    // empty because the shop had no customers.
    const Result<MemberEditorOutcome> out =
        s.confirm(Mode::New, s.input(type, u"B2001"_s, {}, {}, {u"Y1"_s, u"Y9"_s, none, none}));
    EXPECT_EQ(out.message, u"员工2不存在"_s);
    EXPECT_EQ(out.field, u"SALE_MAN2"_s);
    EXPECT_EQ(s.count(u"BASE_KH"_s), 0);
}

// The shop holds customer 90 with card C900, so BASE_KH must stay at 1 after each refusal; the
// cases run in the order of the checks and the first failing one decides the message.
TEST(CardIssuance, RefusalsComeInOrderAndStoreNothing)
{
    IssueShop s;
    const QString type = s.addType({u"金卡"_s, CardTypeService::StoredValue, 1000, 50});
    const QString disabled = s.addType({u"旧卡"_s});
    // KCST 0 withdraws the type, which is then refused with the same message as no type at all.
    s.db.change(u"UPDATE BASE_CARD SET KCST = 0 WHERE BM = ?"_s, {disabled});
    s.db.insert(
        u"INSERT INTO BASE_KH (BM, NAME, CARDNO, KST) VALUES ('90', '老顾客', 'C900', '1')"_s);

    struct Case
    {
        const char *name;
        std::function<void(MemberEditorInput &)> change;
        bool chip;
        QString message;
        QString field;
    };
    const Case cases[] = {
        {"no code", [](MemberEditorInput &in) { in.member.BM = u"  "_s; }, false,
         u"顾客编码不能为空"_s, u"BM"_s},
        {"no name", [](MemberEditorInput &in) { in.member.NAME.clear(); }, false,
         u"顾客姓名不能为空"_s, u"NAME"_s},
        {"no card number", [](MemberEditorInput &in) { in.member.CARDNO = u" "_s; }, false,
         u"会员卡号不能为空"_s, u"CARDNO"_s},
        {"no card type", [](MemberEditorInput &in) { in.member.HYCARD.clear(); }, false,
         u"请选择会员卡类型"_s, u"HYCARD"_s},
        {"code taken", [](MemberEditorInput &in) { in.member.BM = u"90"_s; }, false,
         u"顾客编码重复，请重新录入编码"_s, u"BM"_s},
        {"card held by another member", [](MemberEditorInput &in) { in.member.CARDNO = u"C900"_s; },
         false, u"会员卡编码重复，请重新录入编码"_s, u"CARDNO"_s},
        // 17 characters do not fit the 16 of a Mifare One block; 16 do.
        {"card number too long for the chip",
         [](MemberEditorInput &in) { in.member.CARDNO = u"12345678901234567"_s; }, true,
         u"会员卡号太长，IC卡最多可写16位"_s, u"CARDNO"_s},
        {"card type no longer offered", [&](MemberEditorInput &in) { in.member.HYCARD = disabled; },
         false, u"请选择会员卡类型"_s, u"HYCARD"_s},
        {"negative deposit", [](MemberEditorInput &in) { in.deposit = Yuan(u"-1"); }, false,
         u"存款金额不能小于0"_s, u"deposit"_s},
    };
    // One blank card is put down before the loop and its block 4 compared after each case, so a
    // refusal that still wrote the card is caught; only the long-number case passes the reader.
    s.putCard(std::nullopt);
    const SimulatedCardFile before = s.card();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MemberEditorInput in = s.input(type, u"A1001"_s, Yuan(u"1000"), Yuan(u"1000"));
        c.change(in);
        const Result<MemberEditorOutcome> out =
            s.confirm(Mode::New, in, c.chip ? &s.reader : nullptr);
        EXPECT_FALSE(out.ok());
        EXPECT_EQ(out.message, c.message);
        EXPECT_EQ(out.field, c.field);
        EXPECT_EQ(s.count(u"BASE_KH"_s), 1);
        EXPECT_EQ(s.count(u"BASE_KH_JC"_s), 0);
        EXPECT_EQ(s.count(u"KHCARD_LOG"_s), 0);
        EXPECT_EQ(s.card().block(4), before.block(4)) << "the card was written";
    }
    // Without a reader the long number is a plain card number.
    MemberEditorInput in = s.input(type, u"12345678901234567"_s, Yuan(u"1000"), Yuan(u"1000"));
    // Without a reader the 17-character number is accepted; these two issues run after the loop,
    // so they do not affect its counts.
    EXPECT_TRUE(s.confirm(Mode::New, in).ok());
    in = s.input(type, u"1234567890123456"_s, Yuan(u"1000"), Yuan(u"1000"));
    // 16 characters fill the block exactly and read back whole from the card.
    EXPECT_TRUE(s.confirm(Mode::New, in, &s.reader).ok());
    EXPECT_EQ(s.card().memberInfo()->cardNo, u"1234567890123456"_s);
}

TEST(CardIssuance, WithoutACardOnlyTheCustomerIsStored)
{
    IssueShop s;
    const QString type = s.addType({u"金卡"_s, CardTypeService::StoredValue, 1000, 50});
    MemberEditorInput in =
        s.input(type, u"A1001"_s, Yuan(u"1000"), Yuan(u"1000"), {u"Y1"_s, {}, {}, {}});
    // With issueCard false, the reader present and a seller given, only the customer is stored:
    // KST 0, no card number, type, balance, items or log, and the card is untouched.
    in.issueCard = false;
    s.putCard(std::nullopt);
    const SimulatedCardFile before = s.card();
    const Result<MemberEditorOutcome> out = s.confirm(Mode::New, in, &s.reader);
    ASSERT_TRUE(out.ok()) << out.message.toStdString();
    EXPECT_FALSE(out->card);
    const Record m = s.db.row(u"SELECT * FROM BASE_KH WHERE ID = ?"_s, {out->memberId});
    EXPECT_EQ(m.value(u"KST"_s).toString(), u"0"_s);
    EXPECT_TRUE(m.value(u"CARDNO"_s).toString().isEmpty());
    EXPECT_TRUE(m.value(u"HYCARD"_s).toString().isEmpty());
    EXPECT_EQ(Money::fromDb(m.value(u"KYE"_s)), Money());
    EXPECT_EQ(m.value(u"KJF"_s).toLongLong(), 0);
    EXPECT_EQ(m.value(u"Photo"_s).toString(), u"Report\\nopic.jpg"_s);
    EXPECT_EQ(s.count(u"KHCARD_LOG"_s), 0);
    EXPECT_EQ(s.count(u"BASE_KH_JC"_s), 0);
    EXPECT_EQ(s.card().block(4), before.block(4));

    // The edit mode stores details only, even with "办理会员卡" ticked.
    in.member.id = out->memberId;
    in.member.NAME = u"林小晓"_s;
    // The stored photo is passed back so the edit keeps it.
    in.member.photo = m.value(u"Photo"_s).toString();
    in.issueCard = true;
    // Edit mode saves the new name only; KST stays 0 and no log row is written although issueCard
    // is true.
    ASSERT_TRUE(s.confirm(Mode::Edit, in, &s.reader).ok());
    const Record edited = s.db.row(u"SELECT * FROM BASE_KH WHERE ID = ?"_s, {out->memberId});
    EXPECT_EQ(edited.value(u"NAME"_s).toString(), u"林小晓"_s);
    EXPECT_EQ(edited.value(u"KST"_s).toString(), u"0"_s);
    EXPECT_TRUE(edited.value(u"CARDNO"_s).toString().isEmpty());
    EXPECT_EQ(s.count(u"KHCARD_LOG"_s), 0);
}

TEST(CardIssuance, IssueToAnExistingCustomerFollowsItsStatus)
{
    struct Case
    {
        QString status;
        QString refusal; // empty: issued
    };
    // Status "0" or none lets the issue go ahead; "1" and "2" are refused with their own messages.
    const Case cases[] = {
        {u"0"_s, {}},
        {QString(), {}}, // an imported customer without any status
        {u"1"_s, u"该顾客已办理会员卡"_s},
        {u"2"_s, u"该顾客的会员卡已挂失，请办理补卡或激活"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status.toStdString());
        IssueShop s;
        const QString type = s.addType({u"套餐卡"_s,
                                        CardTypeService::StoredValue,
                                        800,
                                        10,
                                        0.9,
                                        {},
                                        0,
                                        0,
                                        {{u"F1"_s, 10, 30}}});
        // Money a customer already holds stays with the new card.
        const qint64 id = s.addCustomer(u"77"_s, c.status, Yuan(u"12.5"));
        // The customer already holds 2 uses of F1 and 12.5 in money, which must be kept and added
        // to.
        s.db.exec(u"INSERT INTO BASE_KH_JC (BM, JCXM, YC, JG, JC) VALUES ('77', 'F1', 2, 30, 0)"_s);
        s.db.change(u"UPDATE BASE_KH SET KYC = 2 WHERE ID = ?"_s, {id});
        // A customer with status "1" is given a card number, as one already holding a card would
        // have.
        if (c.status == u"1")
            s.db.change(u"UPDATE BASE_KH SET CARDNO = 'OLD7' WHERE ID = ?"_s, {id});
        s.putCard(std::nullopt);

        MemberEditorInput in = s.input(type, u"D4001"_s, Yuan(u"800"), Yuan(u"800"));
        in.member.id = id;
        in.member.BM = u"77"_s;
        in.member.NAME = u"周敏"_s;
        const Result<MemberEditorOutcome> out = s.confirm(Mode::IssueToExisting, in, &s.reader);
        // A refusal leaves the status, the log and the blank card as they were.
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(out.message, c.refusal);
            EXPECT_EQ(s.count(u"KHCARD_LOG"_s), 0);
            EXPECT_EQ(s.db.scalar(u"SELECT KST FROM BASE_KH WHERE ID = ?"_s, {id}).toString(),
                      c.status);
            EXPECT_FALSE(s.card().memberInfo()) << "the card was written";
            continue;
        }
        ASSERT_TRUE(out.ok()) << out.message.toStdString();
        EXPECT_EQ(out->memberId, id);
        EXPECT_EQ(s.count(u"BASE_KH"_s), 1);
        const Record m = s.member(u"D4001"_s);
        EXPECT_EQ(m.value(u"ID"_s).toLongLong(), id);
        EXPECT_EQ(m.value(u"KST"_s).toString(), u"1"_s);
        // 12.5 + 800 = 812.5, KJF 0 + 10 opening points, KYC 2 + 10 = 12; the log's KCK shows only
        // the 800 credited, while KYE shows the whole 812.5.
        EXPECT_EQ(Money::fromDb(m.value(u"KYE"_s)), Yuan(u"812.5"));
        EXPECT_EQ(m.value(u"KJF"_s).toLongLong(), 10);
        EXPECT_EQ(m.value(u"KYC"_s).toLongLong(), 12);
        EXPECT_EQ(s.db.scalar(u"SELECT SUM(YC) FROM BASE_KH_JC WHERE BM = '77'"_s).toInt(), 12);
        const Table log = s.log();
        ASSERT_EQ(log.rowCount(), 1);
        EXPECT_EQ(log.value(0, u"KST").toInt(), 1);
        EXPECT_EQ(Money::fromDb(log.value(0, u"KCK")), Yuan(u"800"));
        EXPECT_EQ(Money::fromDb(log.value(0, u"KYE")), Yuan(u"812.5"));
        // The card is written here too, with the balance as stored.
        EXPECT_EQ(s.card().memberInfo(), (TMemberInfo{u"D4001"_s, Yuan(u"812.5"), 10, {}}));
    }
}

// The card is written after every row is in place and before the commit. A
// failure at any point leaves the database as it was, and a card written
// before a failed commit gets back what it held.
TEST(CardIssuance, ChipCardIsWrittenLastAndAFailureLeavesNothing)
{
    // A used card's image: number OLD1, 12.5 and 3 points.
    const std::optional<TMemberInfo> earlier = TMemberInfo{u"OLD1"_s, Yuan(u"12.5"), 3, {}};
    struct Case
    {
        const char *name;
        Mode mode;
        std::optional<TMemberInfo> cardBefore; // nothing: a factory-fresh card
        bool present = true;
        bool unwritable = false;
        bool failUpdate = false; // a write to BASE_KH fails part way
        bool failCommit = false;
        QString message; // a database failure: what the message names
        QStringList readerSaid;
        std::optional<TMemberInfo> cardAfter; // nothing: as before
    };
    // The image a successful issue writes: card E5001, the 1000 deposited and the type's 50
    // opening points.
    const TMemberInfo issued{u"E5001"_s, Yuan(u"1000"), 50, {}};
    // What a factory-fresh card reads back as once it has been restored.
    const TMemberInfo blank{QString(), Money(), 0, {}};
    const Case cases[] = {
        {"stored", Mode::New, std::nullopt, true, false, false, false, {}, {}, issued},
        {"stored on a used card", Mode::New, earlier, true, false, false, false, {}, {}, issued},
        {"stored for an existing customer",
         Mode::IssueToExisting,
         std::nullopt,
         true,
         false,
         false,
         false,
         {},
         {},
         issued},
        {"no card on the reader",
         Mode::New,
         std::nullopt,
         false,
         false,
         false,
         false,
         CardIssuance::cardReadFailedText(),
         {u"warn:此卡不是本公司发行的IC卡。"_s, u"warn:读卡错误。"_s},
         std::nullopt},
        {"card write fails",
         Mode::New,
         earlier,
         true,
         true,
         false,
         false,
         CardIssuance::cardWriteFailedText(),
         {u"warn:写卡失败"_s},
         std::nullopt},
        {"card write fails for an existing customer",
         Mode::IssueToExisting,
         std::nullopt,
         true,
         true,
         false,
         false,
         CardIssuance::cardWriteFailedText(),
         {u"warn:写卡失败"_s},
         std::nullopt},
        {"a write fails part way",
         Mode::New,
         earlier,
         true,
         false,
         true,
         false,
         u"磁盘已满"_s,
         {},
         std::nullopt},
        {"a write fails part way for an existing customer",
         Mode::IssueToExisting,
         earlier,
         true,
         false,
         true,
         false,
         u"磁盘已满"_s,
         {},
         std::nullopt},
        // The commit fails after the card was written: it is put back.
        {"commit fails on a used card",
         Mode::New,
         earlier,
         true,
         false,
         false,
         true,
         {},
         {},
         earlier},
        {"commit fails on a fresh card",
         Mode::New,
         std::nullopt,
         true,
         false,
         false,
         true,
         {},
         {},
         blank},
        {"commit fails for an existing customer",
         Mode::IssueToExisting,
         earlier,
         true,
         false,
         false,
         true,
         {},
         {},
         earlier},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        IssueShop s;
        // Commission method "1" with 20 and seller Y1 put the commission path in every case; the
        // single F1 item with 0 uses gives one BASE_KH_JC row when the issue is stored.
        const QString type = s.addType({u"金卡"_s,
                                        CardTypeService::StoredValue,
                                        1000,
                                        50,
                                        0.8,
                                        u"1"_s,
                                        20,
                                        12,
                                        {{u"F1"_s, 0, 30}}});
        // Customer 55 exists in every case: New mode must leave it untouched, IssueToExisting
        // issues to it.
        const qint64 customer = s.addCustomer(u"55"_s, u"0"_s);
        s.putCard(c.cardBefore, c.present);
        const SimulatedCardFile before = s.card();

        MemberEditorInput in =
            s.input(type, u"E5001"_s, Yuan(u"1000"), Yuan(u"1000"), {u"Y1"_s, {}, {}, {}});
        if (c.mode == Mode::IssueToExisting) {
            in.member.id = customer;
            in.member.BM = u"55"_s;
        }
        UnwritableMifare broken(s.cardFile);
        CardReader brokenReader(broken, s.sle, {ContactlessMifareReader, kKey});
        // The broken reader shares the card file and the SLE simulator and is used only in the
        // unwritable cases.
        CardReader &reader = c.unwritable ? brokenReader : s.reader;
        // Fails the first write after the row holds the card ("1").
        std::unique_ptr<test::FailingUpdates> failUpdate;
        if (c.failUpdate)
            failUpdate = std::make_unique<test::FailingUpdates>(s.db, u"BASE_KH"_s, u"磁盘已满"_s,
                                                                u"OLD.KST = '1'"_s);
        std::unique_ptr<test::FailingCommit> failCommit;
        if (c.failCommit)
            failCommit =
                std::make_unique<test::FailingCommit>(s.db, u"KHCARD_LOG"_s, u"磁盘已满"_s);

        const Result<MemberEditorOutcome> out = s.confirm(c.mode, in, &reader);
        // The hooks are removed before the checks, so the test's own reads and the next case run
        // without them.
        failUpdate.reset();
        failCommit.reset();

        // A case stores only when it expects no message and the commit does not fail; the commit
        // cases leave message empty and are checked by their prefix below.
        const bool stored = c.message.isEmpty() && !c.failCommit;
        EXPECT_EQ(out.ok(), stored) << out.message.toStdString();
        // A database's own failure comes with the engine's wording around it.
        if (c.failUpdate) {
            EXPECT_TRUE(out.message.startsWith(u"保存失败："_s) && out.message.contains(c.message))
                << out.message.toStdString();
        } else if (!c.message.isEmpty()) {
            EXPECT_EQ(out.message, c.message);
        }
        if (c.failCommit) {
            EXPECT_TRUE(out.message.startsWith(u"保存失败："_s)) << out.message.toStdString();
        }
        EXPECT_EQ(s.ui.shown, c.readerSaid);

        EXPECT_EQ(s.count(u"KHCARD_LOG"_s), stored ? 1 : 0);
        // New adds a second row beside 55; IssueToExisting updates 55 in place, so the count stays
        // 1.
        EXPECT_EQ(s.count(u"BASE_KH"_s), stored && c.mode == Mode::New ? 2 : 1);
        // One BASE_KH_JC row for the type's single item, only when stored.
        EXPECT_EQ(s.count(u"BASE_KH_JC"_s), stored ? 1 : 0);
        const Record customerRow = s.db.row(u"SELECT * FROM BASE_KH WHERE ID = ?"_s, {customer});
        if (!stored || c.mode == Mode::New) {
            EXPECT_EQ(customerRow.value(u"KST"_s).toString(), u"0"_s);
            EXPECT_TRUE(customerRow.value(u"CARDNO"_s).toString().isEmpty());
            EXPECT_EQ(Money::fromDb(customerRow.value(u"KYE"_s)), Money());
        }
        // The connection is not left inside a transaction.
        EXPECT_EQ(s.db.transactionDepth(), 0);

        // Without an expected image, blocks 4 to 6 must match the card as put down byte for byte;
        // otherwise the decoded image is compared, which is blank after a fresh card is restored.
        if (c.cardAfter) {
            EXPECT_EQ(s.card().memberInfo(), c.cardAfter);
        } else {
            for (int block = 4; block <= 6; ++block)
                EXPECT_EQ(s.card().block(block), before.block(block)) << "block " << block;
        }
    }
}

// Another desk keeps the database busy at the commit, after the card was
// written: the issue is not run again (a second run would take the new image
// for the one to put back, and write the card once more); the card gets its
// earlier image back and the desk is told the database is busy.
TEST(CardIssuance, ACommitFoundBusyAfterTheCardWasWrittenIsNotRunAgain)
{
    IssueShop s;
    if (!s.db.isPostgres())
        GTEST_SKIP() << "SQLite holds its write lock from BEGIN on: its COMMIT is never busy";
    const QString type = s.addType({u"金卡"_s});
    const TMemberInfo earlier{u"OLD1"_s, Yuan(u"12.5"), 3, {}};
    s.putCard(earlier);
    const int customers = s.count(u"BASE_KH"_s);
    // 40001 is PostgreSQL's serialization-failure SQLSTATE; the failing commit is expected to come
    // back as Database::busyMessage().
    const test::FailingCommit busy(s.db, u"KHCARD_LOG"_s, u"could not serialize access"_s,
                                   u"INSERT"_s, u"40001"_s);

    const Result<MemberEditorOutcome> out =
        s.confirm(Mode::New, s.input(type, u"E5001"_s, Yuan(u"100"), Yuan(u"100")), &s.reader);

    EXPECT_FALSE(out.ok());
    EXPECT_EQ(out.message, Database::busyMessage());
    // The card holds its earlier image again, and no customer or log row was added.
    EXPECT_EQ(s.card().memberInfo(), earlier);
    EXPECT_EQ(s.count(u"BASE_KH"_s), customers);
    EXPECT_EQ(s.count(u"KHCARD_LOG"_s), 0);
    EXPECT_EQ(s.db.transactionDepth(), 0);
}

TEST(CardIssuance, OpeningReceiptShowsTheMemberAsStored)
{
    IssueShop s;
    // Shop name, address, phone and the AD1 setting are what the receipt takes its header and
    // footer from.
    s.db.change(
        u"UPDATE BASE_SHOP SET name = '美丽发廊', daddr = '幸福路8号', dtel = '0571-1234'"_s);
    SetSetting(s.db, u"AD1"_s, u"欢迎光临"_s);
    const QString type = s.addType(
        {u"十次卡"_s, CardTypeService::Counted, 600, 20, 1, {}, 0, 6, {{u"F1"_s, 10, 30}}});
    const Result<MemberEditorOutcome> out =
        s.confirm(Mode::New, s.input(type, u"F6001"_s, Yuan(u"600"), Yuan(u"600")));
    ASSERT_TRUE(out.ok()) << out.message.toStdString();
    // The receipt is built from the outcome's card summary and uses the HYKK template with a
    // customer page.
    const Result<ReceiptJob> job = CardIssuance(s.db, s.shop.clock()).openingReceipt(*out->card);
    ASSERT_TRUE(job.ok()) << job.message.toStdString();
    EXPECT_EQ(job->templateName, u"HYKK"_s);
    EXPECT_TRUE(job->pages.customer);
    // For this counted type KYE prints 0.00 though 600 was deposited, KJF is the 20 opening points
    // and KYC the 10 uses of F1.
    const QList<std::pair<QString, QString>> expected = {
        {u"D_NAME"_s, u"美丽发廊"_s},
        {u"D_TITLE"_s, u"会员卡开卡单"_s},
        {u"D_DATE"_s, u"2026-12-11 09:30:05"_s},
        {u"CARDNO"_s, u"F6001"_s},
        {u"D_KNAME"_s, u"林晓"_s},
        {u"D_KTYPE"_s, u"十次卡"_s},
        {u"D_KYE"_s, u"0.00"_s},
        {u"D_KJF"_s, u"20"_s},
        {u"D_KYC"_s, u"10"_s},
        {u"D_CM"_s, u"0.00"_s},
        {u"D_ADDR"_s, u"幸福路8号"_s},
        {u"D_TEL"_s, u"0571-1234"_s},
        {u"AD1"_s, u"欢迎光临"_s},
    };
    // Only the fields listed are checked; any other fields in data are not looked at.
    for (const auto &[name, value] : expected)
        EXPECT_EQ(job->data.value(name), value) << name.toStdString();
}
