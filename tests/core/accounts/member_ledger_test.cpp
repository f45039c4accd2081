/*
 * Exercises MemberLedger and the ledger check against a temporary shop database. Each test adds
 * members with raw SQL, drives ledger moves and log writes through Shop::commitIf, then reads
 * BASE_KH, BASE_KH_JC, KHCARD_LOG and JF_LOG back directly. commitIf commits an operation only
 * when its result is a success. The tests cover refusal rules, the contents of log rows, the need
 * for a caller's transaction and the rollback when it is dropped, two connections writing one
 * file, the recomputation done by CheckMemberLedger and FindLedgerDisagreements, and exact fen
 * arithmetic over many small deposits.
 */
#include "core/accounts/ledger_check.h"
#include "core/accounts/member_ledger.h"
#include "core/base/date_time.h"
#include "support/qt_printers.h"
#include "support/temp_shop.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace velora {
// Amounts in failure messages as the program writes them.
inline void PrintTo(const Money &m, std::ostream *os)
{
    *os << m.toString().toStdString();
}
} // namespace velora

namespace {

// Parses a decimal yuan amount. A parse failure fails the current test with the offending text but
// still returns a default Money, so the test keeps running.
Money yuan(QStringView text)
{
    const std::optional<Money> m = Money::parse(text);
    EXPECT_TRUE(m.has_value()) << text.toString().toStdString();
    return m.value_or(Money());
}

// The first refusal of several moves made in order, as an operation that
// stops at its first "no" would report it.
Result<void> firstRefusal(std::initializer_list<Result<void>> steps)
{
    // The arguments were evaluated left to right when the braced list was built, so every move in
    // it has already run. This loop only picks the first refused result in list order. Moves after
    // a refusal may still have changed the database, which is why callers rely on commitIf to drop
    // the whole transaction.
    for (const Result<void> &s : steps) {
        if (!s)
            return s;
    }
    return Result<void>::success();
}

// Snapshot of one BASE_KH row: KYE and XFSUM as Money, KYC and KJF as plain integers, compared
// field by field by the tests.
struct Balances
{
    Money kye;
    qint64 kyc = 0;
    qint64 kjf = 0;
    Money xfsum;
};

// One fresh temporary shop per test. db and ledger both refer to the shop's database, and the
// ledger takes its time from the shop's clock, so clock changes made through shop show up in
// logged times.
struct Shop
{
    test::TempShop shop;
    // Declared after shop, so the reference binds to an already constructed object; moving shop
    // below the other members would break that.
    Database &db = shop.db();
    MemberLedger ledger{shop.db(), shop.clock()};

    // Writes the member row directly, bypassing the ledger, with KST '1' and a fixed KKDATE that
    // the card log test expects to see copied into every log row. Balance columns are not set
    // here.
    void addMember(const QString &bm, const QString &cardNo, const QString &name,
                   const QString &cardType = u"H1"_s)
    {
        db.exec(u"INSERT INTO BASE_KH (BM, CARDNO, NAME, KST, HYCARD, KKDATE) "
                "VALUES (?, ?, ?, '1', ?, '2026-01-02 10:00:00')"_s,
                {bm, cardNo, name, cardType});
    }

    // Money::fromDb converts the stored values, so the tests compare Money values rather than raw
    // doubles.
    Balances balances(const QString &bm)
    {
        const Record r = db.row(u"SELECT KYE, KYC, KJF, XFSUM FROM BASE_KH WHERE BM = ?"_s, {bm});
        return {Money::fromDb(r.value(u"KYE"_s)), r.value(u"KYC"_s).toLongLong(),
                r.value(u"KJF"_s).toLongLong(), Money::fromDb(r.value(u"XFSUM"_s))};
    }

    // Uses left of an item; -1 when the member has no row for it.
    qint64 itemUses(const QString &bm, const QString &item)
    {
        const QVariant v =
            db.scalar(u"SELECT YC FROM BASE_KH_JC WHERE BM = ? AND JCXM = ?"_s, {bm, item});
        // An invalid QVariant means no row matched. A row holding zero uses still returns 0, which
        // is how the last ledger step tells an item used up from one never created.
        return v.isValid() ? v.toLongLong() : -1;
    }

    int count(const QString &table)
    {
        // The table name is concatenated because placeholders cannot name a table; only fixed
        // names from these tests reach it.
        return db.scalar(u"SELECT COUNT(*) FROM "_s + table).toInt();
    }

    // Runs one operation in its own transaction and commits it only when
    // every move went through, as the windows do.
    Result<void> commitIf(const std::function<Result<void>()> &operation)
    {
        // Leaving this scope without commit drops everything the operation wrote, as the rollback
        // test checks.
        Transaction tx(db);
        const Result<void> s = operation();
        if (s)
            tx.commit();
        return s;
    }
};

// Uses the credited amount as the received amount too, and sets a fixed operator name that the
// card log test expects in OPT_MAN and MOD_MAN. Callers override received, sellers and the like
// where an operation needs them.
CardLogEntry entry(CardOperation op, const QString &cardNo, Money credited = {})
{
    CardLogEntry e;
    e.operation = op;
    e.cardNo = cardNo;
    e.credited = credited;
    e.received = credited;
    e.operatorName = u"管理员"_s;
    return e;
}

} // namespace

