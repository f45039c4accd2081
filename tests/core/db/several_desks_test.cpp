// Several front desks on one shop database, on the SQLite file and on the
// PostgreSQL test cluster alike: each a process of its own as on the shop
// floor (tests/support/desk_probe.cpp), or, where one desk must be caught
// waiting for another, a connection in a thread of its own.
#include "core/accounts/ledger_check.h"
#include "core/accounts/member_ledger.h"
#include "core/base/date_time.h"
#include "core/cards/spending_points.h"
#include "core/catalog/catalog_categories.h"
#include "core/catalog/catalog_items.h"
#include "core/catalog/suppliers.h"
#include "core/db/sql_dialect.h"
#include "core/settings/doc_numbering.h"
#include "core/staff/employee_service.h"
#include "support/desk_location.h"
#include "support/money_printers.h"
#include "support/qt_printers.h"
#include "support/scripted_interaction.h"
#include "support/temp_shop.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QSet>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <vector>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kWaitMs = 60000;

// One desk process working on the test's shop.
class Desk
{
public:
    Desk(const DatabaseLocation &where, const QStringList &command)
    {
        m_process.setProgram(QString::fromUtf8(VELORA_DESK_PROBE));
        m_process.setArguments(test::LocationArguments(where) + command);
        m_process.start();
    }
    ~Desk()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    Desk(const Desk &) = delete;
    Desk &operator=(const Desk &) = delete;

    // The next line the desk printed; empty when it ended without one.
    QString nextLine()
    {
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(kWaitMs))
                return {};
        }
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }

    void go()
    {
        m_process.write("go\n");
        m_process.waitForBytesWritten(kWaitMs);
    }

    // Waits for the desk to end, expects it to have succeeded and returns the
    // lines it printed since the last nextLine().
    QStringList finish()
    {
        EXPECT_TRUE(m_process.waitForFinished(kWaitMs));
        const QString err = QString::fromUtf8(m_process.readAllStandardError());
        EXPECT_EQ(m_process.exitStatus(), QProcess::NormalExit) << err.toStdString();
        EXPECT_EQ(m_process.exitCode(), 0) << err.toStdString();
        return QString::fromUtf8(m_process.readAllStandardOutput())
            .split(u'\n', Qt::SkipEmptyParts);
    }

    // SIGKILL: no destructor, no rollback of its own, no goodbye to the server.
    void kill()
    {
        m_process.kill();
        EXPECT_TRUE(m_process.waitForFinished(kWaitMs));
        EXPECT_EQ(m_process.exitStatus(), QProcess::CrashExit);
    }

private:
    QProcess m_process;
};

using Desks = std::vector<std::unique_ptr<Desk>>;

// Starts one desk per command and lets them go at the same moment, once each
// has its connection open.
Desks startTogether(test::TempShop &shop, const std::vector<QStringList> &commands)
{
    Desks desks;
    for (const QStringList &command : commands)
        desks.push_back(std::make_unique<Desk>(shop.db().location(), command));
    for (auto &desk : desks)
        EXPECT_EQ(desk->nextLine(), u"open"_s);
    for (auto &desk : desks)
        desk->go();
    return desks;
}

Money yuan(QStringView text)
{
    const std::optional<Money> m = Money::parse(text);
    EXPECT_TRUE(m.has_value()) << text.toString().toStdString();
    return m.value_or(Money());
}

void addMember(Database &db, const QString &bm, const QString &cardNo, Money balance)
{
    db.exec(u"INSERT INTO BASE_KH (BM, CARDNO, NAME, KST, HYCARD, KKDATE, KYE, XFSUM) "
            "VALUES (?, ?, '张三', '1', 'H1', '2026-01-02 10:00:00', ?, 0)"_s,
            {bm, cardNo, balance.toDb()});
}

