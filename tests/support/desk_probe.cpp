// One front desk of a shop that several desks share, as a process of its own,
// for tests that run two of these at once on one database (a SQLite file or
// a database on the PostgreSQL test cluster):
//
//   desk_probe LOCATION numbers COUNT
//       takes and stores COUNT sales slip numbers, each in a transaction of
//       its own as a slip save does, and prints each number on a line;
//   desk_probe LOCATION deposits COUNT MEMBER CARD FEN
//       deposits FEN fen COUNT times onto the member through the deposit
//       service, each a "保存" of the deposit window of its own;
//   desk_probe LOCATION mixed DEPOSITS TRANSFERS FROM_MEMBER FROM_CARD
//              TO_MEMBER TO_CARD DEPOSIT_FEN TRANSFER_FEN
//       DEPOSITS deposits of DEPOSIT_FEN fen, by turns onto either member,
//       with TRANSFERS transfers of TRANSFER_FEN fen from FROM_CARD to
//       TO_CARD in between (every third operation while both last), each a
//       "保存" or "转账" of its window through the services;
//   desk_probe LOCATION hold MEMBER FEN
//       begins a sale paid FEN fen from the member's card, prints "ready DNO"
//       half-way through it (slip, lines and payment written, no commit) and
//       waits there to be killed; a line on its input rolls the sale back.
//
// LOCATION is that of desk_location.h. Every command first opens the
// database, prints "open" and waits for a line on its input, so that a test
// can start its desks together. Exit code 0 when done, 1 when something
// failed (the reason on stderr).
#include "core/accounts/member_deposit.h"
#include "core/accounts/member_ledger.h"
#include "core/accounts/member_transfer.h"
#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/db/database.h"
#include "core/settings/doc_numbering.h"
#include "support/desk_location.h"
#include "support/scripted_interaction.h"

#include <QCoreApplication>

#include <cstdio>
#include <optional>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

// The date of every desk's documents: TempShop's.
const QDateTime kNow(QDate(2026, 12, 11), QTime(9, 30, 5));

DocNoRule salesRule()
{
    return {u"XS"_s, u"yyyyMMdd"_s, 4, true};
}

void say(const QString &line)
{
    std::printf("%s\n", qUtf8Printable(line));
    std::fflush(stdout);
}

// Blocks until a line arrives on the input; false when it was closed.
bool waitForLine()
{
    char line[64];
    return std::fgets(line, sizeof line, stdin) != nullptr;
}

// A refusal inside Database::transact: rolls back and ends the run.
template <typename T> T orThrow(Result<T> result)
{
    if (!result.ok())
        throw DbError(result.message);
    return *result;
}

void orThrow(const Result<void> &result)
{
    if (!result.ok())
        throw DbError(result.message);
}

QString storeSlip(Database &db, Money paid)
{
    const QString dno = orThrow(NextDocNo(db, salesRule(), DocKind::Sales, kNow));
    db.insert(u"INSERT INTO XS_DAN (DNO, RU_DATE, DSTATUS, M_HY) VALUES (?, ?, '1001', ?)"_s,
              {dno, DateTimeText::toDb(kNow), paid.toDb()});
    return dno;
}

int numbers(Database &db, int count)
{
    for (int i = 0; i < count; ++i) {
        QString dno;
        db.transact([&] { dno = storeSlip(db, Money()); });
        say(dno);
    }
    return 0;
}

int deposits(Database &db, int count, const QString &member, const QString &card, Money amount)
{
    const FixedClock clock(kNow);
    MemberDeposit deposit(db, clock);
    test::ScriptedInteraction yes;
    DepositInput in;
    in.cardNo = card;
    in.memberCode = member;
    in.deposit = amount;
    in.received = amount;
    for (int i = 0; i < count; ++i)
        orThrow(deposit.save(in, yes, u"收银台"_s));
    return 0;
}

int mixed(Database &db, int depositCount, int transferCount, const QStringList &cards,
          Money depositAmount, Money transferAmount)
{
    const FixedClock clock(kNow);
    MemberDeposit deposit(db, clock);
    MemberTransfer transfer(db, clock);
    test::ScriptedInteraction yes;
    int deposits = 0;
    int transfers = 0;
    for (int i = 0; deposits < depositCount || transfers < transferCount; ++i) {
        if (transfers < transferCount && (i % 3 == 2 || deposits == depositCount)) {
            orThrow(transfer.transfer(cards.at(1), cards.at(3), transferAmount, u"收银台"_s));
            ++transfers;
            continue;
        }
        const int onto = (deposits % 2) * 2; // the paying member, then the other
        DepositInput in;
        in.memberCode = cards.at(onto);
        in.cardNo = cards.at(onto + 1);
        in.deposit = depositAmount;
        in.received = depositAmount;
        orThrow(deposit.save(in, yes, u"收银台"_s));
        ++deposits;
    }
    return 0;
}

int hold(Database &db, const QString &member, Money paid)
{
    const FixedClock clock(kNow);
    MemberLedger ledger(db, clock);
    Transaction tx(db);
    const QString dno = storeSlip(db, paid);
    for (const QString &item : {u"F1"_s, u"F2"_s}) {
        db.insert(
            u"INSERT INTO XS_CPS (DNO, CP_LB, BM, CP_COU, RU_DATE) VALUES (?, '1', ?, 1, ?)"_s,
            {dno, item, DateTimeText::toDb(kNow)});
    }
    orThrow(ledger.moveBalance(member, -paid));
    orThrow(ledger.addSpending(member, paid));
    say(u"ready "_s + dno);
    waitForLine();
    return 0; // rolled back: never committed
}

int usage()
{
    std::fprintf(stderr, "usage: desk_probe --file PATH | --server HOST PORT NAME USER\n"
                         "       numbers COUNT | deposits COUNT MEMBER CARD FEN |"
                         " hold MEMBER FEN |\n"
                         "       mixed DEPOSITS TRANSFERS FROM_MEMBER FROM_CARD TO_MEMBER TO_CARD"
                         " DEPOSIT_FEN TRANSFER_FEN\n");
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const std::optional<DatabaseLocation> location = test::TakeLocation(args);
    if (!location || args.isEmpty())
        return usage();
    const QString command = args.takeFirst();

    Database db;
    QString error;
    if (!db.open(*location, &error)) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(error));
        return 1;
    }
    say(u"open"_s);
    if (!waitForLine())
        return 1;
    try {
        if (command == u"numbers" && args.size() == 1)
            return numbers(db, args.at(0).toInt());
        if (command == u"deposits" && args.size() == 4)
            return deposits(db, args.at(0).toInt(), args.at(1), args.at(2),
                            Money::fromFen(args.at(3).toLongLong()));
        if (command == u"mixed" && args.size() == 8)
            return mixed(db, args.at(0).toInt(), args.at(1).toInt(), args.mid(2, 4),
                         Money::fromFen(args.at(6).toLongLong()),
                         Money::fromFen(args.at(7).toLongLong()));
        if (command == u"hold" && args.size() == 2)
            return hold(db, args.at(0), Money::fromFen(args.at(1).toLongLong()));
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(e.message()));
        return 1;
    }
    return usage();
}