TEST(MemberLedger, MovementsLandOrAreRefusedWhole)
{
    Shop s;
    s.addMember(u"M1"_s, u"C001"_s, u"张三"_s);
    s.addMember(u"M2"_s, u"C002"_s, u"李四"_s);
    MemberLedger &l = s.ledger;
    const QString m1 = u"M1"_s;
    const QString f1 = u"F1"_s;

    // One row of the table: a label, the operation, the expected refusal text, and M1's expected
    // KYE, KYC, KJF, XFSUM and F1 uses after it. The expected values are cumulative, so inserting
    // or reordering steps means recomputing every later row.
    struct Step
    {
        const char *what;
        std::function<Result<void>()> run;
        QString refusal; // empty: goes through
        Money kye;
        qint64 kyc, kjf;
        Money xfsum;
        qint64 f1Uses;
    };
    // clang-format off
    const Step steps[] = {
        {"opening: deposit, points, a new counted item and its uses",
         [&] { return firstRefusal({l.moveBalance(m1, yuan(u"500")), l.movePoints(m1, 100),
                                    l.moveItemUses(m1, f1, 10, yuan(u"30")),
                                    l.moveUses(m1, 10)}); },
         {}, yuan(u"500.00"), 10, 100, yuan(u"0"), 10},
        {"deposit with uses added to an item the member has",
         [&] { return firstRefusal({l.moveBalance(m1, yuan(u"0.10")), l.moveItemUses(m1, f1, 3),
                                    l.moveUses(m1, 3)}); },
         {}, yuan(u"500.10"), 13, 100, yuan(u"0"), 13},
        {"settlement: card pays, two uses, points earned and spent, spending",
         [&] { return firstRefusal({l.moveItemUses(m1, f1, -2), l.moveUses(m1, -2),
                                    l.moveBalance(m1, yuan(u"-80.35")), l.movePoints(m1, 8 - 60),
                                    l.addSpending(m1, yuan(u"80.35"))}); },
         {}, yuan(u"419.75"), 11, 48, yuan(u"80.35"), 11},
        {"transfer to another member",
         [&] { return firstRefusal({l.moveBalance(m1, yuan(u"-19.75")),
                                    l.moveBalance(u"M2"_s, yuan(u"19.75"))}); },
         {}, yuan(u"400.00"), 11, 48, yuan(u"80.35"), 11},
        {"one fen too much after a use was taken: the whole operation is refused",
         [&] { return firstRefusal({l.moveItemUses(m1, f1, -1),
                                    l.moveBalance(m1, yuan(u"-400.01"))}); },
         u"会员卡余额不足"_s, yuan(u"400.00"), 11, 48, yuan(u"80.35"), 11},
        {"more points than held",
         [&] { return l.movePoints(m1, -49); },
         u"积分不足"_s, yuan(u"400.00"), 11, 48, yuan(u"80.35"), 11},
        {"more uses of an item than left",
         [&] { return l.moveItemUses(m1, f1, -12); },
         u"会员计次不足"_s, yuan(u"400.00"), 11, 48, yuan(u"80.35"), 11},
        {"uses of an item the member does not have",
         [&] { return l.moveItemUses(m1, u"F9"_s, -1); },
         u"会员计次不足"_s, yuan(u"400.00"), 11, 48, yuan(u"80.35"), 11},
        {"more remaining uses than held",
         [&] { return l.moveUses(m1, -12); },
         u"会员卡余次不足"_s, yuan(u"400.00"), 11, 48, yuan(u"80.35"), 11},
        {"unknown member",
         [&] { return l.moveBalance(u"M404"_s, yuan(u"1")); },
         u"此会员不存在"_s, yuan(u"400.00"), 11, 48, yuan(u"80.35"), 11},
        {"no item is made for an unknown member",
         [&] { return l.moveItemUses(u"M404"_s, f1, 1); },
         u"此会员不存在"_s, yuan(u"400.00"), 11, 48, yuan(u"80.35"), 11},
        {"a reversal may take back more than is left",
         [&] { return firstRefusal({l.moveBalance(m1, yuan(u"-400.50"), Overdraw::Allow),
                                    l.movePoints(m1, -50, Overdraw::Allow)}); },
         {}, yuan(u"-0.50"), 11, -2, yuan(u"80.35"), 11},
        {"a credit that leaves the balance still below zero is not refused",
         [&] { return firstRefusal({l.moveBalance(m1, yuan(u"0.20")), l.movePoints(m1, 1)}); },
         {}, yuan(u"-0.30"), 11, -1, yuan(u"80.35"), 11},
        {"every use down to exactly zero",
         [&] { return firstRefusal({l.moveItemUses(m1, f1, -11), l.moveUses(m1, -11)}); },
         {}, yuan(u"-0.30"), 0, -1, yuan(u"80.35"), 0},
        {"spending taken back past zero",
         [&] { return l.addSpending(m1, yuan(u"-100")); },
         {}, yuan(u"-0.30"), 0, -1, yuan(u"-19.65"), 0},
    };
    // clang-format on
    for (const Step &step : steps) {
        // A refused step rolls back even the moves that went through before the refusal. For
        // example, the step that takes one F1 use and then asks for 400.01 out of 400.00 leaves F1
        // at 11 and the balance at 400.00.
        const Result<void> st = s.commitIf(step.run);
        // ok() must match an empty expected refusal, and the next check compares the exact
        // message, which the table leaves empty for steps that succeed.
        EXPECT_EQ(st.ok(), step.refusal.isEmpty()) << step.what;
        EXPECT_EQ(st.message, step.refusal) << step.what;
        // Reading M1 after refused steps too means any partial change that survived a refusal
        // shows up at that very step.
        const Balances b = s.balances(m1);
        EXPECT_EQ(b.kye, step.kye) << step.what << ": " << b.kye.toString().toStdString();
        EXPECT_EQ(b.kyc, step.kyc) << step.what;
        EXPECT_EQ(b.kjf, step.kjf) << step.what;
        EXPECT_EQ(b.xfsum, step.xfsum) << step.what;
        EXPECT_EQ(s.itemUses(m1, f1), step.f1Uses) << step.what;
    }
    // One item row, created once; none for the item refused or the unknown member.
    EXPECT_EQ(s.count(u"BASE_KH_JC"_s), 1);
    // JG stays at the 30 given when F1 was created; the later call that added three uses with no
    // price did not overwrite it.
    EXPECT_EQ(s.db.scalar(u"SELECT JG FROM BASE_KH_JC WHERE BM = 'M1'"_s).toDouble(), 30.0);
    // The transfer step committed both sides, so M2 holds the 19.75 that M1 gave.
    EXPECT_EQ(s.balances(u"M2"_s).kye, yuan(u"19.75"));
}