// A member whose card was issued with `balance` through the ledger, so that
// the ledger check follows it.
void addIssuedMember(Database &db, const Clock &clock, const QString &bm, const QString &cardNo,
                     Money balance)
{
    addMember(db, bm, cardNo, Money());
    db.transact([&] {
        MemberLedger ledger(db, clock);
        ASSERT_TRUE(ledger.moveBalance(bm, balance).ok());
        CardLogEntry issue;
        issue.operation = CardOperation::Issue;
        issue.cardNo = cardNo;
        issue.credited = balance;
        issue.received = balance;
        ASSERT_TRUE(ledger.writeCardLog(issue).ok());
    });
}

Money balanceOf(Database &db, const QString &bm)
{
    return Money::fromDb(db.scalar(u"SELECT KYE FROM BASE_KH WHERE BM = ?"_s, {bm}));
}

// The slip numbering of the desks (desk_probe.cpp).
const DocNoRule kSales{u"XS"_s, u"yyyyMMdd"_s, 4, true};

// Runs `work` as a second desk, on a connection of its own in a thread of its
// own, while this desk holds its transaction open; commits that transaction
// once the second desk waits for it, and returns when the second desk is done.
// Only the server tells that a desk waits for a lock; on SQLite the second
// desk may also come only after the commit, which that engine's whole-file
// lock makes the same.
void whileHoldingRunSecondDesk(Database &db, Transaction &held,
                               const std::function<void(Database &)> &work)
{
    std::thread second([&db, &work] {
        Database other;
        QString error;
        if (!other.open(db.location(), &error)) {
            ADD_FAILURE() << error.toStdString();
            return;
        }
        work(other);
    });
    if (db.isPostgres()) {
        const QDeadlineTimer deadline(kWaitMs);
        while (db.scalar(u"SELECT COUNT(*) FROM pg_locks WHERE NOT granted"_s).toInt() == 0 &&
               !deadline.hasExpired())
            QThread::yieldCurrentThread();
        EXPECT_FALSE(deadline.hasExpired()) << "the second desk never waited";
    }
    held.commit();
    second.join();
}

} // namespace

// Every slip saved by either desk gets a number of its own: the two take
// turns at the newest number instead of both reading the same one.
TEST(SeveralDesks, TwoDesksSavingSlipsTogetherNeverShareANumber)
{
    test::TempShop shop;
    constexpr int kEach = 500;
    Desks desks = startTogether(
        shop, {{u"numbers"_s, QString::number(kEach)}, {u"numbers"_s, QString::number(kEach)}});
    QSet<QString> taken;
    for (auto &desk : desks) {
        const QStringList numbers = desk->finish();
        EXPECT_EQ(numbers.size(), kEach);
        for (const QString &n : numbers)
            taken.insert(n);
    }
    // The first thousand numbers of the day, each once: none twice, none
    // skipped.
    QSet<QString> expected;
    for (int serial = 1; serial <= 2 * kEach; ++serial)
        expected.insert(u"XS20261211%1"_s.arg(serial, 4, 10, QChar(u'0')));
    EXPECT_EQ(taken, expected);
    const Record stored = shop.db().row(u"SELECT COUNT(*) AS N, COUNT(DISTINCT DNO) AS D "
                                        "FROM XS_DAN WHERE DNO LIKE 'XS20261211%'"_s);
    EXPECT_EQ(stored.value(u"N"_s).toInt(), 2 * kEach);
    EXPECT_EQ(stored.value(u"D"_s).toInt(), 2 * kEach);
}

