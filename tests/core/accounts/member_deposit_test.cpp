// Deposits: what one "保存" stores for each kind of card, the points and
// commissions it earns, the refusals, the chip card written last, cards of
// other shops, the counted items added and deleted, and two desks at once.
#include "core/accounts/card_issuance.h"
#include "core/accounts/ledger_check.h"
#include "core/accounts/member_deposit.h"
#include "core/accounts/member_service.h"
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

// Key given both to the blank simulated cards the fixture makes and to the reader's configuration,
// so the reader can open every card these tests put on it.
const QString kKey = u"FFFFFFFFFFFF"_s;
// Operator name passed to each save; the tests expect it back in the OPT_MAN column of the deposit
// log.
const QString kOperator = u"前台小王"_s;

using test::Yuan;

using test::UnwritableMifare;

// Fixture for one deposit test: a temporary shop database seeded with services, staff and card
// types, a scripted interaction that records what was shown, and one simulated card file read by
// both simulated readers. Every case builds its own DepositShop, so rows, card images and shown
// messages never carry over from one case to the next.
struct DepositShop
{
    test::TempShop shop;
    // Bound after `shop` because members are initialised in declaration order; moving this above
    // `shop` would bind to a database that does not exist yet.
    Database &db = shop.db();
    test::ScriptedInteraction ui;
    // The card file path is computed before the two readers that take it, and `reader` is declared
    // last because it wraps both; this declaration order has to be kept.
    QString cardFile = SimulatedCardFile::pathIn(shop.folder().root());
    SimulatedMifareReader mifare{cardFile};
    SimulatedSle4442Reader sle{cardFile};
    // The configuration names the contactless Mifare reader and kKey, so `putCard`, which writes a
    // MifareOne image, produces cards this reader reads.
    CardReader reader{mifare, sle, {ContactlessMifareReader, kKey}};

    DepositShop()
    {
        // Prices of 30, 80 and 50 go in FJG. F3 is the only service the H3 template below does not
        // give a member, which is why the counted-item test can add it.
        db.exec(u"INSERT INTO BASE_FW (BM, NAME, FJG) VALUES ('F1', '洗发', 30), "
                "('F2', '护理', 80), ('F3', '头部按摩', 50)"_s);
        // KQK holds a staff card number. The commission test types K003 into a seller box and
        // expects Y3 in the log, so a box may hold either code.
        db.exec(u"INSERT INTO BASE_YG (BM, NAME, KQK) VALUES ('Y1', '张三', 'K001'), "
                "('Y2', '李四', 'K002'), ('Y3', '王五', 'K003')"_s);
        // Gold: a point per 10 yuan, 10 % of what was received shared by the
        // sellers. Silver: no deposit points, a fixed 20 shared. Counted:
        // two items. Points card: a point per 2.50.
        db.exec(u"INSERT INTO BASE_CARD (BM, NAME, LB, VM, MZ, ZSJF, FWZK, CPZK, FWJF, CPJF, "
                "CKJF, KKTCFS, KKTC, CKTCFS, CKTC, KCST) VALUES "
                "('H1', '金卡', '1001', 12, 0, 0, 0.8, 0.9, 2, 1, 10, '', 0, '2', 10, 1), "
                "('H2', '银卡', '1001', 0, 0, 0, 0.9, 1, 0, 0, 999999, '', 0, '1', 20, 1), "
                "('H3', '十次卡', '1002', 6, 0, 0, 1, 1, 0, 0, 999999, '', 0, '', 0, 1), "
                "('H4', '积分卡', '1001', 0, 0, 0, 1, 1, 0, 0, 2.5, '', 0, '', 0, 1)"_s);
        // Template of the H3 card type: F1 with 3 uses at 30 and F2 with 2 uses at 80. Every H3
        // member issued here therefore starts with 5 uses in total, which several tests count on
        // (for example, 3 + 5 on F1 plus 2 on F2 gives the 10 expected later).
        db.exec(u"INSERT INTO BASE_CARD_JC (BM, JCXM, YC, JG) VALUES ('H3', 'F1', 3, 30), "
                "('H3', 'F2', 2, 80)"_s);
    }

    // A card issued the way the member editor issues it, so that the ledger
    // check has the whole history. Returns the member code.
    QString issue(const QString &type, const QString &cardNo, Money opening = {})
    {
        // Filled the same way the editor fills it for a new member with a card, so issuance writes
        // its own history before any deposit is tested.
        MemberEditorInput in;
        // The code is proposed by MemberService just as the editor would do it, and it is returned
        // at the end so that tests can match log rows and items to it.
        in.member.BM = MemberService(db, shop.clock()).proposeCode();
        in.member.NAME = u"林晓"_s;
        in.member.TEL = u"13800138000"_s;
        in.member.CARDNO = cardNo;
        in.member.HYCARD = type;
        in.issueCard = true;
        // The opening amount is both credited and received, so an opening balance always matches
        // the cash taken at issue.
        in.deposit = opening;
        in.received = opening;
        const Result<MemberEditorOutcome> out =
            CardIssuance(db, shop.clock())
                .confirm(MemberService::EditorMode::New, in, ui, kOperator);
        // EXPECT rather than ASSERT because gtest's ASSERT macros can only be used in functions
        // returning void, and this one returns the code.
        EXPECT_TRUE(out.ok()) << out.message.toStdString();
        // Anything the issuance showed is cleared, so a test's later checks on `ui.shown` see only
        // what the deposit showed.
        ui.shown.clear();
        return in.member.BM;
    }

    DepositInput input(const QString &cardNo, Money deposit, Money received)
    {
        DepositInput in;
        in.cardNo = cardNo;
        // The member code is looked up by card number, as the window has it after a search.
        // Refusal cases overwrite it afterwards to test a stale or mismatched code.
        in.memberCode =
            db.scalar(u"SELECT BM FROM BASE_KH WHERE CARDNO = ?"_s, {cardNo}).toString();
        in.deposit = deposit;
        in.received = received;
        return in;
    }

