// The card operations after issuance: which card status each use finds, what
// each confirm stores and logs, its refusals, and that a failure part way
// (a database write, the commit, the chip card) leaves everything as it was.
#include "core/accounts/card_issuance.h"
#include "core/accounts/card_operations.h"
#include "core/accounts/ledger_check.h"
#include "core/accounts/member_service.h"
#include "devices/card_reader.h"
#include "devices/simulated_card_file.h"
#include "devices/simulated_mifare_reader.h"
#include "devices/simulated_sle4442_reader.h"
#include "support/card_holders.h"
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

// The operator passed to every confirm; the tests expect it in OPT_MAN on the log row and in
// MOD_MAN on the member.
const QString kOperator = u"前台小王"_s;
// The key the blank test card is made with and the key the reader is set up with; both must match
// for the reader to open the card.
const QString kKey = u"FFFFFFFFFFFF"_s;

using test::Yuan;

using test::UnwritableMifare;

// Each case builds its own shop, so a case starts with no members, an empty card log and no card
// file left from another case.
struct OpsShop
{
    test::TempShop shop;
    Database &db = shop.db();
    test::ScriptedInteraction ui;
    // Built without a reader argument; the chip card tests build their own CardOperations with the
    // reader they need.
    CardOperations ops{shop.db(), shop.clock()};
    // Both simulated readers work on this one file, so what the reader writes is what card() loads
    // afterwards.
    QString cardFile = SimulatedCardFile::pathIn(shop.folder().root());
    SimulatedMifareReader mifare{cardFile};
    SimulatedSle4442Reader sle{cardFile};
    CardReader reader{mifare, sle, {ContactlessMifareReader, kKey}};

    // Card types go in first, because the members added later refer to them by code.
    OpsShop() { test::AddCardTypes(db); }

    // 林晓 holds card A1001: 320.50 on a 金卡, 88 points, 7 uses of 洗发,
    // password 6688. 周敏 holds B2001 with 15.
    void addTwo(const QString &status = u"1"_s)
    {
        test::AddCardHolder(db, shop.clock(),
                            {u"101"_s,
                             u"A1001"_s,
                             u"林晓"_s,
                             u"H1"_s,
                             Yuan(u"320.50"),
                             88,
                             status,
                             u"6688"_s,
                             {{u"F1"_s, 7}}});
        test::AddCardHolder(db, shop.clock(),
                            {u"102"_s, u"B2001"_s, u"周敏"_s, u"H1"_s, Yuan(u"15")});
    }

    // An empty Record when no row has the code, as after a cancellation.
    Record member(const QString &code)
    {
        return db.row(u"SELECT * FROM BASE_KH WHERE BM = ?"_s, {code});
    }
    int count(const QString &table)
    {
        // The table name is formatted into the SQL, so only the literal names the tests pass reach
        // it.
        return db.scalar(u"SELECT COUNT(*) FROM %1"_s.arg(table)).toInt();
    }
    // The rows written after the two issues.
    Table newLog() { return db.table(u"SELECT * FROM KHCARD_LOG WHERE KST <> 1 ORDER BY ID"_s); }

    // A failed search is only an expectation, not an assertion: it returns an empty holder so the
    // case can go on and report its own failures.
    CardHolder found(CardUse use, const QString &cardNo)
    {
        const Result<CardHolder> h = ops.find(use, cardNo);
        EXPECT_TRUE(h.ok()) << h.message.toStdString();
        return h.value.value_or(CardHolder{});
    }

    // Replaces whatever card file was there with a blank Mifare One card made with kKey,
    // optionally holding a member image; present false leaves it off the reader. An ASSERT here
    // returns from this helper only.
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
    // Loads the file again on every call, so it shows what the reader last wrote.
    SimulatedCardFile card() const
    {
        SimulatedCardFile c;
        EXPECT_TRUE(c.load(cardFile));
        return c;
    }
};

// Everything a card operation may touch, to compare before and after.
struct Snapshot
{
    // The values of the listed columns, in a fixed order, so two snapshots compare position by
    // position.
    QVariantList member;
    int logRows = 0;
    int items = 0;
    int members = 0;
    // The defaulted comparison compares all four fields member by member.
    bool operator==(const Snapshot &) const = default;
};

// Covers member 101's columns and the row counts of three tables only; member 102's balance and
// the slips are checked separately where a test needs them.
Snapshot snapshot(OpsShop &s)
{
    Snapshot out;
    const Record r = s.member(u"101"_s);
    for (const QString &column : {u"CARDNO"_s, u"CARDPWD"_s, u"HYCARD"_s, u"KST"_s, u"KYE"_s,
                                  u"KYC"_s, u"KJF"_s, u"KKDATE"_s, u"VM"_s, u"MOD_MAN"_s})
        out.member << r.value(column);
    out.logRows = s.count(u"KHCARD_LOG"_s);
    out.items = s.count(u"BASE_KH_JC"_s);
    out.members = s.count(u"BASE_KH"_s);
    return out;
}

} // namespace