// Deposits of two desks onto one member all land, to the fen, with their
// points, and each card log row shows the balance its own deposit left.
TEST(SeveralDesks, TwoDesksDepositingOntoOneMemberBothLand)
{
    test::TempShop shop;
    Database &db = shop.db();
    addMember(db, u"M1"_s, u"C001"_s, yuan(u"100"));
    // A point for every whole yuan received: 12.37 earns 12, 0.10 none.
    db.exec(u"INSERT INTO BASE_CARD (BM, NAME, LB, CKJF) VALUES ('H1', '金卡', '1001', 1)"_s);
    constexpr int kEach = 300;
    Desks desks = startTogether(
        shop, {{u"deposits"_s, QString::number(kEach), u"M1"_s, u"C001"_s, u"10"_s},     // 0.10
               {u"deposits"_s, QString::number(kEach), u"M1"_s, u"C001"_s, u"1237"_s}}); // 12.37
    for (auto &desk : desks)
        desk->finish();

    // 100 + 300 x 0.10 + 300 x 12.37
    EXPECT_EQ(balanceOf(db, u"M1"_s), yuan(u"3841.00"));
    EXPECT_EQ(db.scalar(u"SELECT KJF FROM BASE_KH WHERE BM = 'M1'"_s).toLongLong(), kEach * 12);

    int rows = 0;
    int small = 0;
    Money previous = yuan(u"100");
    for (Query q = db.exec(u"SELECT KST, KCK, KYE FROM KHCARD_LOG WHERE CARDNO = 'C001' "
                           "ORDER BY ID"_s);
         q.next();) {
        ++rows;
        EXPECT_EQ(q.value(0).toInt(), static_cast<int>(CardOperation::Deposit));
        const Money credited = Money::fromDb(q.value(1));
        if (credited == yuan(u"0.10"))
            ++small;
        else
            EXPECT_EQ(credited, yuan(u"12.37"));
        const Money after = Money::fromDb(q.value(2));
        EXPECT_EQ(after, previous + credited) << "log row " << rows;
        previous = after;
    }
    EXPECT_EQ(rows, 2 * kEach);
    EXPECT_EQ(small, kEach);
}

// Two desks depositing onto and transferring between the same two members at
// once, 200 deposits and 100 transfers each: no save is refused for a busy
// database (the services wait their turn), every movement is in the card log,
// each balance is the opening one plus what was logged, and the member ledger
// check holds for both.
TEST(SeveralDesks, TwoDesksDepositingAndTransferringBetweenTheSameMembers)
{
    test::TempShop shop;
    Database &db = shop.db();
    // A point for every whole yuan received.
    db.exec(u"INSERT INTO BASE_CARD (BM, NAME, LB, CKJF) VALUES ('H1', '金卡', '1001', 1)"_s);
    addIssuedMember(db, shop.clock(), u"M1"_s, u"C001"_s, yuan(u"1000"));
    addIssuedMember(db, shop.clock(), u"M2"_s, u"C002"_s, yuan(u"1000"));
    constexpr int kDeposits = 200;
    constexpr int kTransfers = 100;
    // The first desk deposits 12.37 and sends 3.33 from M1 to M2, the second
    // deposits 0.10 (no points) and sends 1.01 from M2 to M1.
    Desks desks =
        startTogether(shop, {{u"mixed"_s, QString::number(kDeposits), QString::number(kTransfers),
                              u"M1"_s, u"C001"_s, u"M2"_s, u"C002"_s, u"1237"_s, u"333"_s},
                             {u"mixed"_s, QString::number(kDeposits), QString::number(kTransfers),
                              u"M2"_s, u"C002"_s, u"M1"_s, u"C001"_s, u"10"_s, u"101"_s}});
    for (auto &desk : desks)
        desk->finish();

    // Each member got half of either desk's deposits.
    const Money deposited = yuan(u"12.37").times(100) + yuan(u"0.10").times(100);
    EXPECT_EQ(balanceOf(db, u"M1"_s),
              yuan(u"1000") + deposited - yuan(u"3.33").times(100) + yuan(u"1.01").times(100));
    EXPECT_EQ(balanceOf(db, u"M2"_s),
              yuan(u"1000") + deposited + yuan(u"3.33").times(100) - yuan(u"1.01").times(100));
    for (const QString &bm : {u"M1"_s, u"M2"_s})
        EXPECT_EQ(db.scalar(u"SELECT KJF FROM BASE_KH WHERE BM = ?"_s, {bm}).toLongLong(), 100 * 12)
            << bm.toStdString();

    // Every movement logged once: per card 200 deposits, 100 transfers in and
    // 100 out, and the points of the first desk's deposits.
    for (const QString &card : {u"C001"_s, u"C002"_s}) {
        SCOPED_TRACE(card.toStdString());
        for (const auto &[code, rows] :
             {std::pair{4, kDeposits}, std::pair{8, kTransfers}, std::pair{9, kTransfers}}) {
            EXPECT_EQ(db.scalar(u"SELECT COUNT(*) FROM KHCARD_LOG WHERE CARDNO = ? AND KST = ?"_s,
                                {card, code})
                          .toInt(),
                      rows)
                << "code " << code;
        }
        EXPECT_EQ(
            db.scalar(u"SELECT COUNT(*) FROM JF_LOG WHERE KH_CARDNO = ? AND DJF = -12"_s, {card})
                .toInt(),
            kDeposits / 2);
    }
    for (const QString &card : {u"C001"_s, u"C002"_s}) {
        const std::optional<LedgerCheck> check = CheckMemberLedger(db, card);
        ASSERT_TRUE(check.has_value());
        EXPECT_TRUE(check->expectedBalance && check->expectedPoints) << "left unchecked";
        EXPECT_TRUE(check->agrees())
            << card.toStdString() << ": " << check->balance.toString().toStdString() << " / "
            << check->expectedBalance.value_or(Money()).toString().toStdString() << ", "
            << check->points << " / " << check->expectedPoints.value_or(-1);
    }
    EXPECT_TRUE(FindLedgerDisagreements(db).isEmpty());
}