    // "加次" on the member's item `service`, as the window lists it.
    void addUses(DepositInput &in, const QString &service, qint64 uses,
                 std::optional<Money> price = std::nullopt)
    {
        CountedItemChange c;
        // The row id is taken from the member's own counted item for that service; the test must
        // give the member that item, from the H3 template or a direct insert, before calling this.
        c.id = db.scalar(u"SELECT ID FROM BASE_KH_JC WHERE BM = ? AND JCXM = ?"_s,
                         {in.memberCode, service})
                   .toLongLong();
        c.item = service;
        c.addUses = uses;
        // With no price given the change carries std::nullopt; the price test passes one to see it
        // stored in JG.
        c.price = price;
        in.items.push_back(c);
    }

    // A new MemberDeposit is made on every call, so no state lingers between saves. `chip` is
    // passed straight through, and most tests leave it null.
    Result<DepositDone> save(const DepositInput &in, ChipCardReader *chip = nullptr)
    {
        return MemberDeposit(db, shop.clock(), chip).save(in, ui, kOperator);
    }

    Record member(const QString &cardNo)
    {
        return db.row(u"SELECT * FROM BASE_KH WHERE CARDNO = ?"_s, {cardNo});
    }
    // Only rows with KST 4 are returned, so row counts see deposits alone and not other kinds of
    // log rows in the same table.
    Table deposits() { return db.table(u"SELECT * FROM KHCARD_LOG WHERE KST = 4 ORDER BY ID"_s); }
    int itemUses(const QString &code, const QString &service)
    {
        return db.scalar(u"SELECT YC FROM BASE_KH_JC WHERE BM = ? AND JCXM = ?"_s, {code, service})
            .toInt();
    }
    // Everything a deposit may touch, as text, to see that nothing changed.
    QStringList snapshot()
    {
        QStringList out;
        for (const QString &sql :
             {u"SELECT BM, CARDNO, KST, KYE, KJF, KYC, XFSUM FROM BASE_KH ORDER BY ID"_s,
              u"SELECT ID, BM, JCXM, YC, JG, JC FROM BASE_KH_JC ORDER BY ID"_s,
              u"SELECT ID, KST, CARDNO, KYE, KJF, KCK FROM KHCARD_LOG ORDER BY ID"_s}) {
            for (const Record &r : db.table(sql)) {
                QStringList cells;
                for (int i = 0; i < r.count(); ++i)
                    cells << r.value(i).toString();
                // Cells are joined with '|' so that a change in any single column changes the line
                // for that row.
                out << cells.join(u'|');
            }
        }
        return out;
    }

    // Writes a fresh blank MifareOne card to the shared file, then the member image if one is
    // given; std::nullopt leaves the card blank. With `present` false, the file records that no
    // card is on the reader.
    void putCard(const std::optional<TMemberInfo> &image, bool present = true)
    {
        SimulatedCardFile card;
        ASSERT_TRUE(SimulatedCardFile::makeBlank(CardKind::MifareOne, kKey, &card));
        if (image) {
            ASSERT_TRUE(card.writeMemberInfo(*image).ok());
        }
        card.setPresent(present);
        ASSERT_TRUE(card.save(cardFile));
    }
    // Reads the card file as it is now, so a test can compare blocks or the member image before
    // and after a save.
    SimulatedCardFile card() const
    {
        SimulatedCardFile c;
        EXPECT_TRUE(c.load(cardFile));
        return c;
    }
};

} // namespace

TEST(MemberDeposit, PointsComeFromTheWholeYuanReceived)
{
    struct Case
    {
        const char16_t *received;
        const char16_t *yuanPerPoint;
        qint64 points;
    };
    // A zero or negative rate, or nothing received, gives 0 points. So does a rate of 999999, even
    // when 5000000 is received, which plain division would make 5.
    const Case cases[] = {
        {u"500", u"10", 50},        {u"99.9", u"10", 9},   {u"99.99", u"100", 0},
        {u"900", u"10", 90},        {u"12.99", u"2.5", 4}, {u"500", u"999999", 0},
        {u"5000000", u"999999", 0}, {u"500", u"0", 0},     {u"500", u"-10", 0},
        {u"0", u"10", 0},           {u"1", u"0.5", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.received).toStdString() + " at " +
                     QString::fromUtf16(c.yuanPerPoint).toStdString());
        EXPECT_EQ(MemberDeposit::depositPoints(Yuan(c.received), Yuan(c.yuanPerPoint)), c.points);
    }
}