TEST(CardOperations, EachUseOpensUnderItsNodeWithItsCaptions)
{
    struct Case
    {
        CardUse use;
        QString node, caption, confirm;
    };
    const Case cases[] = {
        {CardUse::PasswordChange, u"N2_5"_s, u"会员卡修改密码"_s, u"修改"_s},
        {CardUse::Replacement, u"N2_B"_s, u"会员卡补卡"_s, u"补卡"_s},
        {CardUse::Cancellation, u"N2_8"_s, u"会员销卡"_s, u"销卡"_s},
        {CardUse::LossReport, u"N2_6"_s, u"会员卡挂失"_s, u"挂失"_s},
        {CardUse::Activation, u"N2_7"_s, u"会员卡激活"_s, u"激活"_s},
        {CardUse::BalanceEnquiry, u"N2_2"_s, u"会员卡余额查询"_s, QString()},
        {CardUse::Renewal, u"N2_9"_s, u"会员卡续期"_s, u"续期"_s},
        {CardUse::PasswordClearing, u"N2_A"_s, u"会员卡密码清除"_s, u"清除"_s},
        {CardUse::TypeChange, u"N2_E"_s, u"会员卡更改类型"_s, u"变更"_s},
    };
    // The table below must list every use, so adding a use without a row here fails.
    ASSERT_EQ(CardOperations::uses().size(), std::size(cases));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.node.toStdString());
        const CardUseInfo &i = CardOperations::info(c.use);
        EXPECT_EQ(i.use, c.use);
        EXPECT_EQ(i.nodeKey, c.node);
        EXPECT_EQ(i.caption, c.caption);
        EXPECT_EQ(i.confirmCaption, c.confirm);
        // The node key leads back to the same use, so the mapping works both ways.
        EXPECT_EQ(CardOperations::useOfNode(c.node), c.use);
    }
    // A node no use has gives an empty result.
    EXPECT_FALSE(CardOperations::useOfNode(u"N2_40"_s));
}

// The status each use finds a card in: a lost card only for activation and
// replacement, a card in use for everything but activation.
TEST(CardOperations, SearchFindsOnlyTheStatusEachUseRequires)
{
    const QString missing = u"此会员不存在"_s;
    const QString active = u"此会员不存在或已启用无需激活"_s;
    struct Case
    {
        CardUse use;
        // C1 has the default status, C2 status 2 and C3 status 0, as added below.
        QString inUse, lost, noCard; // the refusal for each status; empty: found
    };
    const Case cases[] = {
        {CardUse::PasswordChange, {}, missing, missing},
        {CardUse::Replacement, {}, {}, {}},
        {CardUse::Cancellation, {}, missing, missing},
        {CardUse::LossReport, {}, missing, missing},
        {CardUse::Activation, active, {}, active},
        {CardUse::BalanceEnquiry, {}, missing, missing},
        {CardUse::Renewal, {}, missing, missing},
        {CardUse::PasswordClearing, {}, missing, missing},
        {CardUse::TypeChange, {}, missing, missing},
    };
    OpsShop s;
    test::AddCardHolder(s.db, s.shop.clock(), {u"1"_s, u"C1"_s, u"甲"_s});
    test::AddCardHolder(s.db, s.shop.clock(), {u"2"_s, u"C2"_s, u"乙"_s, u"H1"_s, {}, 0, u"2"_s});
    // A customer read from a sheet may carry a number without a card in use.
    test::AddCardHolder(s.db, s.shop.clock(), {u"3"_s, u"C3"_s, u"丙"_s, u"H1"_s, {}, 0, u"0"_s});
    for (const Case &c : cases) {
        SCOPED_TRACE(CardOperations::info(c.use).caption.toStdString());
        const std::pair<QString, QString> statuses[] = {
            {u"C1"_s, c.inUse}, {u"C2"_s, c.lost}, {u"C3"_s, c.noCard}};
        for (const auto &[cardNo, refusal] : statuses) {
            // The number is padded with spaces on both sides, so each search must trim it first.
            const Result<CardHolder> h = s.ops.find(c.use, u" "_s + cardNo + u" "_s);
            EXPECT_EQ(h.ok(), refusal.isEmpty()) << cardNo.toStdString();
            EXPECT_EQ(h.message, refusal) << cardNo.toStdString();
        }
        // A number nobody holds gives the same refusal as a wrong status: the activation text for
        // activation, the missing-member text for every other use.
        const Result<CardHolder> none = s.ops.find(c.use, u"NOPE"_s);
        EXPECT_EQ(none.message, c.use == CardUse::Activation ? active : missing);
        // A blank number is refused for every use; only the failure is checked here, not its text.
        EXPECT_FALSE(s.ops.find(c.use, u"  "_s).ok());
    }
}

TEST(CardOperations, SearchShowsTheMemberAndWhenTheCardExpires)
{
    OpsShop s;
    s.addTwo();
    const CardHolder h = s.found(CardUse::BalanceEnquiry, u"A1001"_s);
    EXPECT_EQ(h.member.NAME, u"林晓"_s);
    EXPECT_EQ(h.member.TEL, u"13900139000"_s);
    EXPECT_EQ(h.member.IDCARD, u"330100199001011234"_s);
    EXPECT_EQ(h.member.KYE, Yuan(u"320.50"));
    EXPECT_EQ(h.member.KJF, 88);
    EXPECT_EQ(h.member.KYC, 7);
    EXPECT_EQ(h.sexName, u"女"_s);
    EXPECT_EQ(h.statusName, u"正常"_s);
    EXPECT_EQ(h.cardTypeName, u"金卡"_s);
    EXPECT_EQ(h.kindName, u"储值卡"_s);
    EXPECT_EQ(h.validityMonths, 12);
    // The card was opened on 2026-01-02 and runs 12 months, so it expires on 2027-01-02; the text
    // shows the date only.
    EXPECT_EQ(h.expiryText(), u"2027-01-02"_s);
    EXPECT_TRUE(h.member.hasCardPassword);

    // No validity: never expires.
    s.db.change(u"UPDATE BASE_KH SET VM = '0' WHERE BM = '101'"_s);
    EXPECT_EQ(s.found(CardUse::BalanceEnquiry, u"A1001"_s).expiryText(), u"无限期"_s);
    // Month ends are kept: 31 January plus one month is the end of February.
    s.db.change(u"UPDATE BASE_KH SET VM = '1', KKDATE = '2026-01-31 12:00:00' WHERE BM = '101'"_s);
    // 2026 is not a leap year, so the end of February is the 28th.
    EXPECT_EQ(s.found(CardUse::BalanceEnquiry, u"A1001"_s).expiryText(), u"2026-02-28"_s);
}