// A desk that dies in the middle of a sale (power cut, task manager) leaves
// none of it behind, neither holds up the others: the next sale gets the
// number it had taken, and its card payment never happened.
TEST(SeveralDesks, ADeskKilledMidSaleLeavesNothing)
{
    test::TempShop shop;
    Database &db = shop.db();
    addMember(db, u"M1"_s, u"C001"_s, yuan(u"100"));
    QString dno;
    {
        Desks desks = startTogether(shop, {{u"hold"_s, u"M1"_s, u"2500"_s}});
        const QString line = desks.front()->nextLine();
        ASSERT_TRUE(line.startsWith(u"ready "_s)) << line.toStdString();
        dno = line.mid(6);
        EXPECT_EQ(dno, u"XS202612110001"_s);
        desks.front()->kill();
    }

    EXPECT_EQ(db.scalar(u"SELECT COUNT(*) FROM XS_DAN WHERE DNO = ?"_s, {dno}).toInt(), 0);
    EXPECT_EQ(db.scalar(u"SELECT COUNT(*) FROM XS_CPS WHERE DNO = ?"_s, {dno}).toInt(), 0);
    EXPECT_EQ(balanceOf(db, u"M1"_s), yuan(u"100"));
    EXPECT_EQ(Money::fromDb(db.scalar(u"SELECT XFSUM FROM BASE_KH WHERE BM = 'M1'"_s)), Money());

    // This desk saves the same sale at once: the number is free again and
    // the member's row is not held by the dead desk.
    MemberLedger ledger(db, shop.clock());
    QString again;
    db.transact([&] {
        const Result<QString> next = NextDocNo(db, kSales, DocKind::Sales, shop.clock().now());
        ASSERT_TRUE(next.ok()) << next.message.toStdString();
        again = *next;
        db.insert(u"INSERT INTO XS_DAN (DNO, RU_DATE, DSTATUS) VALUES (?, ?, '1001')"_s,
                  {again, DateTimeText::toDb(shop.clock().now())});
        ASSERT_TRUE(ledger.moveBalance(u"M1"_s, -yuan(u"25")));
    });
    EXPECT_EQ(again, dno);
    EXPECT_EQ(balanceOf(db, u"M1"_s), yuan(u"75"));

    // And another desk process goes on numbering after it.
    Desks next = startTogether(shop, {{u"numbers"_s, u"1"_s}});
    EXPECT_EQ(next.front()->finish(), QStringList{u"XS202612110002"_s});
}