// Drives issue, deposit, transfer, type change and renewal through writeCardLog and then checks
// each KHCARD_LOG column. The balance and points in a row are the member's values after the moves
// that came before the log call in the same transaction.
TEST(MemberLedger, CardLogRowsShowTheMemberAsItStands)
{
    Shop s;
    s.addMember(u"M1"_s, u"C001"_s, u"张三"_s, u"H1"_s);
    s.addMember(u"M2"_s, u"C002"_s, u"李四"_s, u"H2"_s);
    // Transfers, type changes and renewals copy the member's own sellers.
    s.db.exec(u"UPDATE BASE_KH SET SALE_MAN = 'S1', TC1 = 5, TC4 = 1 WHERE BM = 'M1'"_s);
    // M2 has no TC4 set, so its transfer row expects an empty TC4 while M1's rows expect 1.
    s.db.exec(u"UPDATE BASE_KH SET SALE_MAN = 'S2', TC1 = 7 WHERE BM = 'M2'"_s);
    MemberLedger &l = s.ledger;

    // One expected KHCARD_LOG row, listed in ID order; kst is the KST value the row must carry for
    // its operation.
    struct Expected
    {
        int kst;
        QString card, counterpart, bm, name, cardType, previousType;
        Money kye, kck, sck;
        qint64 kjf;
        QString seller1, seller2;
        Money tc1, tc2, tc4;
        QString time;
    };

    // Card issue: balance moved first, then logged.
    s.shop.clock().set(QDateTime(QDate(2026, 3, 1), QTime(10, 0, 0)));
    // Commission is split across two sellers. received is lowered to 450, so the row's SCK (450)
    // differs from its KCK (500): SCK follows received and KCK follows credited.
    ASSERT_TRUE(s.commitIf([&] {
        CardLogEntry e = entry(CardOperation::Issue, u"C001"_s, yuan(u"500"));
        e.received = yuan(u"450");
        e.sellers = {u"Y1"_s, u"Y2"_s, QString(), QString()};
        e.commissions = {yuan(u"22.50"), yuan(u"22.50"), Money(), Money()};
        // The balance and points are moved before writeCardLog, so the row's KYE and KJF read 500
        // and 20.
        return firstRefusal(
            {l.moveBalance(u"M1"_s, yuan(u"500")), l.movePoints(u"M1"_s, 20), l.writeCardLog(e)});
    }));
    // A deposit with no counterpart.
    s.shop.clock().advanceSecs(60);
    // The deposit row shows KYE 600.10 (500 + 100.10) and empty sellers and commissions, since
    // this entry sets none.
    ASSERT_TRUE(s.commitIf([&] {
        return firstRefusal(
            {l.moveBalance(u"M1"_s, yuan(u"100.10")),
             l.writeCardLog(entry(CardOperation::Deposit, u"C001"_s, yuan(u"100.10")))});
    }));
    // Transfer of 50 from C002 to C001: one call, two rows.
    s.shop.clock().advanceSecs(60);
    // A TransferIn on C001 with counterpart C002 writes a KST 8 row for C001 and a KST 9 row for
    // C002, each naming the other card. M2 goes to -50 under Overdraw::Allow because it held
    // nothing.
    ASSERT_TRUE(s.commitIf([&] {
        CardLogEntry e = entry(CardOperation::TransferIn, u"C001"_s, yuan(u"50"));
        e.counterpartCardNo = u"C002"_s;
        return firstRefusal({l.moveBalance(u"M2"_s, yuan(u"-50"), Overdraw::Allow),
                             l.moveBalance(u"M1"_s, yuan(u"50")), l.writeCardLog(e)});
    }));
    // Type change, logged before the member's type is changed; then a renewal.
    s.shop.clock().advanceSecs(60);
    // Nothing here updates BASE_KH's type. The ChangeType row shows HYCARD H3 with CHYCARD H1, and
    // the Renew row still shows H1, with TC4 holding the 12 renewal months in place of the
    // member's 1.
    ASSERT_TRUE(s.commitIf([&] {
        CardLogEntry change = entry(CardOperation::ChangeType, u"C001"_s);
        change.newCardType = u"H3"_s;
        CardLogEntry renew = entry(CardOperation::Renew, u"C001"_s);
        renew.renewalMonths = 12;
        return firstRefusal({l.writeCardLog(change), l.writeCardLog(renew)});
    }));

    // Nothing is written for a card no member holds, nor half a transfer.
    const int before = s.count(u"KHCARD_LOG"_s);
    // An unknown card number and an empty one are both refused as an unknown member.
    for (const QString &card : {u"C404"_s, QString()}) {
        EXPECT_EQ(s.commitIf([&] {
                       return l.writeCardLog(entry(CardOperation::Deposit, card, yuan(u"1")));
                   }).message,
                  u"此会员不存在"_s);
    }
    // A transfer whose counterpart is unknown is refused whole: no row is left behind for C001
    // either.
    EXPECT_EQ(s.commitIf([&] {
                   CardLogEntry e = entry(CardOperation::TransferIn, u"C001"_s, yuan(u"1"));
                   e.counterpartCardNo = u"C404"_s;
                   return l.writeCardLog(e);
               }).message,
              u"此会员不存在"_s);
    EXPECT_EQ(s.count(u"KHCARD_LOG"_s), before);

    // Rows in ID order: issue, deposit, the two transfer rows, type change, renewal. KCK and SCK
    // are zero on the last two because those entries credit nothing. KYE stays 650.10 (600.10 +
    // 50) from the transfer on.
    const Expected expected[] = {
        {1, u"C001"_s, u"0"_s, u"M1"_s, u"张三"_s, u"H1"_s, QString(), yuan(u"500"), yuan(u"500"),
         yuan(u"450"), 20, u"Y1"_s, u"Y2"_s, yuan(u"22.50"), yuan(u"22.50"), Money(),
         u"2026-03-01 10:00:00"_s},
        {4, u"C001"_s, u"0"_s, u"M1"_s, u"张三"_s, u"H1"_s, QString(), yuan(u"600.10"),
         yuan(u"100.10"), yuan(u"100.10"), 20, QString(), QString(), Money(), Money(), Money(),
         u"2026-03-01 10:01:00"_s},
        {8, u"C001"_s, u"C002"_s, u"M1"_s, u"张三"_s, u"H1"_s, QString(), yuan(u"650.10"),
         yuan(u"50"), yuan(u"50"), 20, u"S1"_s, QString(), yuan(u"5"), Money(), yuan(u"1"),
         u"2026-03-01 10:02:00"_s},
        {9, u"C002"_s, u"C001"_s, u"M2"_s, u"李四"_s, u"H2"_s, QString(), yuan(u"-50"), yuan(u"50"),
         yuan(u"50"), 0, u"S2"_s, QString(), yuan(u"7"), Money(), Money(),
         u"2026-03-01 10:02:00"_s},
        {10, u"C001"_s, u"0"_s, u"M1"_s, u"张三"_s, u"H3"_s, u"H1"_s, yuan(u"650.10"), Money(),
         Money(), 20, u"S1"_s, QString(), yuan(u"5"), Money(), yuan(u"1"),
         u"2026-03-01 10:03:00"_s},
        {11, u"C001"_s, u"0"_s, u"M1"_s, u"张三"_s, u"H1"_s, QString(), yuan(u"650.10"), Money(),
         Money(), 20, u"S1"_s, QString(), yuan(u"5"), Money(), yuan(u"12"),
         u"2026-03-01 10:03:00"_s},
    };
    // Fetched once after all the writes; the refused attempts added nothing, so row indexes line
    // up with expected.
    const Table rows = s.db.table(u"SELECT * FROM KHCARD_LOG ORDER BY ID"_s);
    ASSERT_EQ(rows.rowCount(), int(std::size(expected)));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const Expected &e = expected[i];
        const Record r = rows.record(int(i));
        // Labels each failure with the row's KST, so a mismatch points at its operation.
        SCOPED_TRACE(e.kst);
        EXPECT_EQ(r.value(u"KST"_s).toInt(), e.kst);
        EXPECT_EQ(r.value(u"CARDNO"_s).toString(), e.card);
        EXPECT_EQ(r.value(u"DF_CARDNO"_s).toString(), e.counterpart);
        EXPECT_EQ(r.value(u"BM"_s).toString(), e.bm);
        // BM and KH_BM both carry the member code.
        EXPECT_EQ(r.value(u"KH_BM"_s).toString(), e.bm);
        EXPECT_EQ(r.value(u"KHNAME"_s).toString(), e.name);
        EXPECT_EQ(r.value(u"HYCARD"_s).toString(), e.cardType);
        EXPECT_EQ(r.value(u"CHYCARD"_s).toString(), e.previousType);
        EXPECT_EQ(r.value(u"KKDATE"_s).toString(), u"2026-01-02 10:00:00"_s);
        EXPECT_EQ(r.value(u"MDATE"_s).toString(), e.time);
        EXPECT_EQ(Money::fromDb(r.value(u"KYE"_s)), e.kye);
        EXPECT_EQ(r.value(u"KJF"_s).toLongLong(), e.kjf);
        EXPECT_EQ(Money::fromDb(r.value(u"KCK"_s)), e.kck);
        EXPECT_EQ(Money::fromDb(r.value(u"SCK"_s)), e.sck);
        EXPECT_EQ(r.value(u"KQKM"_s).toInt(), 0);
        EXPECT_EQ(r.value(u"OPT_MAN"_s).toString(), u"管理员"_s);
        EXPECT_EQ(r.value(u"MOD_MAN"_s).toString(), u"管理员"_s);
        EXPECT_EQ(r.value(u"SALE_MAN"_s).toString(), e.seller1);
        EXPECT_EQ(r.value(u"SALE_MAN2"_s).toString(), e.seller2);
        EXPECT_EQ(Money::fromDb(r.value(u"TC1"_s)), e.tc1);
        EXPECT_EQ(Money::fromDb(r.value(u"TC2"_s)), e.tc2);
        EXPECT_EQ(Money::fromDb(r.value(u"TC4"_s)), e.tc4);
    }

    // A card of another shop has no member: its deposit row carries the card.
    ASSERT_TRUE(s.commitIf([&] {
        // There is no local member to read, so writeOtherShopDeposit takes the balance and points
        // to record (130.50 and 9) from the caller. The row gets a null BM, the card number as
        // given, a fixed name and KCK from the credited 30.
        return l.writeOtherShopDeposit(entry(CardOperation::Deposit, u"X77"_s, yuan(u"30")),
                                       yuan(u"130.50"), 9);
    }));
    // The newest row by ID is the one just written.
    const Record other = s.db.row(u"SELECT * FROM KHCARD_LOG ORDER BY ID DESC"_s);
    EXPECT_EQ(other.value(u"KST"_s).toInt(), 4);
    EXPECT_EQ(other.value(u"CARDNO"_s).toString(), u"X77"_s);
    EXPECT_EQ(other.value(u"KHNAME"_s).toString(), u"异店卡"_s);
    EXPECT_TRUE(other.value(u"BM"_s).isNull());
    EXPECT_EQ(Money::fromDb(other.value(u"KYE"_s)), yuan(u"130.50"));
    EXPECT_EQ(other.value(u"KJF"_s).toLongLong(), 9);
    EXPECT_EQ(Money::fromDb(other.value(u"KCK"_s)), yuan(u"30"));

    // A gift redemption: points moved first, the row shows what is left.
    s.shop.clock().advanceSecs(60);
    // Points go from 20 to 5 before the row is written, so KH_JF records 5 and DJF the 15 spent.
    // MDATE reads 10:04 after four one-minute advances.
    ASSERT_TRUE(s.commitIf([&] {
        PointsLogEntry p;
        p.cardNo = u"C001"_s;
        p.pointsSpent = 15;
        p.giftId = 3;
        p.giftName = u"护发素"_s;
        p.giftCount = 1;
        p.operatorName = u"管理员"_s;
        return firstRefusal({l.movePoints(u"M1"_s, -15), l.writePointsLog(p)});
    }));
    // JF_LOG holds only this row, so no ordering is needed.
    const Record gift = s.db.row(u"SELECT * FROM JF_LOG"_s);
    EXPECT_EQ(gift.value(u"MDATE"_s).toString(), u"2026-03-01 10:04:00"_s);
    EXPECT_EQ(gift.value(u"KH_ID"_s).toString(), u"M1"_s);
    EXPECT_EQ(gift.value(u"KH_NAME"_s).toString(), u"张三"_s);
    EXPECT_EQ(gift.value(u"KH_CARDNO"_s).toString(), u"C001"_s);
    EXPECT_EQ(gift.value(u"KH_JF"_s).toLongLong(), 5);
    EXPECT_EQ(gift.value(u"DJF"_s).toLongLong(), 15);
    EXPECT_EQ(gift.value(u"LPID"_s).toLongLong(), 3);
    EXPECT_EQ(gift.value(u"LPNAME"_s).toString(), u"护发素"_s);
    EXPECT_EQ(gift.value(u"LPCOU"_s).toInt(), 1);
    EXPECT_EQ(gift.value(u"FX"_s).toDouble(), 0.0);
    EXPECT_EQ(gift.value(u"OPT_MAN"_s).toString(), u"管理员"_s);

    // Taking the redemption back hands out the row as written, once.
    const qint64 id = gift.value(u"ID"_s).toLongLong();
    // Starts as a refusal and is assigned inside the transaction, then read after the commit.
    Result<PointsLogEntry> removed = Result<PointsLogEntry>::refuse({});
    ASSERT_TRUE(s.commitIf([&] {
        removed = l.removePointsLog(id);
        // refusedAs carries the removal's refusal into a Result<void>, so commitIf decides whether
        // to commit from it.
        return removed ? Result<void>::success() : Result<void>::refusedAs(removed);
    }));
    // removePointsLog hands back the deleted row's fields; the points test uses them to return the
    // spent points.
    EXPECT_EQ(removed->cardNo, u"C001"_s);
    EXPECT_EQ(removed->pointsSpent, 15);
    EXPECT_EQ(removed->giftId, 3);
    EXPECT_EQ(removed->giftName, u"护发素"_s);
    EXPECT_EQ(removed->giftCount, 1);
    EXPECT_EQ(s.count(u"JF_LOG"_s), 0);
    // A second removal of the same ID is refused with its own message once the row is gone.
    EXPECT_EQ(s.commitIf([&] { return Result<void>::refusedAs(l.removePointsLog(id)); }).message,
              u"该兑换记录已不存在"_s);
}