// Each case issues a card, applies one deposit with any added uses, and then checks that the
// member row, the counted items, the single KST 4 log row and the returned summary all agree, and
// that the ledger check still balances.
TEST(MemberDeposit, EachKindOfDepositStoresItsMovesAndOneLogRow)
{
    struct Uses
    {
        QString service;
        qint64 add;
    };
    struct Case
    {
        const char *name;
        QString type;
        Money opening;
        Money deposit;
        Money received;
        QList<Uses> uses;
        // Balance after the save comes from the amount credited, not the amount received. In
        // "received 900, credited 1000" the balance is 1000, while the points are 900 / 10 = 90.
        Money balance; // KYE after
        qint64 points; // KJF after
        // Includes the template uses. In "uses on two items and money", F1 goes from 3 + 1 = 4 and
        // F2 from 2 + 4 = 6, for a total of 10.
        qint64 totalUses;
        QList<std::pair<QString, int>> items; // YC after, by service
    };
    const Case cases[] = {
        {"500 received at 10 yuan a point",
         u"H1"_s,
         Yuan(u"100"),
         Yuan(u"500"),
         Yuan(u"500"),
         {},
         Yuan(u"600"),
         50,
         0,
         {}},
        {"no points at 999999",
         u"H2"_s,
         {},
         Yuan(u"500"),
         Yuan(u"500"),
         {},
         Yuan(u"500"),
         0,
         0,
         {}},
        {"99.90 received counts as 99",
         u"H1"_s,
         {},
         Yuan(u"99.9"),
         Yuan(u"99.9"),
         {},
         Yuan(u"99.90"),
         9,
         0,
         {}},
        {"received 900, credited 1000",
         u"H1"_s,
         {},
         Yuan(u"1000"),
         Yuan(u"900"),
         {},
         Yuan(u"1000"),
         90,
         0,
         {}},
        {"a point per 2.50",
         u"H4"_s,
         {},
         Yuan(u"12.99"),
         Yuan(u"12.99"),
         {},
         Yuan(u"12.99"),
         4,
         0,
         {}},
        {"加次 5 on 3 leaves 8",
         u"H3"_s,
         {},
         {},
         Yuan(u"150"),
         {{u"F1"_s, 5}},
         {},
         0,
         10,
         {{u"F1"_s, 8}, {u"F2"_s, 2}}},
        {"uses on two items and money",
         u"H3"_s,
         {},
         Yuan(u"100"),
         Yuan(u"400"),
         {{u"F1"_s, 1}, {u"F2"_s, 4}},
         Yuan(u"100"),
         0,
         10,
         {{u"F1"_s, 4}, {u"F2"_s, 6}}},
    };
    // Points on H1 come from this deposit's received amount alone. In the first case 500 / 10
    // gives 50, while the opening 100 only adds to the balance (100 + 500 = 600).
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DepositShop s;
        const QString code = s.issue(c.type, u"A1001"_s, c.opening);
        DepositInput in = s.input(u"A1001"_s, c.deposit, c.received);
        for (const Uses &u : c.uses)
            s.addUses(in, u.service, u.add);
        const Result<DepositDone> done = s.save(in);
        ASSERT_TRUE(done.ok()) << done.message.toStdString();
        // With no answers scripted, the confirmation question is the only thing shown and the save
        // still goes through; the text of the question is built from the received and credited
        // amounts.
        EXPECT_EQ(s.ui.shown,
                  QStringList{u"ask:"_s + MemberDeposit::confirmQuestion(c.received, c.deposit)});

        const Record m = s.member(u"A1001"_s);
        EXPECT_EQ(Money::fromDb(m.value(u"KYE"_s)), c.balance);
        EXPECT_EQ(m.value(u"KJF"_s).toLongLong(), c.points);
        EXPECT_EQ(m.value(u"KYC"_s).toLongLong(), c.totalUses);
        for (const auto &[service, uses] : c.items)
            EXPECT_EQ(s.itemUses(code, service), uses) << service.toStdString();
        // Nothing is left in JC: the uses being added never lived there.
        EXPECT_EQ(s.db.scalar(u"SELECT COUNT(*) FROM BASE_KH_JC WHERE JC <> 0"_s).toInt(), 0);

        const Table log = s.deposits();
        ASSERT_EQ(log.rowCount(), 1);
        EXPECT_EQ(log.value(0, u"CARDNO").toString(), u"A1001"_s);
        EXPECT_EQ(log.value(0, u"BM").toString(), code);
        EXPECT_EQ(log.value(0, u"HYCARD").toString(), c.type);
        EXPECT_EQ(log.value(0, u"KHNAME").toString(), u"林晓"_s);
        EXPECT_EQ(Money::fromDb(log.value(0, u"KCK")), c.deposit);
        EXPECT_EQ(Money::fromDb(log.value(0, u"SCK")), c.received);
        EXPECT_EQ(Money::fromDb(log.value(0, u"KYE")), c.balance);
        EXPECT_EQ(log.value(0, u"KJF").toLongLong(), c.points);
        EXPECT_EQ(log.value(0, u"KYC").toLongLong(), c.totalUses);
        EXPECT_EQ(log.value(0, u"OPT_MAN").toString(), kOperator);
        // The timestamp comes from the shop's clock rather than the system time, which is why a
        // fixed value can be expected.
        EXPECT_EQ(log.value(0, u"MDATE").toString(), u"2026-12-11 09:30:05"_s);

        // What the SMS and the receipt are given.
        EXPECT_EQ(done->cardNo, u"A1001"_s);
        EXPECT_EQ(done->phone, u"13800138000"_s);
        EXPECT_EQ(done->credited, c.deposit);
        EXPECT_EQ(done->received, c.received);
        EXPECT_EQ(done->balance, c.balance);
        EXPECT_EQ(done->points, c.points);
        EXPECT_EQ(done->uses, c.totalUses);

        // Works because `issue` went through CardIssuance, so the log holds the full history the
        // check sums against the member's balance.
        const std::optional<LedgerCheck> check = CheckMemberLedger(s.db, u"A1001"_s);
        ASSERT_TRUE(check);
        EXPECT_TRUE(check->agrees()) << check->balance.toString().toStdString();
    }
}

// The commission rule comes from the deposit columns of the card type (CKTCFS, CKTC). H1 uses
// method '2' at 10, so 10 % of 500 = 50, shared as 25 each by two sellers. H2 uses method '1' with
// a fixed 20, so 20 / 3 is 6.67 for each of three sellers. H3 has no method and pays nothing.
TEST(MemberDeposit, SellersEarnTheDepositRuleOfTheirCardType)
{
    const QString none;
    const Money z;
    struct Case
    {
        const char *name;
        QString type;
        Money received;
        // Four seller boxes, in the order of the SALE_MAN columns; an empty box is logged empty
        // and earns 0.
        SellerCommissions::Sellers boxes;
        QStringList logged;
        QList<Money> commissions;
    };
    // In the H2 case the third box is empty while the fourth is filled, so the share is divided
    // among the filled boxes, not the first n. The K003 entry is a staff card number and is logged
    // as Y3.
    const Case cases[] = {
        {"10 % of 500 shared by two",
         u"H1"_s,
         Yuan(u"500"),
         {u"Y1"_s, u"Y2"_s, none, none},
         {u"Y1"_s, u"Y2"_s, none, none},
         {Yuan(u"25"), Yuan(u"25"), z, z}},
        // The deposit rule, not the issue rule (KKTC 0 on every type here).
        {"fixed 20 shared by three, one by staff card",
         u"H2"_s,
         Yuan(u"300"),
         {u"K003"_s, u"Y1"_s, none, u"Y2"_s},
         {u"Y3"_s, u"Y1"_s, none, u"Y2"_s},
         {Yuan(u"6.67"), Yuan(u"6.67"), z, Yuan(u"6.67")}},
        {"no rule",
         u"H3"_s,
         Yuan(u"300"),
         {u"Y1"_s, none, none, none},
         {u"Y1"_s, none, none, none},
         {z, z, z, z}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DepositShop s;
        s.issue(c.type, u"B2001"_s);
        DepositInput in = s.input(u"B2001"_s, c.received, c.received);
        in.sellers = c.boxes;
        const Result<DepositDone> done = s.save(in);
        ASSERT_TRUE(done.ok()) << done.message.toStdString();
        const Table log = s.deposits();
        ASSERT_EQ(log.rowCount(), 1);
        // Seller box i is stored in these columns, and its amount in TC1 to TC4; the returned
        // commissions must match the log, box by box.
        const QStringList columns = {u"SALE_MAN"_s, u"SALE_MAN2"_s, u"SALE_MAN3"_s, u"SALE_MAN4"_s};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(log.value(0, columns.at(i)).toString(), c.logged.at(i)) << i + 1;
            EXPECT_EQ(Money::fromDb(log.value(0, u"TC%1"_s.arg(i + 1))), c.commissions.at(i))
                << i + 1;
            EXPECT_EQ(done->commissions.at(i), c.commissions.at(i)) << i + 1;
        }
    }
}

