// The history correction: which rows a category and two days find, what a
// correction may change and what it leaves, and which rows may be deleted.
#include "core/accounts/card_log_history.h"
#include "core/accounts/ledger_check.h"
#include "core/accounts/member_ledger.h"
#include "support/member_history.h"
#include "support/money_printers.h"
#include "support/qt_printers.h"
#include "support/scripted_interaction.h"
#include "support/temp_shop.h"

#include <gtest/gtest.h>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

// The name each correction in these tests is saved under; the save test reads it back from
// MOD_MAN.
const QString kCorrector = u"店长"_s;

// Each test builds its own shop, so rows one test changes or deletes never reach another test.
struct CorrectionShop
{
    // The constructor body runs only after every member below exists, so the history goes into the
    // same database that both db and history use.
    CorrectionShop() { test::BuildMemberHistory(db, shop.clock()); }

    // A missing row gives a null value, which converts to 0. The tests assert an id above 0, so a
    // changed seed fails at the lookup rather than later.
    qint64 rowAt(int code, const QString &when)
    {
        return db.scalar(u"SELECT ID FROM KHCARD_LOG WHERE KST = ? AND MDATE = ?"_s, {code, when})
            .toLongLong();
    }
    // Compared before and after a removal, to see that exactly one row went or none did.
    int logRows() { return db.scalar(u"SELECT COUNT(*) FROM KHCARD_LOG"_s).toInt(); }
    // The balance as stored on the member, read apart from the log; a correction must leave it as
    // it is.
    Money balanceOf(const QString &card)
    {
        return Money::fromDb(db.scalar(u"SELECT KYE FROM BASE_KH WHERE CARDNO = ?"_s, {card}));
    }

    test::TempShop shop;
    Database &db = shop.db();
    CardLogHistory history{db, shop.clock()};
    test::ScriptedInteraction ui;
};

} // namespace

// The categories are the card log's codes; a query needs one and finds the
// rows of that code whose time falls on the days asked.
TEST(CardLogHistory, QueryTakesOneCodeOverWholeDays)
{
    CorrectionShop s;
    QStringList names;
    QList<int> codes;
    for (const CardLogHistory::Category &c : CardLogHistory::categories()) {
        names << c.name;
        codes << c.code;
    }
    EXPECT_EQ(names, QStringList({u"开卡"_s, u"补卡"_s, u"销卡"_s, u"存款"_s, u"挂失"_s, u"激活"_s,
                                  u"转入"_s, u"转出"_s, u"变更"_s, u"续期"_s}));
    // Both lists are compared in order, so the order categories() returns is tested too, and so is
    // the gap between codes 4 and 6.
    EXPECT_EQ(codes, QList<int>({1, 2, 3, 4, 6, 7, 8, 9, 10, 11}));

    // From and to on the same date cover that whole day, as the row at 23:59:59 below shows.
    const ReportRange third(QDate(2026, 12, 3), QDate(2026, 12, 3));
    // Without a code the query fails and carries only the refusal text.
    EXPECT_EQ(s.history.query(third, std::nullopt).message, u"请选择类别"_s);

    const Result<Table> deposits = s.history.query(third, 4);
    ASSERT_TRUE(deposits.ok()) << deposits.message.toStdString();
    // The rows come back in time order: the 11:00 row first, the one at the last second of the day
    // second.
    ASSERT_EQ(deposits->rowCount(), 2);
    EXPECT_EQ(deposits->value(0, u"CARDNO"_s).toString(), u"8001"_s);
    EXPECT_EQ(deposits->value(0, u"MDATE"_s).toString(), u"2026-12-03 11:00:00"_s);
    // The _C columns carry the names looked up for the card type code and the seller code stored
    // on the row.
    EXPECT_EQ(deposits->value(0, u"HYCARD_C"_s).toString(), u"金卡"_s);
    EXPECT_EQ(deposits->value(0, u"SALE_MAN"_s).toString(), u"Y1"_s);
    EXPECT_EQ(deposits->value(0, u"SALE_MAN_C"_s).toString(), u"张三"_s);
    EXPECT_EQ(deposits->value(1, u"CARDNO"_s).toString(), u"8002"_s);
    EXPECT_EQ(deposits->value(1, u"MDATE"_s).toString(), u"2026-12-03 23:59:59"_s);

    const Result<Table> transfersOut =
        s.history.query(ReportRange(QDate(2026, 12, 1), QDate(2026, 12, 10)), 9);
    ASSERT_TRUE(transfersOut.ok());
    ASSERT_EQ(transfersOut->rowCount(), 1);
    // DF_CARDNO on this row names the other card of the transfer.
    EXPECT_EQ(transfersOut->value(0, u"DF_CARDNO"_s).toString(), u"8002"_s);
}