// Calls each writing method with no transaction open and expects a DbError from every one, then
// checks that nothing was changed or logged. The returned results are discarded because a throw is
// the expected outcome.
TEST(MemberLedger, EveryWriteNeedsTheCallersTransaction)
{
    Shop s;
    s.addMember(u"M1"_s, u"C001"_s, u"张三"_s);
    // Funds the member first inside a transaction, so the final balance check can tell the
    // committed 10 from any change made without one.
    ASSERT_TRUE(s.commitIf([&] { return s.ledger.moveBalance(u"M1"_s, yuan(u"10")); }));
    MemberLedger &l = s.ledger;

    const std::pair<const char *, std::function<void()>> writes[] = {
        {"balance", [&] { l.moveBalance(u"M1"_s, yuan(u"-1")); }},
        {"points", [&] { l.movePoints(u"M1"_s, 1); }},
        {"uses", [&] { l.moveUses(u"M1"_s, 1); }},
        {"spending", [&] { l.addSpending(u"M1"_s, yuan(u"1")); }},
        {"item", [&] { l.moveItemUses(u"M1"_s, u"F1"_s, 1); }},
        {"card log", [&] { l.writeCardLog(entry(CardOperation::Deposit, u"C001"_s)); }},
        {"other shop",
         [&] { l.writeOtherShopDeposit(entry(CardOperation::Deposit, u"X1"_s), {}, 0); }},
        {"points log",
         [&] {
             PointsLogEntry p;
             p.cardNo = u"C001"_s;
             l.writePointsLog(p);
         }},
        {"points log removal", [&] { l.removePointsLog(1); }},
        {"points moved with their row", [&] { l.movePointsLogged(u"M1"_s, 1, u"x"_s, {}); }},
        {"points cleared", [&] { l.clearPoints(u"M1"_s, {}); }},
        {"every member's points cleared", [&] { l.clearAllPoints({}); }},
    };
    // Each write is checked on its own, so a failure's label names the method that did not throw.
    for (const auto &[what, write] : writes)
        EXPECT_THROW(write(), DbError) << what;

    const Balances b = s.balances(u"M1"_s);
    EXPECT_EQ(b.kye, yuan(u"10"));
    EXPECT_EQ(b.kjf, 0);
    EXPECT_EQ(b.kyc, 0);
    EXPECT_EQ(b.xfsum, Money());
    // The item and log tables stay empty, so no write landed before throwing.
    EXPECT_EQ(s.count(u"BASE_KH_JC"_s) + s.count(u"KHCARD_LOG"_s) + s.count(u"JF_LOG"_s), 0);
}