// A price typed on a change replaces JG on the item: F1 goes to 3 + 3 = 6 uses at 27.5. A change
// with zero uses still updates the price, so F2 keeps 2 uses but moves from 80 to 88.
TEST(MemberDeposit, APriceTypedIsStoredWithTheDeposit)
{
    DepositShop s;
    const QString code = s.issue(u"H3"_s, u"C3001"_s);
    DepositInput in = s.input(u"C3001"_s, {}, Yuan(u"90"));
    s.addUses(in, u"F1"_s, 3, Yuan(u"27.5"));
    s.addUses(in, u"F2"_s, 0, Yuan(u"88"));
    ASSERT_TRUE(s.save(in).ok());
    const Table items = s.db.table(u"SELECT JCXM, YC, JG FROM BASE_KH_JC WHERE BM = ? "
                                   "ORDER BY ID"_s,
                                   {code});
    ASSERT_EQ(items.rowCount(), 2);
    EXPECT_EQ(items.value(0, u"YC").toInt(), 6);
    EXPECT_EQ(Money::fromDb(items.value(0, u"JG")), Yuan(u"27.5"));
    EXPECT_EQ(items.value(1, u"YC").toInt(), 2);
    EXPECT_EQ(Money::fromDb(items.value(1, u"JG")), Yuan(u"88"));
}

// Every refusal must leave all rows and the card unchanged. The first six refusals come before the
// question; the "No" answer and the two stale-member cases come after it, so the member is checked
// again once the question has been answered.
TEST(MemberDeposit, RefusalsComeBeforeAnythingIsStored)
{
    DepositShop s;
    s.issue(u"H3"_s, u"D4001"_s, {});
    s.issue(u"H1"_s, u"D4002"_s, Yuan(u"50"));
    // A lost card, and a card that went to another member after the search.
    s.issue(u"H1"_s, u"D4003"_s, Yuan(u"70"));
    // D4003 still exists but with KST '2', and the save must refuse it even though a row with that
    // card number exists.
    s.db.change(u"UPDATE BASE_KH SET KST = '2' WHERE CARDNO = 'D4003'"_s);

    struct Case
    {
        const char *name;
        std::function<void(DepositInput &)> change;
        QString message;
        QString field;
        // By default nothing is scripted and no question is expected; only the cases that reach
        // the question set `asked`.
        QList<bool> answers = {};
        bool asked = false;
    };
    // The `field` values name the input the window should focus: received, deposit, items, or the
    // seller column of the unknown staff code (here SALE_MAN2 for box 2).
    const Case cases[] = {
        {"no member loaded", [](DepositInput &in) { in.cardNo = u"  "_s; }, u"此会员不存在"_s, {}},
        {"negative received", [](DepositInput &in) { in.received = Yuan(u"-0.01"); },
         u"实收金额不能小于0"_s, u"received"_s},
        {"negative deposit", [](DepositInput &in) { in.deposit = Yuan(u"-5"); },
         u"存款金额不能小于0"_s, u"deposit"_s},
        {"negative uses", [&](DepositInput &in) { s.addUses(in, u"F1"_s, -1); }, u"加次不能小于0"_s,
         u"items"_s},
        {"nothing to deposit",
         [](DepositInput &in) {
             in.deposit = {};
             in.received = {};
         },
         u"存款金额、实收金额和加次不能都为0"_s, u"deposit"_s},
        {"an unknown seller",
         [](DepositInput &in) {
             in.sellers = {u"Y1"_s, u"Y9"_s, {}, {}};
         },
         u"员工2不存在"_s, u"SALE_MAN2"_s},
        {"No to the question", [](DepositInput &) {}, QString(), {}, {false}, true},
        {"a lost card",
         [](DepositInput &in) {
             in.cardNo = u"D4003"_s;
             in.memberCode.clear();
         },
         u"此会员不存在"_s,
         {},
         {},
         true},
        {"the card is another member's now",
         [&](DepositInput &in) {
             in.cardNo = u"D4002"_s;
             in.memberCode =
                 s.db.scalar(u"SELECT BM FROM BASE_KH WHERE CARDNO = 'D4001'"_s).toString();
         },
         u"此会员不存在"_s,
         {},
         {},
         true},
    };
    // A card for D4001 is on the reader and a reader is passed to save, so blocks 4 and 5 can show
    // that no refused save wrote to the card, even after the question was answered.
    s.putCard(TMemberInfo{u"D4001"_s, Money(), 0, {}});
    const SimulatedCardFile cardBefore = s.card();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList before = s.snapshot();
        // Each case starts from a valid 100/100 deposit on D4001 and changes one thing, so the
        // refusal can come only from that change.
        DepositInput in = s.input(u"D4001"_s, Yuan(u"100"), Yuan(u"100"));
        c.change(in);
        s.ui.shown.clear();
        s.ui.answers = c.answers;
        const Result<DepositDone> done = s.save(in, &s.reader);
        EXPECT_FALSE(done.ok());
        EXPECT_EQ(done.message, c.message);
        EXPECT_EQ(done.field, c.field);
        EXPECT_EQ(s.ui.shown.size(), c.asked ? 1 : 0) << s.ui.shown.join(u'|').toStdString();
        EXPECT_EQ(s.snapshot(), before);
        EXPECT_EQ(s.card().block(4), cardBefore.block(4)) << "the card was written";
        EXPECT_EQ(s.card().block(5), cardBefore.block(5)) << "the card was written";
    }
}

