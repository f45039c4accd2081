/*
 * Tests CardCheck against a shop holding one member, built fresh by each test. compare looks up a
 * card reading by its number and reports whether the balance, the points or both differ from the
 * stored row. takeCardValues makes the stored row match the card and writes a KST 12 log row for
 * the move. The ledger check is run afterwards to confirm the log still explains the balance.
 * FailingUpdates makes one write fail part way, so the rollback of both values can be seen.
 */
#include "core/accounts/card_check.h"
#include "core/accounts/ledger_check.h"
#include "core/accounts/member_ledger.h"
#include "support/failing_writes.h"
#include "support/qt_printers.h"
#include "support/temp_shop.h"

#include <gtest/gtest.h>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

// value_or gives a default-constructed Money when the text does not parse, so a mistyped figure
// shows up as a failed comparison instead of an empty optional being read.
Money yuan(QStringView text)
{
    return Money::parse(text).value_or(Money());
}

// One card holder with 100.00 and 50 points, opened with a logged deposit of
// 100.00 so that the ledger check can follow the balance.
struct Shop
{
    test::TempShop shop;
    Database &db = shop.db();

    Shop()
    {
        // The row is inserted directly, but the issue is logged through MemberLedger with 100
        // credited, so stored balance and log agree before any test starts.
        db.exec(u"INSERT INTO BASE_KH (BM, CARDNO, NAME, KST, HYCARD, KKDATE, KYE, KJF, KYC) "
                "VALUES ('M1', 'C001', '张三', '1', 'H1', '2026-01-02 10:00:00', 100, 50, 0)"_s);
        db.transact([&] {
            CardLogEntry issue;
            issue.operation = CardOperation::Issue;
            issue.cardNo = u"C001"_s;
            issue.credited = yuan(u"100");
            issue.received = yuan(u"100");
            ASSERT_TRUE(MemberLedger(db, shop.clock()).writeCardLog(issue));
        });
    }

    // These read BASE_KH and the log without a filter, so they rely on the fixture's single
    // member; corrections counts the KST 12 rows that takeCardValues writes.
    Money balance() { return Money::fromDb(db.scalar(u"SELECT KYE FROM BASE_KH"_s)); }
    qint64 points() { return db.scalar(u"SELECT KJF FROM BASE_KH"_s).toLongLong(); }
    int corrections()
    {
        return db.scalar(u"SELECT COUNT(*) FROM KHCARD_LOG WHERE KST = 12"_s).toInt();
    }
};