// Opens a second Database on the same file to act as another desk. It checks that moves apply to
// the stored value rather than one read earlier, and that the overdraw check sees the other desk's
// committed change.
TEST(MemberLedger, TwoDesksOnOneFileBothLand)
{
    Shop s;
    s.addMember(u"M1"_s, u"C001"_s, u"张三"_s);
    ASSERT_TRUE(s.commitIf([&] { return s.ledger.moveBalance(u"M1"_s, yuan(u"100")); }));

    Database second;
    QString error;
    // location() gives the shop database's file, so both connections share it; a failed open puts
    // its reason in error.
    ASSERT_TRUE(second.open(s.shop.db().location(), &error)) << error.toStdString();
    // Desk A writes through the shop's connection and desk B through the second one; both share
    // one clock.
    MemberLedger deskA(s.db, s.shop.clock());
    MemberLedger deskB(second, s.shop.clock());
    auto balanceSeenBy = [](Database &db) {
        return Money::fromDb(db.scalar(u"SELECT KYE FROM BASE_KH WHERE BM = 'M1'"_s));
    };

    // Both desks show 100. Desk A takes 30 and, before it commits, desk B
    // still reads 100; desk B then adds 50. Writing back "what I saw plus my
    // change" would end at 150 and lose desk A's payment.
    EXPECT_EQ(balanceSeenBy(s.db), yuan(u"100"));
    EXPECT_EQ(balanceSeenBy(second), yuan(u"100"));
    {
        Transaction a(s.db);
        ASSERT_TRUE(deskA.moveBalance(u"M1"_s, yuan(u"-30")));
        // While A's transaction is open, B still reads 100, so any update built from B's earlier
        // read would be wrong.
        EXPECT_EQ(balanceSeenBy(second), yuan(u"100"));
        a.commit();
    }
    {
        Transaction b(second);
        // B's 50 lands on A's committed 70, giving 120, and the card log row written in B's
        // transaction records 120 too.
        ASSERT_TRUE(deskB.moveBalance(u"M1"_s, yuan(u"50")));
        // The log row shows the balance as it stands, not as desk B saw it.
        ASSERT_TRUE(deskB.writeCardLog(entry(CardOperation::Deposit, u"C001"_s, yuan(u"50"))));
        b.commit();
    }
    EXPECT_EQ(balanceSeenBy(s.db), yuan(u"120"));
    EXPECT_EQ(balanceSeenBy(second), yuan(u"120"));
    EXPECT_EQ(Money::fromDb(s.db.scalar(u"SELECT KYE FROM KHCARD_LOG"_s)), yuan(u"120"));

    // Both desks see 120 and both charge 80: the second is refused, whatever
    // its screen showed, and the balance never goes below zero.
    {
        // A takes 80 from 120, leaving 40 committed.
        Transaction a(s.db);
        ASSERT_TRUE(deskA.moveBalance(u"M1"_s, yuan(u"-80")));
        a.commit();
    }
    {
        Transaction b(second);
        // B asks for 80 against the committed 40 and is refused; B's transaction ends without a
        // commit.
        const Result<void> st = deskB.moveBalance(u"M1"_s, yuan(u"-80"));
        EXPECT_FALSE(st.ok());
        EXPECT_EQ(st.message, u"会员卡余额不足"_s);
    }
    // Only A's charge landed: 120 - 80 = 40.
    EXPECT_EQ(balanceSeenBy(s.db), yuan(u"40"));
}

// Performs every kind of write inside one transaction that is never committed, then checks that
// all of it is gone once the transaction leaves scope.
TEST(MemberLedger, RollbackOfTheCallerLeavesNothing)
{
    Shop s;
    s.addMember(u"M1"_s, u"C001"_s, u"张三"_s);
    // The committed starting state is 88.80 and 30 points.
    ASSERT_TRUE(s.commitIf([&] {
        return firstRefusal(
            {s.ledger.moveBalance(u"M1"_s, yuan(u"88.80")), s.ledger.movePoints(u"M1"_s, 30)});
    }));
    MemberLedger &l = s.ledger;
    {
        Transaction tx(s.db);
        ASSERT_TRUE(l.moveBalance(u"M1"_s, yuan(u"-8.80")));
        ASSERT_TRUE(l.movePoints(u"M1"_s, -30));
        ASSERT_TRUE(l.moveUses(u"M1"_s, 4));
        ASSERT_TRUE(l.addSpending(u"M1"_s, yuan(u"8.80")));
        ASSERT_TRUE(l.moveItemUses(u"M1"_s, u"F1"_s, 4, yuan(u"25")));
        CardLogEntry transfer = entry(CardOperation::TransferIn, u"C001"_s, yuan(u"1"));
        // The counterpart is the same card, so this transfer writes two rows for C001; with the
        // other-shop deposit, that makes the three card log rows counted below.
        transfer.counterpartCardNo = u"C001"_s;
        ASSERT_TRUE(l.writeCardLog(transfer));
        ASSERT_TRUE(l.writeOtherShopDeposit(entry(CardOperation::Deposit, u"X1"_s), {}, 0));
        PointsLogEntry p;
        p.cardNo = u"C001"_s;
        ASSERT_TRUE(l.writePointsLog(p));
        // All of it is there inside the transaction...
        EXPECT_EQ(s.balances(u"M1"_s).kye, yuan(u"80"));
        EXPECT_EQ(s.count(u"KHCARD_LOG"_s), 3);
        EXPECT_EQ(s.count(u"JF_LOG"_s), 1);
        EXPECT_EQ(s.count(u"BASE_KH_JC"_s), 1);
        // ...and the caller gives up without committing.
    }
    // After the scope closes, every value is back to the committed start.
    const Balances b = s.balances(u"M1"_s);
    EXPECT_EQ(b.kye, yuan(u"88.80"));
    EXPECT_EQ(b.kjf, 30);
    EXPECT_EQ(b.kyc, 0);
    EXPECT_EQ(b.xfsum, Money());
    EXPECT_EQ(s.count(u"KHCARD_LOG"_s) + s.count(u"JF_LOG"_s) + s.count(u"BASE_KH_JC"_s), 0);
}