// Each confirm: what it changes on the member and the card log row it writes.
TEST(CardOperations, EachConfirmStoresItsChangeAndItsLogCode)
{
    struct Case
    {
        const char *name;
        CardUse use;
        QString status; // at the start
        std::function<Result<void>(OpsShop &, const CardHolder &)> confirm;
        // A code of 0 stands for no row at all, since the two password uses write no log row.
        int logCode; // 0: no row
        std::function<void(OpsShop &)> check;
    };
    const Case cases[] = {
        {"password change", CardUse::PasswordChange, u"1"_s,
         [](OpsShop &s, const CardHolder &h) {
             // The arguments are the old password, the new one and its repetition.
             return s.ops.changePassword(h, u"6688"_s, u"2468"_s, u"2468"_s, kOperator);
         },
         0,
         [](OpsShop &s) {
             MemberService members(s.db, s.shop.clock());
             EXPECT_TRUE(members.verifyCardPassword(u"A1001"_s, u"2468"_s).ok());
             EXPECT_FALSE(members.verifyCardPassword(u"A1001"_s, u"6688"_s).ok());
             // The stored value is not the new password's plain text, yet verification accepts the
             // new password and refuses the old one.
             EXPECT_NE(s.member(u"101"_s).value(u"CARDPWD"_s).toString(), u"2468"_s);
         }},
        {"replacement of a card in use", CardUse::Replacement, u"1"_s,
         [](OpsShop &s, const CardHolder &h) {
             // The new number is padded; the stored number below is trimmed.
             return s.ops.replaceCard(h, u" N9001 "_s, s.ui, kOperator);
         },
         2,
         [](OpsShop &s) {
             const Record m = s.member(u"101"_s);
             EXPECT_EQ(m.value(u"CARDNO"_s).toString(), u"N9001"_s);
             EXPECT_EQ(m.value(u"KST"_s).toString(), u"1"_s);
             EXPECT_EQ(Money::fromDb(m.value(u"KYE"_s)), Yuan(u"320.50"));
             EXPECT_EQ(m.value(u"KJF"_s).toInt(), 88);
             EXPECT_EQ(m.value(u"KYC"_s).toInt(), 7);
             // The counted items stay as one row, and the new log row carries the old number in
             // DF_CARDNO and the balance carried over.
             EXPECT_EQ(s.count(u"BASE_KH_JC"_s), 1);
             const Table log = s.newLog();
             EXPECT_EQ(log.value(0, u"CARDNO").toString(), u"N9001"_s);
             EXPECT_EQ(log.value(0, u"DF_CARDNO").toString(), u"A1001"_s);
             EXPECT_EQ(Money::fromDb(log.value(0, u"KYE")), Yuan(u"320.50"));
             // The old number finds nobody, the new one the member.
             EXPECT_FALSE(s.ops.find(CardUse::BalanceEnquiry, u"A1001"_s).ok());
             EXPECT_EQ(s.found(CardUse::BalanceEnquiry, u"N9001"_s).member.BM, u"101"_s);
         }},
        // A lost card is replaced and stays lost until it is activated.
        {"replacement of a lost card", CardUse::Replacement, u"2"_s,
         [](OpsShop &s, const CardHolder &h) {
             return s.ops.replaceCard(h, u"N9001"_s, s.ui, kOperator);
         },
         2,
         [](OpsShop &s) {
             EXPECT_EQ(s.member(u"101"_s).value(u"KST"_s).toString(), u"2"_s);
             EXPECT_EQ(s.member(u"101"_s).value(u"CARDNO"_s).toString(), u"N9001"_s);
             // Still lost under the new number, so activation now finds it.
             EXPECT_TRUE(s.ops.find(CardUse::Activation, u"N9001"_s).ok());
         }},
        {"cancellation", CardUse::Cancellation, u"1"_s,
         [](OpsShop &s, const CardHolder &h) { return s.ops.cancel(h, kOperator); }, 3,
         [](OpsShop &s) {
             // The member row is deleted, and its counted items with it.
             EXPECT_TRUE(s.member(u"101"_s).isEmpty());
             EXPECT_EQ(s.db.scalar(u"SELECT COUNT(*) FROM BASE_KH_JC WHERE BM = '101'"_s).toInt(),
                       0);
             // The row carries what was refunded, and who it was.
             const Table log = s.newLog();
             EXPECT_EQ(Money::fromDb(log.value(0, u"KYE")), Yuan(u"320.50"));
             EXPECT_EQ(log.value(0, u"KHNAME").toString(), u"林晓"_s);
             EXPECT_EQ(log.value(0, u"BM").toString(), u"101"_s);
             EXPECT_EQ(s.ops.find(CardUse::BalanceEnquiry, u"A1001"_s).message, u"此会员不存在"_s);
             // The other member is untouched.
             EXPECT_EQ(s.count(u"BASE_KH"_s), 1);
         }},
        {"loss report", CardUse::LossReport, u"1"_s,
         [](OpsShop &s, const CardHolder &h) { return s.ops.reportLoss(h, kOperator); }, 6,
         [](OpsShop &s) { EXPECT_EQ(s.member(u"101"_s).value(u"KST"_s).toString(), u"2"_s); }},
        {"activation", CardUse::Activation, u"2"_s,
         [](OpsShop &s, const CardHolder &h) { return s.ops.activate(h, kOperator); }, 7,
         [](OpsShop &s) { EXPECT_EQ(s.member(u"101"_s).value(u"KST"_s).toString(), u"1"_s); }},
        // 12 months from 1 March 2011 run to 1 March 2012.
        {"renewal", CardUse::Renewal, u"1"_s,
         [](OpsShop &s, const CardHolder &h) {
             return s.ops.renew(h, QDate(2011, 3, 1), 12, kOperator);
         },
         11,
         [](OpsShop &s) {
             const Record m = s.member(u"101"_s);
             EXPECT_EQ(m.value(u"VM"_s).toString(), u"12"_s);
             EXPECT_EQ(m.value(u"KKDATE"_s).toString(), u"2011-03-01 00:00:00"_s);
             EXPECT_EQ(s.found(CardUse::Renewal, u"A1001"_s).expiryText(), u"2012-03-01"_s);
             const Table log = s.newLog();
             // The log row keeps the months in TC4 and the new start date in KKDATE.
             EXPECT_EQ(log.value(0, u"TC4").toInt(), 12);
             EXPECT_EQ(log.value(0, u"KKDATE").toString(), u"2011-03-01 00:00:00"_s);
         }},
        {"password clearing", CardUse::PasswordClearing, u"1"_s,
         [](OpsShop &s, const CardHolder &h) { return s.ops.clearPassword(h, kOperator); }, 0,
         [](OpsShop &s) {
             // The password column is NULL afterwards, and an empty password then verifies.
             EXPECT_TRUE(s.member(u"101"_s).value(u"CARDPWD"_s).isNull());
             EXPECT_TRUE(
                 MemberService(s.db, s.shop.clock()).verifyCardPassword(u"A1001"_s, {}).ok());
         }},
        // To a type without validity: the card never expires; the opening
        // date and the money stay.
        {"type change", CardUse::TypeChange, u"1"_s,
         [](OpsShop &s, const CardHolder &h) { return s.ops.changeType(h, u"H2"_s, kOperator); },
         10,
         [](OpsShop &s) {
             const Record m = s.member(u"101"_s);
             EXPECT_EQ(m.value(u"HYCARD"_s).toString(), u"H2"_s);
             // VM becomes 0 because H2 has no validity, while the opening date stays, so the card
             // never expires.
             EXPECT_EQ(m.value(u"VM"_s).toString(), u"0"_s);
             EXPECT_EQ(m.value(u"KKDATE"_s).toString(), u"2026-01-02 10:00:00"_s);
             EXPECT_EQ(Money::fromDb(m.value(u"KYE"_s)), Yuan(u"320.50"));
             EXPECT_EQ(m.value(u"KYC"_s).toInt(), 7);
             EXPECT_EQ(s.found(CardUse::TypeChange, u"A1001"_s).expiryText(), u"无限期"_s);
             const Table log = s.newLog();
             EXPECT_EQ(log.value(0, u"HYCARD").toString(), u"H2"_s);
             // The log row keeps the new type in HYCARD and the old one in CHYCARD.
             EXPECT_EQ(log.value(0, u"CHYCARD").toString(), u"H1"_s);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OpsShop s;
        s.addTwo(c.status);
        const CardHolder holder = s.found(c.use, u"A1001"_s);
        const Result<void> done = c.confirm(s, holder);
        ASSERT_TRUE(done.ok()) << done.message.toStdString();
        // Each use has its own success text, taken from its info entry.
        EXPECT_EQ(done.message, CardOperations::info(c.use).successText);

        const Table log = s.newLog();
        ASSERT_EQ(log.rowCount(), c.logCode ? 1 : 0);
        if (c.logCode) {
            EXPECT_EQ(log.value(0, u"KST").toInt(), c.logCode);
            // The code written in KST agrees with the one the use's info declares.
            EXPECT_EQ(CardOperations::info(c.use).logCode, CardOperation(c.logCode));
            EXPECT_EQ(log.value(0, u"OPT_MAN").toString(), kOperator);
            // The shop's clock is fixed, so every log row gets this same time.
            EXPECT_EQ(log.value(0, u"MDATE").toString(), u"2026-12-11 09:30:05"_s);
        } else {
            EXPECT_FALSE(CardOperations::info(c.use).logCode);
        }
        c.check(s);
        // The operator is the last to have changed a member still there.
        const Record m = s.member(u"101"_s);
        // The row is gone after a cancellation, and then there is nothing to check.
        if (!m.isEmpty()) {
            EXPECT_EQ(m.value(u"MOD_MAN"_s).toString(), kOperator);
            // Looked up by the card number stored now, which after a replacement is the new one.
            const std::optional<LedgerCheck> check =
                CheckMemberLedger(s.db, m.value(u"CARDNO"_s).toString());
            ASSERT_TRUE(check);
            EXPECT_TRUE(check->agrees());
        }
        // The other member is as it was.
        EXPECT_EQ(Money::fromDb(s.member(u"102"_s).value(u"KYE"_s)), Yuan(u"15"));
        // No transaction is left open after a confirm.
        EXPECT_EQ(s.db.transactionDepth(), 0);
    }
}

TEST(CardOperations, RefusalsStoreNothing)
{
    struct Case
    {
        const char *name;
        CardUse use;
        std::function<Result<void>(OpsShop &, const CardHolder &)> confirm;
        QString message;
        // The input the refusal points at; empty for the open-slip refusal, which belongs to no
        // field.
        QString field;
    };
    const Case cases[] = {
        {"wrong old password", CardUse::PasswordChange,
         [](OpsShop &s, const CardHolder &h) {
             return s.ops.changePassword(h, u"1234"_s, u"2468"_s, u"2468"_s, kOperator);
         },
         u"原密码验证失败"_s, u"oldPassword"_s},
        // The old one is checked first.
        {"wrong old password, new ones differ", CardUse::PasswordChange,
         [](OpsShop &s, const CardHolder &h) {
             // An empty old password and two different new ones: the old password is checked
             // first, so its refusal wins.
             return s.ops.changePassword(h, {}, u"2468"_s, u"2469"_s, kOperator);
         },
         u"原密码验证失败"_s, u"oldPassword"_s},
        {"new passwords differ", CardUse::PasswordChange,
         [](OpsShop &s, const CardHolder &h) {
             return s.ops.changePassword(h, u"6688"_s, u"2468"_s, u"2469"_s, kOperator);
         },
         u"两次密码输入不一致"_s, u"confirmPassword"_s},
        {"no new card number", CardUse::Replacement,
         [](OpsShop &s, const CardHolder &h) {
             return s.ops.replaceCard(h, u"  "_s, s.ui, kOperator);
         },
         u"请刷卡或录入卡号"_s, u"newCardNo"_s},
        {"the same card number", CardUse::Replacement,
         [](OpsShop &s, const CardHolder &h) {
             // The member's own current number counts as already in use.
             return s.ops.replaceCard(h, u"A1001"_s, s.ui, kOperator);
         },
         u"此会员卡已经存在"_s, u"newCardNo"_s},
        {"another member's card number", CardUse::Replacement,
         [](OpsShop &s, const CardHolder &h) {
             return s.ops.replaceCard(h, u"B2001"_s, s.ui, kOperator);
         },
         u"此会员卡已经存在"_s, u"newCardNo"_s},
        {"cancellation with a slip still open", CardUse::Cancellation,
         [](OpsShop &s, const CardHolder &h) {
             // The slip is inserted after the search, so it is the confirm that finds it and
             // refuses.
             s.db.insert(u"INSERT INTO XS_DAN (DNO, DSTATUS, CARDNO, KH_ID) "
                         "VALUES ('XS1', '1001', 'A1001', '101')"_s);
             return s.ops.cancel(h, kOperator);
         },
         u"该会员还有未结算的单据，请先结算后再销卡"_s, QString()},
        {"renewal by no months", CardUse::Renewal,
         [](OpsShop &s, const CardHolder &h) {
             return s.ops.renew(h, QDate(2026, 12, 11), 0, kOperator);
         },
         u"续期月数必须大于0"_s, u"months"_s},
        {"renewal without a start", CardUse::Renewal,
         [](OpsShop &s, const CardHolder &h) { return s.ops.renew(h, QDate(), 12, kOperator); },
         u"请输入起始日期"_s, u"start"_s},
        {"change to no type", CardUse::TypeChange,
         [](OpsShop &s, const CardHolder &h) { return s.ops.changeType(h, {}, kOperator); },
         u"请选择会员卡类型"_s, u"cardType"_s},
        {"change to a type no longer offered", CardUse::TypeChange,
         [](OpsShop &s, const CardHolder &h) { return s.ops.changeType(h, u"H5"_s, kOperator); },
         u"请选择会员卡类型"_s, u"cardType"_s},
        {"change to a type that is gone", CardUse::TypeChange,
         [](OpsShop &s, const CardHolder &h) { return s.ops.changeType(h, u"H9"_s, kOperator); },
         u"请选择会员卡类型"_s, u"cardType"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OpsShop s;
        s.addTwo();
        const CardHolder holder = s.found(c.use, u"A1001"_s);
        const Snapshot before = snapshot(s);
        const Result<void> done = c.confirm(s, holder);
        EXPECT_FALSE(done.ok());
        EXPECT_EQ(done.message, c.message);
        EXPECT_EQ(done.field, c.field);
        EXPECT_TRUE(snapshot(s) == before);
        // The old password still works, so no change reached the member.
        EXPECT_TRUE(
            MemberService(s.db, s.shop.clock()).verifyCardPassword(u"A1001"_s, u"6688"_s).ok());
        EXPECT_EQ(s.db.transactionDepth(), 0);
    }
}

// What the window found may have changed by the time "confirm" is pressed:
// another desk reported the card lost, activated it or gave it a new number.
// The confirm reads the member again and refuses as the search would.
TEST(CardOperations, ConfirmChecksTheMemberAgainAsItStandsNow)
{
    struct Case
    {
        const char *name;
        CardUse use;
        QString status;
        std::function<void(OpsShop &)> meanwhile;
        std::function<Result<void>(OpsShop &, const CardHolder &)> confirm;
        QString message;
    };
    // Another desk reports the card lost between the search and the confirm, under its own
    // operator name.
    const auto lostMeanwhile = [](OpsShop &s) {
        ASSERT_TRUE(s.ops.reportLoss(s.found(CardUse::LossReport, u"A1001"_s), u"另一前台"_s).ok());
    };
    const Case cases[] = {
        {"loss reported twice", CardUse::LossReport, u"1"_s, lostMeanwhile,
         [](OpsShop &s, const CardHolder &h) { return s.ops.reportLoss(h, kOperator); },
         u"此会员不存在"_s},
        {"activated twice", CardUse::Activation, u"2"_s,
         [](OpsShop &s) {
             ASSERT_TRUE(
                 s.ops.activate(s.found(CardUse::Activation, u"A1001"_s), u"另一前台"_s).ok());
         },
         [](OpsShop &s, const CardHolder &h) { return s.ops.activate(h, kOperator); },
         u"此会员不存在或已启用无需激活"_s},
        {"renewal of a card lost meanwhile", CardUse::Renewal, u"1"_s, lostMeanwhile,
         [](OpsShop &s, const CardHolder &h) {
             return s.ops.renew(h, QDate(2026, 12, 11), 6, kOperator);
         },
         u"此会员不存在"_s},
        {"cancellation of a card lost meanwhile", CardUse::Cancellation, u"1"_s, lostMeanwhile,
         [](OpsShop &s, const CardHolder &h) { return s.ops.cancel(h, kOperator); },
         u"此会员不存在"_s},
        {"type change of a card replaced meanwhile", CardUse::TypeChange, u"1"_s,
         [](OpsShop &s) {
             ASSERT_TRUE(s.ops
                             .replaceCard(s.found(CardUse::Replacement, u"A1001"_s), u"N9001"_s,
                                          s.ui, u"另一前台"_s)
                             .ok());
         },
         [](OpsShop &s, const CardHolder &h) { return s.ops.changeType(h, u"H2"_s, kOperator); },
         u"此会员不存在"_s},
        {"password cleared of a card cancelled meanwhile", CardUse::PasswordClearing, u"1"_s,
         [](OpsShop &s) {
             ASSERT_TRUE(
                 s.ops.cancel(s.found(CardUse::Cancellation, u"A1001"_s), u"另一前台"_s).ok());
         },
         [](OpsShop &s, const CardHolder &h) { return s.ops.clearPassword(h, kOperator); },
         u"此会员不存在"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OpsShop s;
        s.addTwo(c.status);
        const CardHolder holder = s.found(c.use, u"A1001"_s);
        // The snapshot is taken after the change made meanwhile, so only what the confirm itself
        // does is compared.
        c.meanwhile(s);
        const Snapshot before = snapshot(s);
        const Result<void> done = c.confirm(s, holder);
        EXPECT_FALSE(done.ok());
        EXPECT_EQ(done.message, c.message);
        EXPECT_TRUE(snapshot(s) == before);
    }
}

// Makes every deletion of a member fail, as FailingUpdates does for updates.
class FailingMemberDeletes
{
public:
    // Installs a trigger that raises an error on any delete from BASE_KH: a function and a trigger
    // on PostgreSQL, a temporary trigger on SQLite.
    explicit FailingMemberDeletes(Database &db) : m_db(db)
    {
        if (db.isPostgres()) {
            db.exec(u"CREATE FUNCTION no_member_delete() RETURNS trigger LANGUAGE plpgsql AS "
                    "$$ BEGIN RAISE EXCEPTION '磁盘已满'; END $$"_s);
            db.exec(u"CREATE TRIGGER no_member_delete BEFORE DELETE ON BASE_KH FOR EACH ROW "
                    "EXECUTE FUNCTION no_member_delete()"_s);
        } else {
            db.exec(u"CREATE TEMP TRIGGER no_member_delete BEFORE DELETE ON BASE_KH "
                    "BEGIN SELECT RAISE(ABORT, '磁盘已满'); END"_s);
        }
    }
    // Drops what the constructor made, so the same shop can go on deleting members once the guard
    // is gone.
    ~FailingMemberDeletes()
    {
        if (m_db.isPostgres()) {
            m_db.exec(u"DROP TRIGGER no_member_delete ON BASE_KH"_s);
            m_db.exec(u"DROP FUNCTION no_member_delete()"_s);
        } else {
            m_db.exec(u"DROP TRIGGER no_member_delete"_s);
        }
    }
    // Not copyable, so the trigger is dropped once only.
    FailingMemberDeletes(const FailingMemberDeletes &) = delete;
    FailingMemberDeletes &operator=(const FailingMemberDeletes &) = delete;

private:
    // The database must outlive the guard, because the destructor still uses it.
    Database &m_db;
};

// A statement failing part way, or the commit failing at the very end,
// leaves the member, its counted items and the card log as they were.
TEST(CardOperations, AFailureAtAnyPointLeavesEverythingAsItWas)
{
    struct Case
    {
        const char *name;
        CardUse use;
        QString status;
        std::function<Result<void>(OpsShop &, const CardHolder &)> confirm;
    };
    const Case cases[] = {
        {"password change", CardUse::PasswordChange, u"1"_s,
         [](OpsShop &s, const CardHolder &h) {
             return s.ops.changePassword(h, u"6688"_s, u"1"_s, u"1"_s, kOperator);
         }},
        {"replacement", CardUse::Replacement, u"1"_s,
         [](OpsShop &s, const CardHolder &h) {
             return s.ops.replaceCard(h, u"N9001"_s, s.ui, kOperator);
         }},
        {"cancellation", CardUse::Cancellation, u"1"_s,
         [](OpsShop &s, const CardHolder &h) { return s.ops.cancel(h, kOperator); }},
        {"loss report", CardUse::LossReport, u"1"_s,
         [](OpsShop &s, const CardHolder &h) { return s.ops.reportLoss(h, kOperator); }},
        {"activation", CardUse::Activation, u"2"_s,
         [](OpsShop &s, const CardHolder &h) { return s.ops.activate(h, kOperator); }},
        {"renewal", CardUse::Renewal, u"1"_s,
         [](OpsShop &s, const CardHolder &h) {
             return s.ops.renew(h, QDate(2026, 12, 1), 24, kOperator);
         }},
        {"password clearing", CardUse::PasswordClearing, u"1"_s,
         [](OpsShop &s, const CardHolder &h) { return s.ops.clearPassword(h, kOperator); }},
        {"type change", CardUse::TypeChange, u"1"_s,
         [](OpsShop &s, const CardHolder &h) { return s.ops.changeType(h, u"H4"_s, kOperator); }},
    };
    for (const Case &c : cases) {
        // Part way: the write of the member row (for a cancellation its
        // deletion, after the log row). At the commit: after every statement,
        // for the operations that log (the others write one row only).
        const bool logs = CardOperations::info(c.use).logCode.has_value();
        for (const bool atCommit : {false, true}) {
            if (atCommit && !logs)
                continue;
            SCOPED_TRACE(std::string(c.name) + (atCommit ? ", at the commit" : ", part way"));
            OpsShop s;
            s.addTwo(c.status);
            const CardHolder holder = s.found(c.use, u"A1001"_s);
            const Snapshot before = snapshot(s);
            Result<void> done = Result<void>::success();
            if (atCommit) {
                // Each guard lives only for the confirm, so it is gone before the snapshot reads
                // the database again.
                test::FailingCommit failing(s.db, u"KHCARD_LOG"_s, u"磁盘已满"_s);
                done = c.confirm(s, holder);
            } else if (c.use == CardUse::Cancellation) {
                FailingMemberDeletes failing(s.db);
                done = c.confirm(s, holder);
            } else {
                test::FailingUpdates failing(s.db, u"BASE_KH"_s, u"磁盘已满"_s);
                done = c.confirm(s, holder);
            }
            EXPECT_FALSE(done.ok());
            EXPECT_TRUE(done.message.startsWith(u"保存失败："_s)) << done.message.toStdString();
            // A part-way failure carries the database's own error text; the commit case checks
            // only the prefix.
            if (!atCommit) {
                EXPECT_TRUE(done.message.contains(u"磁盘已满"_s)) << done.message.toStdString();
            }
            EXPECT_TRUE(snapshot(s) == before);
            EXPECT_EQ(s.db.transactionDepth(), 0);
        }
    }
}

// With a chip card reader the new card is written last with the member's
// values as stored; a failure at any point leaves the database and the card
// as they were (the card put back when only the commit failed).
TEST(CardOperations, ReplacementWritesTheNewChipCardLast)
{
    // The expected card images: the new number with the member's balance and points as stored, the
    // other member's card, the member's old card, and a number no member holds.
    const TMemberInfo replaced{u"N9001"_s, Yuan(u"320.50"), 88, {}};
    const TMemberInfo otherMembers{u"B2001"_s, Yuan(u"15"), 0, {}};
    const TMemberInfo oldCard{u"A1001"_s, Yuan(u"320.50"), 88, {}};
    const TMemberInfo foreign{u"X77"_s, Yuan(u"5"), 1, {}};
    struct Case
    {
        const char *name;
        std::optional<TMemberInfo> cardBefore; // nothing: factory-fresh
        bool present = true;
        bool unwritable = false;
        bool failUpdate = false;
        bool failCommit = false;
        QString newCardNo = u"N9001"_s;
        QString message; // empty: stored
        QStringList readerSaid;
        std::optional<TMemberInfo> cardAfter; // nothing: as before
    };
    // The fields follow Case in order: card before, present, unwritable, failed update, failed
    // commit, new number, expected message, reader messages, card after.
    const Case cases[] = {
        {"a fresh card", std::nullopt, true, false, false, false, u"N9001"_s, {}, {}, replaced},
        {"the member's old card", oldCard, true, false, false, false, u"N9001"_s, {}, {}, replaced},
        // A number no member holds is nobody's money.
        {"a card of another shop",
         foreign,
         true,
         false,
         false,
         false,
         u"N9001"_s,
         {},
         {},
         replaced},
        {"another member's card",
         otherMembers,
         true,
         false,
         false,
         false,
         u"N9001"_s,
         CardOperations::cardOfAnotherMemberText(u"B2001"_s),
         {},
         std::nullopt},
        {"no card on the reader",
         std::nullopt,
         false,
         false,
         false,
         false,
         u"N9001"_s,
         CardOperations::cardReadFailedText(),
         {u"warn:此卡不是本公司发行的IC卡。"_s, u"warn:读卡错误。"_s},
         std::nullopt},
        {"the card cannot be written",
         oldCard,
         true,
         true,
         false,
         false,
         u"N9001"_s,
         CardOperations::cardWriteFailedText(),
         {u"warn:写卡失败"_s},
         std::nullopt},
        // 17 characters do not fit the 16 of a Mifare One block.
        {"a number too long for the card",
         std::nullopt,
         true,
         false,
         false,
         false,
         u"12345678901234567"_s,
         u"会员卡号太长，IC卡最多可写16位"_s,
         {},
         std::nullopt},
        {"a write fails part way",
         oldCard,
         true,
         false,
         true,
         false,
         u"N9001"_s,
         u"保存失败："_s,
         {},
         std::nullopt},
        {"the commit fails",
         oldCard,
         true,
         false,
         false,
         true,
         u"N9001"_s,
         u"保存失败："_s,
         {},
         oldCard},
        {"the commit fails on a fresh card",
         std::nullopt,
         true,
         false,
         false,
         true,
         u"N9001"_s,
         u"保存失败："_s,
         {},
         TMemberInfo{QString(), Money(), 0, {}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OpsShop s;
        s.addTwo();
        s.putCard(c.cardBefore, c.present);
        const SimulatedCardFile before = s.card();
        const CardHolder holder = s.found(CardUse::Replacement, u"A1001"_s);
        const Snapshot stateBefore = snapshot(s);

        // An unwritable card on the same file, used only when a case asks for it.
        UnwritableMifare broken(s.cardFile);
        CardReader brokenReader(broken, s.sle, {ContactlessMifareReader, kKey});
        CardOperations ops(s.db, s.shop.clock(), c.unwritable ? &brokenReader : &s.reader);
        std::unique_ptr<test::FailingUpdates> failUpdate;
        // The failing update is on the slips, so the failure comes while the open slip is moved to
        // the new number.
        if (c.failUpdate)
            failUpdate = std::make_unique<test::FailingUpdates>(s.db, u"XS_DAN"_s, u"磁盘已满"_s);
        // An open slip, so that the write that fails has something to fail on.
        s.db.insert(u"INSERT INTO XS_DAN (DNO, DSTATUS, CARDNO, KH_ID) "
                    "VALUES ('XS1', '1001', 'A1001', '101')"_s);
        // The failing commit is set up after the slip is inserted.
        std::unique_ptr<test::FailingCommit> failCommit;
        if (c.failCommit)
            failCommit =
                std::make_unique<test::FailingCommit>(s.db, u"KHCARD_LOG"_s, u"磁盘已满"_s);
        const Result<void> done = ops.replaceCard(holder, c.newCardNo, s.ui, kOperator);
        // Both guards are dropped right after the call, before the checks read the database.
        failUpdate.reset();
        failCommit.reset();

        const bool stored = c.message.isEmpty();
        EXPECT_EQ(done.ok(), stored) << done.message.toStdString();
        if (!stored) {
            // Only the start of the message is compared, since a database failure appends its own
            // text.
            EXPECT_TRUE(done.message.startsWith(c.message)) << done.message.toStdString();
        }
        if (c.failUpdate) {
            EXPECT_TRUE(done.message.contains(u"磁盘已满"_s)) << done.message.toStdString();
        }
        // Most cases expect nothing shown; the missing card shows two warnings and the unwritable
        // card one.
        EXPECT_EQ(s.ui.shown, c.readerSaid);
        if (stored) {
            EXPECT_EQ(s.member(u"101"_s).value(u"CARDNO"_s).toString(), u"N9001"_s);
            EXPECT_EQ(s.newLog().rowCount(), 1);
            // The open slip is now paid with the new card.
            EXPECT_EQ(s.db.scalar(u"SELECT CARDNO FROM XS_DAN WHERE DNO = 'XS1'"_s).toString(),
                      u"N9001"_s);
        } else {
            EXPECT_TRUE(snapshot(s) == stateBefore);
            EXPECT_EQ(s.db.scalar(u"SELECT CARDNO FROM XS_DAN WHERE DNO = 'XS1'"_s).toString(),
                      u"A1001"_s);
        }
        EXPECT_EQ(s.db.transactionDepth(), 0);
        if (c.cardAfter) {
            EXPECT_EQ(s.card().memberInfo(), c.cardAfter);
        } else {
            // With no expected image, blocks 4 to 6 must match the card as it was before, block by
            // block.
            for (int block = 4; block <= 6; ++block)
                EXPECT_EQ(s.card().block(block), before.block(block)) << "block " << block;
        }
    }
}

// A settled slip keeps the number it was paid with; only an open one follows
// the member to the new card.
TEST(CardOperations, ReplacementMovesOnlyOpenSlipsToTheNewCard)
{
    OpsShop s;
    s.addTwo();
    // XS1 is a settled slip of member 101, XS2 an open one of member 101, and XS3 an open one of
    // member 102.
    s.db.insert(u"INSERT INTO XS_DAN (DNO, DSTATUS, CARDNO, KH_ID) VALUES "
                "('XS1', '1002', 'A1001', '101'), ('XS2', '1001', 'A1001', '101'), "
                "('XS3', '1001', 'B2001', '102')"_s);
    ASSERT_TRUE(
        s.ops.replaceCard(s.found(CardUse::Replacement, u"A1001"_s), u"N9001"_s, s.ui, kOperator)
            .ok());
    // Ordered by DNO, so rows 0 to 2 are XS1 to XS3.
    const Table slips = s.db.table(u"SELECT CARDNO FROM XS_DAN ORDER BY DNO"_s);
    EXPECT_EQ(slips.value(0, u"CARDNO").toString(), u"A1001"_s);
    EXPECT_EQ(slips.value(1, u"CARDNO").toString(), u"N9001"_s);
    EXPECT_EQ(slips.value(2, u"CARDNO").toString(), u"B2001"_s);
}

// Without a chip reader the length of the chip layout does not apply, and
// no card is read or written.
TEST(CardOperations, ReplacementWithoutAReaderLeavesCardsAlone)
{
    OpsShop s;
    s.addTwo();
    s.putCard(TMemberInfo{u"A1001"_s, Yuan(u"320.50"), 88, {}});
    const SimulatedCardFile before = s.card();
    // A reader with an empty setup, so no chip reader is configured.
    CardReader none(s.mifare, s.sle, {});
    CardOperations ops(s.db, s.shop.clock(), &none);
    // The 17-character number is stored although it would not fit a Mifare One block.
    ASSERT_TRUE(ops.replaceCard(s.found(CardUse::Replacement, u"A1001"_s), u"12345678901234567"_s,
                                s.ui, kOperator)
                    .ok());
    EXPECT_EQ(s.member(u"101"_s).value(u"CARDNO"_s).toString(), u"12345678901234567"_s);
    EXPECT_TRUE(s.ui.shown.isEmpty());
    // Nothing is shown and block 4 of the old card is unchanged.
    EXPECT_EQ(s.card().block(4), before.block(4));
}