// A correction writes the five kinds of fields it may change and the
// corrector; the amounts put on the card and every balance stay.
TEST(CardLogHistory, SaveChangesOnlyTheCorrectableFields)
{
    CorrectionShop s;
    // The same row the query test found first, looked up by its code and time.
    const qint64 id = s.rowAt(4, u"2026-12-03 11:00:00"_s);
    ASSERT_GT(id, 0);
    const Record before = s.db.row(u"SELECT * FROM KHCARD_LOG WHERE ID = ?"_s, {id});

    CardLogCorrection c;
    c.id = id;
    c.received = *Money::parse(u"450.50");
    c.debt = Money::fromYuan(50);
    // The padded staff card number is trimmed and resolved, and the staff code Y3 is what gets
    // stored. An empty slot stores an empty code, as SALE_MAN3 below shows.
    c.sellers = {u"Y2"_s, u" K3 "_s, {}, {}}; // the second by staff card number
    c.commissions = {*Money::parse(u"3.25"), Money::fromYuan(2), {}, {}};
    const Result<void> saved = s.history.save(c, kCorrector);
    ASSERT_TRUE(saved.ok()) << saved.message.toStdString();
    EXPECT_EQ(saved.message, u"操作成功"_s);

    const Record after = s.db.row(u"SELECT * FROM KHCARD_LOG WHERE ID = ?"_s, {id});
    EXPECT_EQ(Money::fromDb(after.value(u"SCK"_s)), *Money::parse(u"450.50"));
    EXPECT_EQ(Money::fromDb(after.value(u"KQKM"_s)), Money::fromYuan(50));
    EXPECT_EQ(after.value(u"SALE_MAN"_s).toString(), u"Y2"_s);
    EXPECT_EQ(after.value(u"SALE_MAN2"_s).toString(), u"Y3"_s);
    EXPECT_EQ(after.value(u"SALE_MAN3"_s).toString(), QString());
    EXPECT_EQ(Money::fromDb(after.value(u"TC1"_s)), *Money::parse(u"3.25"));
    EXPECT_EQ(Money::fromDb(after.value(u"TC2"_s)), Money::fromYuan(2));
    EXPECT_EQ(after.value(u"MOD_MAN"_s).toString(), kCorrector);
    // The code, the card, the amounts and balances on the row, its time, its operator and its card
    // type all stay as they were written.
    for (const QString &kept : {u"KST"_s, u"CARDNO"_s, u"KCK"_s, u"KYE"_s, u"KYC"_s, u"KJF"_s,
                                u"MDATE"_s, u"OPT_MAN"_s, u"HYCARD"_s})
        EXPECT_EQ(after.value(kept), before.value(kept)) << kept.toStdString();
    // The stored balance keeps its seeded value although the received amount changed, and the
    // ledger check still finds log and balances in agreement.
    EXPECT_EQ(s.balanceOf(u"8001"_s), Money::fromYuan(1300));
    EXPECT_TRUE(FindLedgerDisagreements(s.db).isEmpty());
}