// Builds a history with a reused member code, deposits, a transfer, settlements and a batch-made
// card. It checks that CheckMemberLedger's recomputed balance and uses match the stored ones, then
// writes BASE_KH directly and expects the disagreements to be found.
TEST(MemberLedger, CheckFollowsTheLogAndCatchesTamperedBalances)
{
    Shop s;
    MemberLedger &l = s.ledger;
    const QString today = DateTimeText::toDb(s.shop.clock().today());
    // Moves the opening deposit and writes the Issue row that the check starts from.
    auto issue = [&](const QString &bm, const QString &card, Money deposit) {
        return firstRefusal({l.moveBalance(bm, deposit),
                             l.writeCardLog(entry(CardOperation::Issue, card, deposit))});
    };
    // Inserts an XS_DAN row directly, with the part paid from the card in M_HY and the state as
    // text: '1002' for the settled slip and '1001' for the one reversed in this test.
    auto settle = [&](const QString &dno, const QString &bm, Money fromCard, const char *state) {
        s.db.exec(u"INSERT INTO XS_DAN (DNO, KH_ID, DSTATUS, M_HY, RU_DATE) "
                  "VALUES (?, ?, ?, ?, ?)"_s,
                  {dno, bm, QString::fromLatin1(state), fromCard.toDb(), today});
    };

    // An earlier holder of code M3, cancelled; the code is given again later.
    s.addMember(u"M3"_s, u"C300"_s, u"旧会员"_s);
    // The old M3's history ends with Cancel. Its row is then deleted and the code reused, and the
    // check for C301 expects only 50, so the earlier 999 is not counted.
    ASSERT_TRUE(s.commitIf([&] {
        return firstRefusal({issue(u"M3"_s, u"C300"_s, yuan(u"999")),
                             l.writeCardLog(entry(CardOperation::Cancel, u"C300"_s))});
    }));
    s.db.exec(u"DELETE FROM BASE_KH WHERE BM = 'M3'"_s);
    s.shop.clock().advanceSecs(3600);
    s.addMember(u"M3"_s, u"C301"_s, u"新会员"_s);
    ASSERT_TRUE(s.commitIf([&] { return issue(u"M3"_s, u"C301"_s, yuan(u"50")); }));

    s.addMember(u"M1"_s, u"C001"_s, u"张三"_s);
    s.addMember(u"M2"_s, u"C002"_s, u"李四"_s);
    // M2 is issued with nothing, so all 50 it ends with comes from the transfer row.
    ASSERT_TRUE(s.commitIf([&] {
        return firstRefusal({issue(u"M1"_s, u"C001"_s, yuan(u"500")),
                             l.moveItemUses(u"M1"_s, u"F1"_s, 10, yuan(u"30")),
                             l.moveUses(u"M1"_s, 10), issue(u"M2"_s, u"C002"_s, Money())});
    }));
    ASSERT_TRUE(s.commitIf([&] {
        return firstRefusal(
            {l.moveBalance(u"M1"_s, yuan(u"200.55")),
             l.writeCardLog(entry(CardOperation::Deposit, u"C001"_s, yuan(u"200.55")))});
    }));
    // A TransferIn on C002 from C001: M1 gives 50 and M2 receives it, logged in one call.
    ASSERT_TRUE(s.commitIf([&] {
        CardLogEntry e = entry(CardOperation::TransferIn, u"C002"_s, yuan(u"50"));
        e.counterpartCardNo = u"C001"_s;
        return firstRefusal({l.moveBalance(u"M1"_s, yuan(u"-50")),
                             l.moveBalance(u"M2"_s, yuan(u"50")), l.writeCardLog(e)});
    }));
    // A settled slip paid partly from the card, and one settled and reversed.
    ASSERT_TRUE(s.commitIf([&] {
        // The slip is inserted in the same transaction as the card payment and two item uses.
        settle(u"XS1"_s, u"M1"_s, yuan(u"80.35"), "1002");
        return firstRefusal({l.moveBalance(u"M1"_s, yuan(u"-80.35")),
                             l.moveItemUses(u"M1"_s, u"F1"_s, -2), l.moveUses(u"M1"_s, -2)});
    }));
    // XS2 is charged and credited back in one operation and carries the reversed state, so it nets
    // zero in the stored balance and is left out of the expected one.
    ASSERT_TRUE(s.commitIf([&] {
        settle(u"XS2"_s, u"M1"_s, yuan(u"30"), "1001");
        return firstRefusal(
            {l.moveBalance(u"M1"_s, yuan(u"-30")), l.moveBalance(u"M1"_s, yuan(u"30"))});
    }));
    // A card made in batch: face value and slot uses, no log, no items.
    s.addMember(u"M4"_s, u"C004"_s, u"无记名"_s);
    // A batch card has values in BASE_KH but no issue row, so the check reports no expected
    // balance or uses instead of a mismatch.
    s.db.exec(u"UPDATE BASE_KH SET KYE = 300, KYC = 5, KJCXMC1 = 5 WHERE BM = 'M4'"_s);

    const std::optional<LedgerCheck> m1 = CheckMemberLedger(s.db, u"C001"_s);
    ASSERT_TRUE(m1.has_value());
    EXPECT_EQ(m1->memberCode, u"M1"_s);
    // 500 + 200.55 - 50 - 80.35 = 570.20; the reversed XS2 adds nothing. Uses are 10 - 2 = 8.
    EXPECT_EQ(m1->balance, yuan(u"570.20"));
    EXPECT_EQ(m1->expectedBalance, yuan(u"570.20"));
    EXPECT_EQ(m1->uses, 8);
    EXPECT_EQ(m1->expectedUses, 8);
    EXPECT_TRUE(m1->agrees());
    EXPECT_EQ(CheckMemberLedger(s.db, u"C002"_s)->expectedBalance, yuan(u"50"));
    EXPECT_EQ(CheckMemberLedger(s.db, u"C301"_s)->expectedBalance, yuan(u"50"));
    const std::optional<LedgerCheck> batch = CheckMemberLedger(s.db, u"C004"_s);
    EXPECT_FALSE(batch->expectedBalance.has_value());
    EXPECT_FALSE(batch->expectedUses.has_value());
    // An unknown card yields no check at all.
    EXPECT_FALSE(CheckMemberLedger(s.db, u"C404"_s).has_value());
    // The batch card M4 is not reported, since it has no expected values to disagree with.
    EXPECT_TRUE(FindLedgerDisagreements(s.db).isEmpty());

    // Balance written past the ledger, and uses that no item backs.
    s.db.exec(u"UPDATE BASE_KH SET KYE = 1570.2 WHERE BM = 'M1'"_s);
    s.db.exec(u"UPDATE BASE_KH SET KYC = 3 WHERE BM = 'M2'"_s);
    const std::optional<LedgerCheck> tampered = CheckMemberLedger(s.db, u"C001"_s);
    EXPECT_FALSE(tampered->agrees());
    EXPECT_FALSE(tampered->balanceAgrees());
    EXPECT_EQ(tampered->balance, yuan(u"1570.20"));
    EXPECT_EQ(tampered->expectedBalance, yuan(u"570.20"));
    const QVector<LedgerCheck> wrong = FindLedgerDisagreements(s.db);
    // M1 is reported for its balance only and M2 for its uses only: 3 stored against 0 expected,
    // since M2 has no items and no use moves.
    ASSERT_EQ(wrong.size(), 2);
    EXPECT_EQ(wrong[0].memberCode, u"M1"_s);
    EXPECT_TRUE(wrong[0].usesAgree());
    EXPECT_EQ(wrong[1].memberCode, u"M2"_s);
    EXPECT_TRUE(wrong[1].balanceAgrees());
    EXPECT_EQ(wrong[1].uses, 3);
    EXPECT_EQ(wrong[1].expectedUses, 0);
}