// find trims spaces from the number, loads the member with its card type, commission rule,
// validity and counted items, and refuses lost cards, unknown numbers and empty input with the
// same message.
TEST(MemberDeposit, FindShowsTheMemberWithItsCardOnly)
{
    DepositShop s;
    const QString code = s.issue(u"H1"_s, u"E5001"_s, Yuan(u"300"));
    s.issue(u"H2"_s, u"E5002"_s);
    s.issue(u"H1"_s, u"E5003"_s);
    s.db.change(u"UPDATE BASE_KH SET KST = '2' WHERE CARDNO = 'E5003'"_s);
    s.db.change(u"UPDATE BASE_KH SET SEX = '1002', IDCARD = '330101199001011234' "
                "WHERE CARDNO = 'E5001'"_s);
    // H1 has no template items, so this one F2 row with 4 uses is the member's only item, and it
    // gives the usesTotal of 4 below.
    s.db.exec(u"INSERT INTO BASE_KH_JC (BM, JCXM, YC, JG, JC) VALUES (?, 'F2', 4, 80, 0)"_s,
              {code});
    MemberDeposit deposit(s.db, s.shop.clock());

    const Result<DepositMember> found = deposit.find(u" E5001 "_s);
    ASSERT_TRUE(found.ok()) << found.message.toStdString();
    EXPECT_EQ(found->member.BM, code);
    EXPECT_EQ(found->member.KYE, Yuan(u"300"));
    EXPECT_EQ(found->sexName, u"女"_s);
    ASSERT_TRUE(found->cardType);
    EXPECT_EQ(found->cardType->NAME, u"金卡"_s);
    EXPECT_EQ(found->kindName, u"储值卡"_s);
    EXPECT_EQ(found->commissionMethod, u"2"_s);
    EXPECT_EQ(found->commissionValue, *Rate::parse(u"10"));
    // Twelve months from the issue, as the cashier counts them.
    EXPECT_EQ(found->validityText(), u"2027-12-11"_s);
    ASSERT_EQ(found->items.size(), 1);
    EXPECT_EQ(found->items.at(0).JCXM_C, u"护理"_s);
    EXPECT_EQ(found->usesTotal(), 4);

    const Result<DepositMember> unlimited = deposit.find(u"E5002"_s);
    ASSERT_TRUE(unlimited.ok());
    EXPECT_EQ(unlimited->validityText(), u"无期限"_s);

    for (const QString &number : {u"E5003"_s, u"E9999"_s, QString()}) {
        const Result<DepositMember> refused = deposit.find(number);
        EXPECT_EQ(refused.message, u"此会员不存在"_s) << number.toStdString();
    }
}

// The card is written after every row is in place and before the commit. A
// failure at any point leaves the database as it was; a card written before a
// failed commit gets back what it held.
TEST(MemberDeposit, ChipCardIsWrittenLastAndAFailureLeavesNothing)
{
    // `held` is what the database holds before the save: 200 opened at issue and KJF set to 10
    // below. `stored` is 200 + 500 = 700 and 10 + 500 / 10 = 60 points.
    const TMemberInfo held{u"G7001"_s, Yuan(u"200"), 10, {}};
    const TMemberInfo stored{u"G7001"_s, Yuan(u"700"), 60, {}};
    struct Case
    {
        const char *name;
        std::optional<TMemberInfo> cardBefore; // nothing: a factory-fresh card
        bool present = true;
        bool unwritable = false;
        QString failTable; // an update of this table fails part way
        bool failCommit = false;
        QString message; // empty: stored; ends "…" for a prefix
        QStringList readerSaid;
        std::optional<TMemberInfo> cardAfter; // nothing: as before
    };
    const Case cases[] = {
        {"stored", held, true, false, {}, false, {}, {}, stored},
        {"no card on the reader",
         held,
         false,
         false,
         {},
         false,
         MemberDeposit::cardReadFailedText(),
         {u"warn:此卡不是本公司发行的IC卡。"_s, u"warn:读卡错误。"_s},
         std::nullopt},
        {"another member's card",
         TMemberInfo{u"G7002"_s, Yuan(u"5"), 1, {}},
         true,
         false,
         {},
         false,
         MemberDeposit::wrongCardText(),
         {},
         std::nullopt},
        {"a blank card",
         std::nullopt,
         true,
         false,
         {},
         false,
         MemberDeposit::wrongCardText(),
         {},
         std::nullopt},
        {"the card cannot be written",
         held,
         true,
         true,
         {},
         false,
         MemberDeposit::cardWriteFailedText(),
         {u"warn:写卡失败"_s},
         std::nullopt},
        {"the balance cannot be written",
         held,
         true,
         false,
         u"BASE_KH"_s,
         false,
         u"保存失败：…"_s,
         {},
         std::nullopt},
        {"the counted item cannot be written",
         held,
         true,
         false,
         u"BASE_KH_JC"_s,
         false,
         u"保存失败：…"_s,
         {},
         std::nullopt},
        // The commit fails after the card was written: it is put back.
        {"the commit fails", held, true, false, {}, true, u"保存失败：…"_s, {}, held},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DepositShop s;
        // G7002 exists so that "another member's card" is a real member's card and not an unknown
        // one.
        const QString code = s.issue(u"H1"_s, u"G7001"_s, Yuan(u"200"));
        s.issue(u"H1"_s, u"G7002"_s, Yuan(u"5"));
        // H1 gives no template items, so F1 is inserted with 0 uses for `addUses` to find; after a
        // successful save it holds 0 + 2 = 2.
        s.db.exec(u"INSERT INTO BASE_KH_JC (BM, JCXM, YC, JG, JC) VALUES (?, 'F1', 0, 30, 0)"_s,
                  {code});
        s.db.change(u"UPDATE BASE_KH SET KJF = 10 WHERE BM = ?"_s, {code});
        s.putCard(c.cardBefore, c.present);
        const SimulatedCardFile before = s.card();
        const QStringList rowsBefore = s.snapshot();

        // The broken reader shares the card file and the SLE reader with the fixture; only the
        // Mifare side refuses writes.
        UnwritableMifare broken(s.cardFile);
        CardReader brokenReader(broken, s.sle, {ContactlessMifareReader, kKey});
        // Each failure hook is created only for the cases that need it, and is reset before the
        // checks so that snapshot() and the card reads below run against a working database.
        std::unique_ptr<test::FailingUpdates> failUpdate;
        if (!c.failTable.isEmpty())
            failUpdate = std::make_unique<test::FailingUpdates>(s.db, c.failTable, u"磁盘已满"_s);
        std::unique_ptr<test::FailingCommit> failCommit;
        if (c.failCommit)
            failCommit =
                std::make_unique<test::FailingCommit>(s.db, u"KHCARD_LOG"_s, u"磁盘已满"_s);

        DepositInput in = s.input(u"G7001"_s, Yuan(u"500"), Yuan(u"500"));
        s.addUses(in, u"F1"_s, 2);
        // Each case first answers the confirmation question; the card and database failures happen
        // after it, which is why the first shown message is dropped below.
        const Result<DepositDone> done = s.save(in, c.unwritable ? &brokenReader : &s.reader);
        failUpdate.reset();
        failCommit.reset();

        EXPECT_EQ(done.ok(), c.message.isEmpty()) << done.message.toStdString();
        // A message ending in '…' is a prefix: chopped(1) drops the ellipsis, and the database
        // error that follows it is not compared.
        if (c.message.endsWith(u'…'))
            EXPECT_TRUE(done.message.startsWith(c.message.chopped(1)))
                << done.message.toStdString();
        else
            EXPECT_EQ(done.message, c.message);
        QStringList said = s.ui.shown;
        said.removeFirst(); // the question
        EXPECT_EQ(said, c.readerSaid);
        // Whatever happened, no transaction may be left open.
        EXPECT_EQ(s.db.transactionDepth(), 0);

        if (c.message.isEmpty()) {
            EXPECT_EQ(Money::fromDb(s.member(u"G7001"_s).value(u"KYE"_s)), Yuan(u"700"));
            EXPECT_EQ(s.itemUses(code, u"F1"_s), 2);
            EXPECT_EQ(s.deposits().rowCount(), 1);
        } else {
            // Every failed case, including a commit that fails after the card was written, must
            // leave every snapshot row as it was.
            EXPECT_EQ(s.snapshot(), rowsBefore);
        }
        if (c.cardAfter) {
            EXPECT_EQ(s.card().memberInfo(), c.cardAfter);
        } else {
            // Blocks 4 to 6 are compared one by one, so a case that should not touch the card
            // fails here if any of them changed.
            for (int block = 4; block <= 6; ++block)
                EXPECT_EQ(s.card().block(block), before.block(block)) << "block " << block;
        }
    }
}