// What a correction refuses, in the order it is checked, and that a refused
// one changes nothing.
TEST(CardLogHistory, SaveRefusals)
{
    CorrectionShop s;
    const qint64 id = s.rowAt(4, u"2026-12-03 11:00:00"_s);
    struct Case
    {
        const char *what;
        std::function<void(CardLogCorrection &)> change;
        QString refusal;
    };
    // A positive debt with fen is still refused, so a debt must be whole yuan. A seller given by
    // name is refused, so only codes and staff card numbers resolve.
    const Case cases[] = {
        {"negative received", [](CardLogCorrection &c) { c.received = Money::fromFen(-1); },
         u"实际收款不能小于0"_s},
        {"negative debt", [](CardLogCorrection &c) { c.debt = Money::fromYuan(-5); },
         u"欠款不能小于0"_s},
        {"debt with fen", [](CardLogCorrection &c) { c.debt = *Money::parse(u"5.5"); },
         u"欠款必须是整数"_s},
        {"negative share", [](CardLogCorrection &c) { c.commissions[3] = Money::fromFen(-100); },
         u"分享%不能小于0"_s},
        {"unknown seller", [](CardLogCorrection &c) { c.sellers[1] = u"Y9"_s; }, u"员工2不存在"_s},
        {"seller by name", [](CardLogCorrection &c) { c.sellers[0] = u"张三"_s; },
         u"员工1不存在"_s},
        {"row gone", [](CardLogCorrection &c) { c.id = 999999; }, u"该记录已被删除，请重新查询"_s},
    };
    // Read once: no case may write, so every case is compared with the same row.
    const Record before = s.db.row(u"SELECT * FROM KHCARD_LOG WHERE ID = ?"_s, {id});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CardLogCorrection corr;
        corr.id = id;
        // A valid start, with 10 received and seller Y1 and every other field empty, so the one
        // change each case makes decides the refusal.
        corr.received = Money::fromYuan(10);
        corr.sellers[0] = u"Y1"_s;
        c.change(corr);
        EXPECT_EQ(s.history.save(corr, kCorrector).message, c.refusal);
        const Record now = s.db.row(u"SELECT * FROM KHCARD_LOG WHERE ID = ?"_s, {id});
        // MOD_MAN is among the fields compared, so a refused save must not record the corrector
        // either.
        for (const QString &f :
             {u"SCK"_s, u"KQKM"_s, u"SALE_MAN"_s, u"SALE_MAN2"_s, u"TC4"_s, u"MOD_MAN"_s})
            EXPECT_EQ(now.value(f), before.value(f)) << f.toStdString();
    }
}

// Deleting asks first. A row without money may go; a row that moved stored
// value, or closed a member's history, stays, so the balance it explains
// keeps following from the log.
TEST(CardLogHistory, DeleteAsksAndKeepsRowsThatHoldTheBalance)
{
    CorrectionShop s;
    struct Case
    {
        const char *what;
        int code;
        QString when;
        // One answer for each question asked; false answers the confirmation with No.
        QList<bool> answers;
        QString refusal;
        bool deleted;
    };
    // The cases run in turn against one shop. The first answers No on the same loss row the second
    // then deletes, so their order matters.
    const Case cases[] = {
        {"answered No", 6, u"2026-12-05 10:00:00"_s, {false}, {}, false},
        {"loss", 6, u"2026-12-05 10:00:00"_s, {true}, {}, true},
        {"renewal", 11, u"2026-12-08 10:00:00"_s, {true}, {}, true},
        {"counted card issue", 1, u"2026-12-02 09:00:00"_s, {true}, {}, true},
        {"deposit",
         4,
         u"2026-12-04 00:00:00"_s,
         {true},
         MemberLedger::cardLogHoldsBalanceText(),
         false},
        {"issue with a deposit",
         1,
         u"2026-12-01 10:00:00"_s,
         {true},
         MemberLedger::cardLogHoldsBalanceText(),
         false},
        {"half a transfer",
         9,
         u"2026-12-04 14:00:00"_s,
         {true},
         MemberLedger::cardLogHoldsBalanceText(),
         false},
        {"cancellation",
         3,
         u"2026-12-09 18:00:00"_s,
         {true},
         MemberLedger::cardLogHoldsBalanceText(),
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 id = s.rowAt(c.code, c.when);
        ASSERT_GT(id, 0);
        const int rows = s.logRows();
        s.ui.shown.clear();
        s.ui.answers = c.answers;
        const Result<bool> r = s.history.remove(id, s.ui);
        // Every case sees the question, even those then refused, so the confirmation comes before
        // the row is checked.
        EXPECT_EQ(s.ui.shown, QStringList({u"ask:是否删除这条记录"_s}));
        EXPECT_EQ(r.message, c.refusal);
        // The value exists only on success; it is false when the user answered No.
        if (r.ok()) {
            EXPECT_EQ(*r, c.deleted);
        }
        EXPECT_EQ(s.logRows(), rows - (c.deleted ? 1 : 0));
    }
    // The ledger still agrees after every deletion because each row that moved value was kept.
    EXPECT_TRUE(FindLedgerDisagreements(s.db).isEmpty());

    s.ui.answers = {true};
    EXPECT_EQ(s.history.remove(999999, s.ui).message, u"该记录已被删除，请重新查询"_s);
}