// Points follow from the issue row's KJF, the JF_LOG rows since and the
// settled slips' X_JF; points stored past the ledger are reported.
TEST(MemberLedger, CheckFollowsThePointsLedgerAndCatchesTamperedPoints)
{
    Shop s;
    MemberLedger &l = s.ledger;
    const QString today = DateTimeText::toDb(s.shop.clock().today());
    // Unlike the balance test's issue, the entry credits nothing; only the points moved before it
    // matter.
    auto issue = [&](const QString &bm, const QString &card, qint64 points) {
        return firstRefusal(
            {l.movePoints(bm, points), l.writeCardLog(entry(CardOperation::Issue, card))});
    };
    // Moves the points down and writes the gift row, which the check counts.
    auto redeem = [&](const QString &bm, const QString &card, qint64 points) {
        PointsLogEntry gift;
        gift.cardNo = card;
        gift.pointsSpent = points;
        gift.giftId = 1;
        gift.giftName = u"洗发水"_s;
        gift.giftCount = 1;
        return firstRefusal({l.movePoints(bm, -points), l.writePointsLog(gift)});
    };
    // earned and paidByPoints land in the slip's two points columns; the state text decides
    // whether the check counts the slip.
    auto slip = [&](const QString &dno, const QString &bm, qint64 earned, qint64 paidByPoints,
                    const char *state) {
        s.db.exec(u"INSERT INTO XS_DAN (DNO, KH_ID, DSTATUS, X_JF, M_JF, RU_DATE) "
                  "VALUES (?, ?, ?, ?, ?, ?)"_s,
                  {dno, bm, QString::fromLatin1(state), earned, paidByPoints, today});
    };

    // An earlier holder of code M1 whose points history ends with its
    // cancellation: none of it counts for the member given the code later.
    s.addMember(u"M1"_s, u"C100"_s, u"旧会员"_s);
    // The old M1's 500 and 120 come before its Cancel, so the new M1's expected points start from
    // its own issue of 100.
    ASSERT_TRUE(s.commitIf([&] {
        return firstRefusal({issue(u"M1"_s, u"C100"_s, 500), redeem(u"M1"_s, u"C100"_s, 120),
                             l.writeCardLog(entry(CardOperation::Cancel, u"C100"_s))});
    }));
    s.db.exec(u"DELETE FROM BASE_KH WHERE BM = 'M1'"_s);
    s.shop.clock().advanceSecs(3600);

    s.addMember(u"M1"_s, u"C001"_s, u"张三"_s);
    s.addMember(u"M2"_s, u"C002"_s, u"李四"_s);
    ASSERT_TRUE(s.commitIf([&] {
        return firstRefusal({issue(u"M1"_s, u"C001"_s, 100), issue(u"M2"_s, u"C002"_s, 0)});
    }));
    // Deposit points, a gift, a gift taken back, a change by hand and a card's
    // points taken below zero; points earned on a settled slip, none on a
    // reversed one.
    ASSERT_TRUE(s.commitIf([&] {
        // movePointsLogged moves the points and writes their JF_LOG row in one call; the two
        // redemptions take 30 and 50.
        return firstRefusal({l.movePointsLogged(u"M1"_s, 37, u"存款积分"_s, u"前台"_s),
                             redeem(u"M1"_s, u"C001"_s, 30), redeem(u"M1"_s, u"C001"_s, 50)});
    }));
    // LPCOU = 1 picks the gift rows, and the highest ID is the 50-point redemption just written.
    const qint64 lastGift =
        s.db.scalar(u"SELECT MAX(ID) FROM JF_LOG WHERE LPCOU = 1"_s).toLongLong();
    ASSERT_TRUE(s.commitIf([&] {
        // Removing the row and giving its points back leaves 100 + 37 - 30 = 107, both stored and
        // expected.
        const Result<PointsLogEntry> undone = l.removePointsLog(lastGift);
        return undone ? l.movePoints(u"M1"_s, undone->pointsSpent)
                      : Result<void>::refusedAs(undone);
    }));
    // XS1 is settled and its 12 points are moved; XS2 earns 40 but is reversed, and nothing is
    // moved for it. M2 goes to -5 through a logged Overdraw::Allow move.
    ASSERT_TRUE(s.commitIf([&] {
        slip(u"XS1"_s, u"M1"_s, 12, 0, "1002");
        slip(u"XS2"_s, u"M1"_s, 40, 0, "1001");
        return firstRefusal(
            {l.movePoints(u"M1"_s, 12), l.movePointsLogged(u"M1"_s, -19, u"积分调整"_s, u"店长"_s),
             l.movePointsLogged(u"M2"_s, -5, u"IC卡积分校正"_s, u"前台"_s, Overdraw::Allow)});
    }));

    const std::optional<LedgerCheck> m1 = CheckMemberLedger(s.db, u"C001"_s);
    ASSERT_TRUE(m1.has_value());
    // 100 + 37 - 30 + 12 - 19
    EXPECT_EQ(m1->points, 100);
    EXPECT_EQ(m1->expectedPoints, 100);
    const std::optional<LedgerCheck> m2 = CheckMemberLedger(s.db, u"C002"_s);
    EXPECT_EQ(m2->points, -5);
    EXPECT_EQ(m2->expectedPoints, -5);
    EXPECT_TRUE(FindLedgerDisagreements(s.db).isEmpty());

    // Points written past the ledger, and a move without its row.
    s.db.exec(u"UPDATE BASE_KH SET KJF = 1100 WHERE BM = 'M1'"_s);
    // An unlogged move of 8 takes M2's stored points to 3, while the expected points stay at -5.
    ASSERT_TRUE(s.commitIf([&] { return l.movePoints(u"M2"_s, 8); }));
    const QVector<LedgerCheck> wrong = FindLedgerDisagreements(s.db);
    ASSERT_EQ(wrong.size(), 2);
    EXPECT_EQ(wrong[0].memberCode, u"M1"_s);
    EXPECT_FALSE(wrong[0].pointsAgree());
    EXPECT_TRUE(wrong[0].balanceAgrees());
    EXPECT_EQ(wrong[0].expectedPoints, 100);
    EXPECT_EQ(wrong[1].memberCode, u"M2"_s);
    EXPECT_EQ(wrong[1].points, 3);
    EXPECT_EQ(wrong[1].expectedPoints, -5);

    // Points spent on a settled slip's payment are its M_JF: a settlement
    // that earned 4 and spent 10 agrees, one reversed since counts nothing,
    // and points spent without their slip being settled are reported.
    ASSERT_TRUE(s.commitIf([&] { return l.movePoints(u"M2"_s, -8, Overdraw::Allow); }));
    ASSERT_TRUE(s.commitIf([&] {
        slip(u"XS3"_s, u"M2"_s, 4, 10, "1002");
        slip(u"XS4"_s, u"M2"_s, 7, 20, "1001");
        // Only XS3's net 4 - 10 = -6 is moved, giving -11. XS4 is reversed, so its 7 and 20 are
        // not counted.
        return l.movePoints(u"M2"_s, 4 - 10, Overdraw::Allow);
    }));
    const std::optional<LedgerCheck> paid = CheckMemberLedger(s.db, u"C002"_s);
    EXPECT_EQ(paid->points, -11);
    EXPECT_EQ(paid->expectedPoints, -5 + 4 - 10);
    EXPECT_TRUE(paid->agrees());
    // Marking XS3 reversed drops its -6 from the expected points, so the stored -11 no longer
    // agrees with the expected -5.
    s.db.exec(u"UPDATE XS_DAN SET DSTATUS = '1001' WHERE DNO = 'XS3'"_s);
    EXPECT_EQ(CheckMemberLedger(s.db, u"C002"_s)->expectedPoints, -5);
    EXPECT_FALSE(CheckMemberLedger(s.db, u"C002"_s)->pointsAgree());
}