// A card whose number is not in BASE_KH is topped up on the card and logged, without any member
// row. The balance goes from 120.5 + 200 to 320.5, and the points stay at 30.
TEST(MemberDeposit, OtherShopCardIsToppedUpOnTheCardAlone)
{
    const TMemberInfo foreign{u"Y9001"_s, Yuan(u"120.5"), 30, {}};
    const TMemberInfo toppedUp{u"Y9001"_s, Yuan(u"320.5"), 30, {}};
    struct Case
    {
        const char *name;
        std::optional<TMemberInfo> cardBefore;
        bool withReader = true;
        bool unwritable = false;
        bool failCommit = false;
        bool becameMember = false;
        Money deposit = Money::fromYuan(200);
        QString message; // empty: stored; ends "…" for a prefix
        std::optional<TMemberInfo> cardAfter;
    };
    // "the card is one of ours now" issues Y9001 first, so the number is found in BASE_KH and the
    // top-up is refused with a request to read the card again.
    const Case cases[] = {
        {"stored", foreign, true, false, false, false, Money::fromYuan(200), {}, toppedUp},
        {"another card on the reader", TMemberInfo{u"Y9002"_s, Yuan(u"1"), 0, {}}, true, false,
         false, false, Money::fromYuan(200), MemberDeposit::wrongCardText(), std::nullopt},
        {"no reader", foreign, false, false, false, false, Money::fromYuan(200),
         u"异店卡只能在设置了IC卡读写器时充值"_s, std::nullopt},
        {"the card cannot be written", foreign, true, true, false, false, Money::fromYuan(200),
         MemberDeposit::cardWriteFailedText(), std::nullopt},
        {"the commit fails", foreign, true, false, true, false, Money::fromYuan(200),
         u"保存失败：…"_s, foreign},
        {"the card is one of ours now", foreign, true, false, false, true, Money::fromYuan(200),
         u"此卡已是本店会员卡，请重新读卡"_s, std::nullopt},
        {"nothing to deposit", foreign, true, false, false, false, Money(),
         u"存款金额和实收金额不能都为0"_s, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DepositShop s;
        if (c.becameMember)
            s.issue(u"H1"_s, u"Y9001"_s);
        s.putCard(c.cardBefore);
        const SimulatedCardFile before = s.card();
        const QStringList rowsBefore = s.snapshot();
        UnwritableMifare broken(s.cardFile);
        CardReader brokenReader(broken, s.sle, {ContactlessMifareReader, kKey});
        std::unique_ptr<test::FailingCommit> failCommit;
        if (c.failCommit)
            failCommit =
                std::make_unique<test::FailingCommit>(s.db, u"KHCARD_LOG"_s, u"磁盘已满"_s);

        // With no reader, saveOtherShop has no card to top up and must refuse; otherwise it uses
        // the working reader or the broken one.
        MemberDeposit deposit(s.db, s.shop.clock(),
                              !c.withReader  ? nullptr
                              : c.unwritable ? &brokenReader
                                             : &s.reader);
        // Received is 180 against 200 credited, so the log can show KCK and SCK apart. The
        // zero-deposit case also gets 0 received, to reach the "both are 0" refusal.
        const Money received = c.deposit.isZero() ? Money() : Yuan(u"180");
        const Result<OtherShopDepositDone> done =
            deposit.saveOtherShop({u"Y9001"_s, received, c.deposit}, s.ui, kOperator);
        failCommit.reset();

        EXPECT_EQ(done.ok(), c.message.isEmpty()) << done.message.toStdString();
        if (c.message.endsWith(u'…'))
            EXPECT_TRUE(done.message.startsWith(c.message.chopped(1)))
                << done.message.toStdString();
        else
            EXPECT_EQ(done.message, c.message);
        if (c.message.isEmpty()) {
            EXPECT_EQ(done->balance, Yuan(u"320.5"));
            EXPECT_EQ(done->points, 30);
            const Table log = s.deposits();
            ASSERT_EQ(log.rowCount(), 1);
            EXPECT_EQ(log.value(0, u"CARDNO").toString(), u"Y9001"_s);
            // The log row carries no member code or card type and a fixed name in place of the
            // member's, and KYC is 0 because the card holds no counted uses.
            EXPECT_EQ(log.value(0, u"KHNAME").toString(), u"异店卡"_s);
            EXPECT_TRUE(log.value(0, u"BM").toString().isEmpty());
            EXPECT_TRUE(log.value(0, u"HYCARD").toString().isEmpty());
            EXPECT_EQ(Money::fromDb(log.value(0, u"KCK")), Yuan(u"200"));
            EXPECT_EQ(Money::fromDb(log.value(0, u"SCK")), Yuan(u"180"));
            EXPECT_EQ(Money::fromDb(log.value(0, u"KYE")), Yuan(u"320.5"));
            EXPECT_EQ(log.value(0, u"KJF").toLongLong(), 30);
            EXPECT_EQ(log.value(0, u"KYC").toLongLong(), 0);
            EXPECT_EQ(log.value(0, u"OPT_MAN").toString(), kOperator);
            // No member row was touched.
            EXPECT_EQ(s.db.scalar(u"SELECT COUNT(*) FROM BASE_KH"_s).toInt(), 0);
        } else {
            EXPECT_EQ(s.snapshot(), rowsBefore);
        }
        if (c.cardAfter) {
            EXPECT_EQ(s.card().memberInfo(), c.cardAfter);
        } else {
            for (int block = 4; block <= 6; ++block)
                EXPECT_EQ(s.card().block(block), before.block(block)) << "block " << block;
        }
        s.ui.shown.clear();
    }
}

// Two desks have the same member on screen; each deposit lands on the
// balance as the other left it, never on what the window showed.
TEST(MemberDeposit, TwoDesksOnOneMemberEndAtTheSum)
{
    // Issued as H3 so that the member has the template items (F1 at 3), then switched to H1 so
    // that a point is earned per 10 yuan.
    DepositShop s;
    const QString code = s.issue(u"H3"_s, u"K8001"_s, {});
    s.db.change(u"UPDATE BASE_KH SET HYCARD = 'H1' WHERE BM = ?"_s, {code});
    Database other;
    QString error;
    // A second connection to the same database file plays the other desk; both desks show a
    // balance of 0 before either saves.
    ASSERT_TRUE(other.open(s.db.location(), &error)) << error.toStdString();
    MemberDeposit deskA(s.db, s.shop.clock());
    MemberDeposit deskB(other, s.shop.clock());

    const Result<DepositMember> shownA = deskA.find(u"K8001"_s);
    const Result<DepositMember> shownB = deskB.find(u"K8001"_s);
    ASSERT_TRUE(shownA.ok() && shownB.ok());
    EXPECT_EQ(shownA->member.KYE, Money());

    DepositInput atB = s.input(u"K8001"_s, Yuan(u"50.05"), Yuan(u"50"));
    s.addUses(atB, u"F1"_s, 2);
    // Desk B saves first: 50.05 credited and 50 received, with 2 uses on F1.
    ASSERT_TRUE(deskB.save(atB, s.ui, u"二号台"_s).ok());
    DepositInput atA = s.input(u"K8001"_s, Yuan(u"30.10"), Yuan(u"30"));
    s.addUses(atA, u"F1"_s, 5);
    ASSERT_TRUE(deskA.save(atA, s.ui, kOperator).ok());

    const Record m = s.member(u"K8001"_s);
    // The balance is 50.05 + 30.10 = 80.15. Points are 50 / 10 + 30 / 10 = 8. Total uses are 5
    // template + 2 + 5 = 12, and F1 is 3 + 2 + 5 = 10, none of them lost to what each window
    // showed.
    EXPECT_EQ(Money::fromDb(m.value(u"KYE"_s)), Yuan(u"80.15"));
    EXPECT_EQ(m.value(u"KJF"_s).toLongLong(), 5 + 3);
    EXPECT_EQ(m.value(u"KYC"_s).toLongLong(), 5 + 2 + 5);
    EXPECT_EQ(s.itemUses(code, u"F1"_s), 3 + 2 + 5);
    const Table log = s.deposits();
    ASSERT_EQ(log.rowCount(), 2);
    // Each log row records the balance right after its own deposit: 50.05 after desk B, then 80.15
    // after desk A.
    EXPECT_EQ(Money::fromDb(log.value(0, u"KYE")), Yuan(u"50.05"));
    EXPECT_EQ(Money::fromDb(log.value(1, u"KYE")), Yuan(u"80.15"));
    const std::optional<LedgerCheck> check = CheckMemberLedger(s.db, u"K8001"_s);
    ASSERT_TRUE(check);
    EXPECT_TRUE(check->agrees());
}

// addCountedItems skips services the member already has and duplicates in the list, adding each
// new one with 0 uses, a price of 0 and JC 0. removeCountedItem refuses an item that still has
// uses, asks before deleting an empty one, and touches no other member's row.
TEST(MemberDeposit, CountedItemsAreAddedEmptyAndDeletedOnlyWhenUsedUp)
{
    DepositShop s;
    const QString code = s.issue(u"H3"_s, u"L9001"_s);
    s.issue(u"H1"_s, u"L9002"_s);
    s.db.change(u"UPDATE BASE_KH SET KST = '2' WHERE CARDNO = 'L9002'"_s);
    const QString lost = s.db.scalar(u"SELECT BM FROM BASE_KH WHERE CARDNO = 'L9002'"_s).toString();
    MemberDeposit deposit(s.db, s.shop.clock());

    // F1 is the member's already; F3 is chosen twice.
    const Result<int> added = deposit.addCountedItems(code, {u"F1"_s, u"F3"_s, u"F3"_s});
    ASSERT_TRUE(added.ok()) << added.message.toStdString();
    EXPECT_EQ(*added, 1);
    const Record f3 =
        s.db.row(u"SELECT ID, YC, JG, JC FROM BASE_KH_JC WHERE BM = ? AND JCXM = 'F3'"_s, {code});
    EXPECT_EQ(f3.value(u"YC"_s).toInt(), 0);
    EXPECT_EQ(Money::fromDb(f3.value(u"JG"_s)), Money());
    EXPECT_EQ(f3.value(u"JC"_s).toInt(), 0);
    EXPECT_EQ(s.itemUses(code, u"F1"_s), 3);
    // The total stays at the template's 5, because a new item starts with no uses.
    EXPECT_EQ(s.member(u"L9001"_s).value(u"KYC"_s).toInt(), 5);
    // For a lost member the call is refused and no row is written.
    EXPECT_EQ(deposit.addCountedItems(lost, {u"F1"_s}).message, u"此会员不存在"_s);
    EXPECT_EQ(s.db.scalar(u"SELECT COUNT(*) FROM BASE_KH_JC WHERE BM = ?"_s, {lost}).toInt(), 0);

    // An item holding uses stays: they are the member's, and the question
    // is not even asked.
    const qint64 f1 =
        s.db.scalar(u"SELECT ID FROM BASE_KH_JC WHERE BM = ? AND JCXM = 'F1'"_s, {code})
            .toLongLong();
    // The refusal comes before any question, so nothing is shown.
    const Result<bool> refused = deposit.removeCountedItem(code, f1, s.ui);
    EXPECT_EQ(refused.message, u"该计次项目还有可用次数，不能删除"_s);
    EXPECT_TRUE(s.ui.shown.isEmpty());
    EXPECT_EQ(s.itemUses(code, u"F1"_s), 3);

    // An empty one goes on Yes, stays on No.
    const qint64 id = f3.value(u"ID"_s).toLongLong();
    s.ui.answers = {false};
    // The single scripted answer, No, is used up here: the call succeeds with false and the row
    // stays.
    const Result<bool> kept = deposit.removeCountedItem(code, id, s.ui);
    ASSERT_TRUE(kept.ok());
    EXPECT_FALSE(*kept);
    EXPECT_EQ(s.ui.shown, QStringList{u"ask:是否删除这条记录"_s});
    EXPECT_TRUE(s.db.scalar(u"SELECT 1 FROM BASE_KH_JC WHERE ID = ?"_s, {id}).isValid());
    // With no scripted answers left this call deletes the row and returns true; nothing is cleared
    // between the calls, so this order matters.
    const Result<bool> removed = deposit.removeCountedItem(code, id, s.ui);
    ASSERT_TRUE(removed.ok());
    EXPECT_TRUE(*removed);
    EXPECT_FALSE(s.db.scalar(u"SELECT 1 FROM BASE_KH_JC WHERE ID = ?"_s, {id}).isValid());
    // Another member's item is not this member's to delete.
    EXPECT_TRUE(deposit.removeCountedItem(lost, f1, s.ui).ok());
    EXPECT_EQ(s.itemUses(code, u"F1"_s), 3);

    // Adding and deleting items leaves the ledger balanced for the member.
    const std::optional<LedgerCheck> check = CheckMemberLedger(s.db, u"L9001"_s);
    ASSERT_TRUE(check);
    EXPECT_TRUE(check->agrees());
}

TEST(MemberDeposit, ReceiptShowsTheDepositAsStored)
{
    DepositShop s;
    s.db.change(
        u"UPDATE BASE_SHOP SET name = '美丽发廊', daddr = '幸福路8号', dtel = '0571-1234'"_s);
    // AD1 is a shop setting, and it appears unchanged in the receipt data.
    SetSetting(s.db, u"AD1"_s, u"欢迎光临"_s);
    s.issue(u"H1"_s, u"M1001"_s, Yuan(u"100"));
    // H1 opened with 100, then 300 credited with 280 received: balance 400, points 280 / 10 = 28,
    // and 0 uses because H1 has no items.
    const Result<DepositDone> done = s.save(s.input(u"M1001"_s, Yuan(u"300"), Yuan(u"280")));
    ASSERT_TRUE(done.ok()) << done.message.toStdString();
    MemberDeposit deposit(s.db, s.shop.clock());

    // The receipt is built from the returned summary. D_CM shows the 300 credited rather than the
    // 280 received, and money is printed with two decimals.
    const Result<ReceiptJob> job = deposit.receipt(*done);
    ASSERT_TRUE(job.ok()) << job.message.toStdString();
    EXPECT_EQ(job->templateName, u"HYKK"_s);
    EXPECT_TRUE(job->pages.customer);
    const QList<std::pair<QString, QString>> expected = {
        {u"D_NAME"_s, u"美丽发廊"_s},
        {u"D_TITLE"_s, u"会员卡存款单"_s},
        {u"D_DATE"_s, u"2026-12-11 09:30:05"_s},
        {u"CARDNO"_s, u"M1001"_s},
        {u"D_KNAME"_s, u"林晓"_s},
        {u"D_KTYPE"_s, u"金卡"_s},
        {u"D_KYE"_s, u"400.00"_s},
        {u"D_KJF"_s, u"28"_s},
        {u"D_KYC"_s, u"0"_s},
        {u"D_CM"_s, u"300.00"_s},
        {u"D_ADDR"_s, u"幸福路8号"_s},
        {u"D_TEL"_s, u"0571-1234"_s},
        {u"AD1"_s, u"欢迎光临"_s},
    };
    for (const auto &[name, value] : expected)
        EXPECT_EQ(job->data.value(name), value) << name.toStdString();

    // A summary from an other-shop top-up fills the same template, with fixed texts for the
    // member's name and card type, since no member row exists to supply them.
    const Result<ReceiptJob> other = deposit.receipt(
        OtherShopDepositDone{u"Y9001"_s, Yuan(u"50"), Yuan(u"50"), Yuan(u"170.5"), 30});
    ASSERT_TRUE(other.ok());
    EXPECT_EQ(other->data.value(u"D_KNAME"_s), u"会员"_s);
    EXPECT_EQ(other->data.value(u"D_KTYPE"_s), u"异店卡"_s);
    EXPECT_EQ(other->data.value(u"D_KYE"_s), u"170.50"_s);
    EXPECT_EQ(other->data.value(u"D_KJF"_s), u"30"_s);
    EXPECT_EQ(other->data.value(u"D_CM"_s), u"50.00"_s);
}