TEST(CardCheck, FindsTheMemberAndSaysWhatDiffers)
{
    Shop s;
    CardCheck check(s.db, s.shop.clock());

    // The "same" case pads the card number with spaces and still expects M1, so the number is
    // trimmed before lookup; 99.99 against 100 shows that one cent counts as a difference.
    struct Case
    {
        const char *name;
        CardReading card;
        bool balanceDiffers, pointsDiffer;
    } const cases[] = {
        {"same", {u" C001 "_s, yuan(u"100"), 50}, false, false},
        {"balance", {u"C001"_s, yuan(u"99.99"), 50}, true, false},
        {"points", {u"C001"_s, yuan(u"100"), 51}, false, true},
        {"both", {u"C001"_s, yuan(u"0"), 0}, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Result<CardCheck::Comparison> r = check.compare(c.card);
        ASSERT_TRUE(r) << r.message.toStdString();
        EXPECT_EQ(r->member.BM, u"M1"_s);
        EXPECT_EQ(r->card.cardNo, u"C001"_s);
        EXPECT_EQ(r->balanceDiffers(), c.balanceDiffers);
        EXPECT_EQ(r->pointsDiffer(), c.pointsDiffer);
        EXPECT_EQ(r->agrees(), !c.balanceDiffers && !c.pointsDiffer);
    }

    // A blank number gets the same not-found message as an unknown one rather than matching some
    // member.
    for (const QString &unknown : {u"C999"_s, u" "_s}) {
        const Result<CardCheck::Comparison> r = check.compare({unknown, yuan(u"1"), 1});
        EXPECT_FALSE(r);
        EXPECT_EQ(r.message, u"此会员不存在"_s);
    }

    const Result<CardCheck::Comparison> both = check.compare({u"C001"_s, yuan(u"80.5"), 70});
    // The card holds 80.5 and 70 against the stored 100 and 50; the question must show all four,
    // with money in two decimals (80.50, 100.00).
    const QString question = CardCheck::differenceQuestion(*both);
    for (const QString &figure : {u"80.50"_s, u"100.00"_s, u"70"_s, u"50"_s})
        EXPECT_TRUE(question.contains(figure)) << question.toStdString();
}

TEST(CardCheck, TakingTheCardsValuesIsLoggedAndKeepsTheLedgerInStep)
{
    Shop s;
    CardCheck check(s.db, s.shop.clock());

    // The logged KCK is card minus stored: 80.50 − 100.00 = −19.50; the same row carries the new
    // balance and points, the member code and the operator.
    ASSERT_TRUE(check.takeCardValues({u"C001"_s, yuan(u"80.50"), 70}, u"前台"_s));
    EXPECT_EQ(s.balance(), yuan(u"80.50"));
    EXPECT_EQ(s.points(), 70);
    const Record row = s.db.row(u"SELECT KCK, KYE, KJF, BM, OPT_MAN FROM KHCARD_LOG "
                                "WHERE KST = 12"_s);
    EXPECT_EQ(Money::fromDb(row.value(u"KCK"_s)), yuan(u"-19.50"));
    EXPECT_EQ(Money::fromDb(row.value(u"KYE"_s)), yuan(u"80.50"));
    EXPECT_EQ(row.value(u"KJF"_s).toLongLong(), 70);
    EXPECT_EQ(row.value(u"BM"_s).toString(), u"M1"_s);
    EXPECT_EQ(row.value(u"OPT_MAN"_s).toString(), u"前台"_s);
    // The corrected balance still follows from the log.
    const std::optional<LedgerCheck> ledger = CheckMemberLedger(s.db, u"C001"_s);
    ASSERT_TRUE(ledger);
    EXPECT_TRUE(ledger->agrees());

    // Values that already agree write nothing.
    ASSERT_TRUE(check.takeCardValues({u"C001"_s, yuan(u"80.5"), 70}, u"前台"_s));
    // 80.5 equals the stored 80.50, so no second KST 12 row is written.
    EXPECT_EQ(s.corrections(), 1);

    // What another desk did since the card was compared is not overwritten
    // with a stale figure: the move is from what the database holds now.
    s.db.exec(u"UPDATE BASE_KH SET KYE = KYE + 20"_s);
    // After the +20 the row holds 100.50, so the move is 10 − 100.50 = −90.50, not 10 − 80.50;
    // ORDER BY ID DESC reads this newest correction.
    ASSERT_TRUE(check.takeCardValues({u"C001"_s, yuan(u"10"), 70}, u"前台"_s));
    EXPECT_EQ(s.balance(), yuan(u"10"));
    EXPECT_EQ(Money::fromDb(s.db.scalar(u"SELECT KCK FROM KHCARD_LOG WHERE KST = 12 "
                                        "ORDER BY ID DESC"_s)),
              yuan(u"-90.50"));
}

TEST(CardCheck, NothingChangesWhenTheCorrectionCannotBeWhole)
{
    Shop s;
    CardCheck check(s.db, s.shop.clock());

    // An unknown card is refused before anything is written.
    const Result<void> unknown = check.takeCardValues({u"C404"_s, yuan(u"1"), 1}, u"x"_s);
    EXPECT_FALSE(unknown);
    EXPECT_EQ(unknown.message, u"此会员不存在"_s);

    {
        // The balance has moved when the points fail: both go back.
        const test::FailingUpdates pointsFail(s.db, u"BASE_KH"_s, u"disk full"_s,
                                              u"NEW.KJF <> OLD.KJF"_s);
        // The trigger fails only updates that change KJF, so the balance has already been updated
        // inside the same transaction when this call fails.
        const Result<void> r = check.takeCardValues({u"C001"_s, yuan(u"5"), 1}, u"x"_s);
        EXPECT_FALSE(r);
        EXPECT_TRUE(r.message.contains(u"disk full"_s)) << r.message.toStdString();
    }
    // Checked once pointsFail is out of scope: balance and points are back to the fixture's 100
    // and 50, and no correction row is left.
    EXPECT_EQ(s.balance(), yuan(u"100"));
    EXPECT_EQ(s.points(), 50);
    EXPECT_EQ(s.corrections(), 0);
}

} // namespace