// A record's code changed on two desks at once: the second change waits for
// the first and takes along the rows that refer to the record by the code
// the first one left, not by the code it read before.
TEST(SeveralDesks, ACodeChangedOnTwoDesksAtOnceTakesItsReferencesAlong)
{
    struct Case
    {
        const char *what;
        // Adds the record with code X1 and a row referring to it; its ID.
        std::function<qint64(Database &)> add;
        // Gives the record a new code through its editor's operation.
        std::function<Result<qint64>(Database &, const Clock &, qint64, const QString &)> recode;
        // The code the referring row holds.
        QString reference;
    };
    const Case cases[] = {
        {"supplier, its products",
         [](Database &db) {
             db.insert(u"INSERT INTO BASE_CP (BM, NAME, FGHS) VALUES ('P1', '面膜', 'X1')"_s);
             return db.insert(u"INSERT INTO BASE_CJ (BM, NAME, TEL) VALUES ('X1', '甲', '1')"_s);
         },
         [](Database &db, const Clock &clock, qint64 id, const QString &code) {
             Suppliers suppliers(db, clock);
             Supplier s = suppliers.load(id).value_or(Supplier());
             s.code = code;
             return suppliers.save(s);
         },
         u"SELECT FGHS FROM BASE_CP WHERE BM = 'P1'"_s},
        {"service item, the members' counted uses",
         [](Database &db) {
             db.insert(u"INSERT INTO BASE_KH_JC (BM, JCXM, YC) VALUES ('M1', 'X1', 3)"_s);
             return db.insert(u"INSERT INTO BASE_FW (BM, NAME) VALUES ('X1', '洗发')"_s);
         },
         [](Database &db, const Clock &, qint64 id, const QString &code) {
             CatalogItems items(db, ItemKind::Service);
             CatalogItem item = items.load(id).value_or(CatalogItem());
             item.code = code;
             return items.save(item);
         },
         u"SELECT JCXM FROM BASE_KH_JC WHERE BM = 'M1'"_s},
        {"service category, its items",
         [](Database &db) {
             db.insert(u"INSERT INTO BASE_FW (BM, NAME, FLB) VALUES ('F1', '洗发', 'X1')"_s);
             return db.insert(u"INSERT INTO BASE_LB (BM, NAME, FTYPE) VALUES ('X1', '护理', ?)"_s,
                              {static_cast<int>(CategoryKind::Service)});
         },
         [](Database &db, const Clock &, qint64 id, const QString &code) {
             return CatalogCategories(db, CategoryKind::Service).save({id, code, u"护理"_s});
         },
         u"SELECT FLB FROM BASE_FW WHERE BM = 'F1'"_s},
        {"employee, the login account",
         [](Database &db) {
             db.insert(u"INSERT INTO BASE_USER (NAME, PWD, UID) VALUES ('wang', '-', 'X1')"_s);
             return db.insert(u"INSERT INTO BASE_YG (BM, NAME, KQK, YST) "
                              "VALUES ('X1', '王五', 'X1', ?)"_s,
                              {EmployeeService::Employed});
         },
         [](Database &db, const Clock &clock, qint64 id, const QString &code) {
             EmployeeService staff(db, clock);
             Employee e = staff.find(id).value_or(Employee());
             e.BM = code;
             return staff.save(e, false);
         },
         u"SELECT UID FROM BASE_USER WHERE NAME = 'wang'"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        test::TempShop shop;
        Database &db = shop.db();
        const qint64 id = c.add(db);
        Result<qint64> second = Result<qint64>::refuse(u"not run"_s);
        Transaction first(db);
        const Result<qint64> changed = c.recode(db, shop.clock(), id, u"X2"_s);
        ASSERT_TRUE(changed.ok()) << changed.message.toStdString();
        whileHoldingRunSecondDesk(db, first, [&](Database &other) {
            second = c.recode(other, shop.clock(), id, u"X3"_s);
        });
        EXPECT_TRUE(second.ok()) << second.message.toStdString();
        EXPECT_EQ(db.scalar(c.reference).toString(), u"X3"_s);
    }
}

// Spending turned into points on one desk while another desk takes a slip's
// spending back: the conversion counts the spending as the other desk left it.
TEST(SeveralDesks, SpendingIsConvertedAsAnotherDeskLeftIt)
{
    test::TempShop shop;
    Database &db = shop.db();
    addMember(db, u"M1"_s, u"C001"_s, Money());
    db.change(u"UPDATE BASE_KH SET XFSUM = 150, KJF = 0 WHERE BM = 'M1'"_s);

    Result<SpendingConversion> converted = Result<SpendingConversion>::refuse(u"not run"_s);
    Transaction reversal(db);
    ASSERT_TRUE(MemberLedger(db, shop.clock()).addSpending(u"M1"_s, -yuan(u"100")));
    whileHoldingRunSecondDesk(db, reversal, [&](Database &other) {
        test::ScriptedInteraction ui;
        converted = ConvertSpendingToPoints(other, u"100"_s, ui);
    });
    ASSERT_TRUE(converted.ok()) << converted.message.toStdString();
    // 50 left after the reversal: less than one point's worth.
    const Record m = db.row(u"SELECT XFSUM, KJF FROM BASE_KH WHERE BM = 'M1'"_s);
    EXPECT_EQ(Money::fromDb(m.value(u"XFSUM"_s)), yuan(u"50"));
    EXPECT_EQ(m.value(u"KJF"_s).toInt(), 0);
}

// A supplier saved while another desk holds its row past this desk's busy
// timeout: the save is tried again once the other desk lets go, and goes
// through instead of showing the engine's lock error.
TEST(SeveralDesks, ASaveFindingTheDatabaseBusyGoesThroughOnceTheOtherDeskLetsGo)
{
    test::TempShop shop;
    Database &db = shop.db();
    const qint64 id = db.insert(u"INSERT INTO BASE_CJ (BM, NAME, TEL) VALUES ('X1', '甲', '1')"_s);
    // This desk waits a quarter of a second for a lock before it gives up.
    Database desk;
    QString error;
    ASSERT_TRUE(desk.open(db.location(), &error, nullptr, 250)) << error.toStdString();
    Suppliers suppliers(desk, shop.clock());
    Supplier changed = suppliers.load(id).value_or(Supplier());
    changed.name = u"乙"_s;

    // The other desk holds the row (and on SQLite the write lock) until this
    // desk has found it busy and is about to try again.
    std::promise<void> holding;
    std::thread other([&] {
        Database second;
        QString secondError;
        if (!second.open(db.location(), &secondError)) {
            ADD_FAILURE() << secondError.toStdString();
            holding.set_value();
            return;
        }
        Transaction held(second);
        second.scalar(u"SELECT ID FROM BASE_CJ WHERE ID = ?"_s +
                          SqlDialect::forUpdate(second.engine()),
                      {id});
        holding.set_value();
        const QDeadlineTimer deadline(kWaitMs);
        while (desk.busyRetryCount() == 0 && !deadline.hasExpired())
            QThread::yieldCurrentThread();
        EXPECT_FALSE(deadline.hasExpired()) << "this desk never found the database busy";
    }); // rolled back: the other desk only held the row
    holding.get_future().wait();
    const Result<qint64> saved = suppliers.save(changed);
    other.join();

    EXPECT_TRUE(saved.ok()) << saved.message.toStdString();
    EXPECT_GE(desk.busyRetryCount(), 1u);
    EXPECT_EQ(db.scalar(u"SELECT NAME FROM BASE_CJ WHERE ID = ?"_s, {id}).toString(), u"乙"_s);
}