// Checks that 1300 small deposits through the ledger store KYE and XFSUM exactly as 31.00 and that
// the check's sum of logged amounts matches, while the same amounts added as doubles in SQL do
// not.
TEST(MemberLedger, ManySmallDepositsStayExactToTheFen)
{
    Shop s;
    s.addMember(u"M1"_s, u"C001"_s, u"张三"_s);
    s.addMember(u"M2"_s, u"C002"_s, u"李四"_s);
    MemberLedger &l = s.ledger;
    // An Issue row with no credit gives the check a starting point of zero for C001.
    ASSERT_TRUE(s.commitIf([&] { return l.writeCardLog(entry(CardOperation::Issue, u"C001"_s)); }));

    // 1000 deposits of 0.01 in their own transactions, then 300 of 0.07.
    for (int i = 0; i < 1000; ++i) {
        // Each of the 1000 deposits of 0.01 commits in its own transaction.
        ASSERT_TRUE(s.commitIf([&] {
            return firstRefusal(
                {l.moveBalance(u"M1"_s, yuan(u"0.01")), l.addSpending(u"M1"_s, yuan(u"0.01")),
                 l.writeCardLog(entry(CardOperation::Deposit, u"C001"_s, yuan(u"0.01")))});
        }));
    }
    // The 300 deposits of 0.07 share one transaction, and the loop returns the first refusal, so
    // commitIf would drop all of them.
    ASSERT_TRUE(s.commitIf([&] {
        for (int i = 0; i < 300; ++i) {
            const Result<void> st = firstRefusal(
                {l.moveBalance(u"M1"_s, yuan(u"0.07")), l.addSpending(u"M1"_s, yuan(u"0.07")),
                 l.writeCardLog(entry(CardOperation::Deposit, u"C001"_s, yuan(u"0.07")))});
            if (!st)
                return st;
        }
        return Result<void>::success();
    }));
    // The same deposits added in yuan the plain way drift off the fen: this
    // is the fault the ledger must not have.
    for (int i = 0; i < 1000; ++i)
        s.db.exec(u"UPDATE BASE_KH SET KYE = KYE + ? WHERE BM = 'M2'"_s, {yuan(u"0.01").toDb()});
    for (int i = 0; i < 300; ++i)
        s.db.exec(u"UPDATE BASE_KH SET KYE = KYE + ? WHERE BM = 'M2'"_s, {yuan(u"0.07").toDb()});
    // The SQL sum is expected to miss 31.0 exactly, showing the drift that the ledger's totals
    // must not have.
    EXPECT_NE(s.db.scalar(u"SELECT KYE FROM BASE_KH WHERE BM = 'M2'"_s).toDouble(), 31.0);

    // The stored doubles are exactly those of 31.00, and the check's sum of
    // 1301 logged amounts lands on the same fen.
    const Record r = s.db.row(u"SELECT KYE, XFSUM FROM BASE_KH WHERE BM = 'M1'"_s);
    for (const QString &column : {u"KYE"_s, u"XFSUM"_s}) {
        // Compared as raw doubles with what Money writes for 31, not through Money, so even the
        // smallest drift fails.
        const double stored = r.value(column).toDouble();
        EXPECT_EQ(stored, yuan(u"31").toDb().toDouble())
            << column.toStdString() << " " << QString::number(stored, 'g', 17).toStdString();
    }
    const std::optional<LedgerCheck> check = CheckMemberLedger(s.db, u"C001"_s);
    // 10 from the first loop plus 21 from the second.
    EXPECT_EQ(check->expectedBalance, yuan(u"31"));
    EXPECT_TRUE(check->agrees());

    // A drifted value left by older data is back on the fen after one move.
    s.db.exec(u"UPDATE BASE_KH SET KYE = ? WHERE BM = 'M2'"_s, {0.30000000000000004});
    // From a stored 0.30000000000000004, one move of 0.05 is expected to store exactly the double
    // Money writes for 0.35, not the drifted sum.
    ASSERT_TRUE(s.commitIf([&] { return l.moveBalance(u"M2"_s, yuan(u"0.05")); }));
    EXPECT_EQ(s.db.scalar(u"SELECT KYE FROM BASE_KH WHERE BM = 'M2'"_s).toDouble(),
              yuan(u"0.35").toDb().toDouble());
}
