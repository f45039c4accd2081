/*
 * Exercises SalesSlips, the sales-slip store, against a temporary shop database that the Cashier
 * fixture fills with card types, services, products, an employee and several card holders. Each
 * test opens slips through the fixture, adds lines with or without a MemberSnapshot, and then
 * checks headers, lines and raw table rows. Shared helpers hide the Result checks: open, member
 * and add record a failed expectation and still return an empty value. dump captures every XS_DAN
 * and XS_CPS row, so a refused or failed operation can be shown to leave storage unchanged. The
 * fixture's clock sits on 2026-12-11, which is why slip numbers read XS20261211 followed by a
 * serial.
 */
#include "core/accounts/card_check.h"
#include "core/cashier/sales_slips.h"
#include "core/settings/app_config.h"
#include "support/card_holders.h"
#include "support/failing_writes.h"
#include "support/money_printers.h"
#include "support/qt_printers.h"
#include "support/scripted_interaction.h"
#include "support/temp_shop.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

#include <functional>
#include <memory>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

using test::Yuan;

// The parse result is dereferenced directly, so this is only given literal rates such as u"0.8".
Rate rate(const char16_t *text)
{
    return *Rate::parse(QString::fromUtf16(text));
}

// A shop with the card types of the card tests and a small catalogue:
//   services F1 洗发 30 (discountable), F2 护理 80 (discountable, 金卡 0.5 for
//   it), F3 头疗 50 (not discountable although 金卡 names 0.6 for it);
//   products P1 洗发水 100 (discountable, 金卡 0.75), P2 发膜 60
//   (discountable), P3 梳子 20 (not discountable).
// Members: 1001 金卡 with one use of F1; 2002 十次卡 with three uses of F2;
// 3003 lost; 5005 钻石卡 (never expires) whose card holds two uses of F3 in
// its first older slot.
struct Cashier
{
    test::TempShop shop;
    Database &db = shop.db();
    AppConfig config;
    SalesSlips slips{db, shop.clock(), config};

    // With prefix XS, pattern YYYYMMDD, 4 digits and no daily restart, the first slip of
    // 2026-12-11 is XS202612110001.
    Cashier()
    {
        config.sales = {u"XS"_s, u"YYYYMMDD"_s, 4, false};
        test::AddCardTypes(db);
        // F1 gets barcode 690001 and every other existing service 690002. F3 is added with FDZ 0,
        // matching the items the comment above calls not discountable, and F4 with FZT 0 is the
        // item that BarcodeEntry expects to add no line from barcode 690004.
        db.exec(u"UPDATE BASE_FW SET FDZ = 1, FZT = 1, FDW = '1001', "
                "FTM = CASE BM WHEN 'F1' THEN '690001' ELSE '690002' END"_s);
        db.exec(u"INSERT INTO BASE_FW (BM, NAME, FJG, FDZ, FZT, FTM) VALUES "
                "('F3', '头疗', 50, 0, 1, '690003'), ('F4', '停用项目', 40, 1, 0, '690004')"_s);
        // Each product is given FKC 10; P3 has FDZ 0 like F3.
        db.exec(
            u"INSERT INTO BASE_CP (BM, NAME, FJG, FDZ, FZT, FTM, FKC) VALUES "
            "('P1', '洗发水', 100, 1, 1, '780001', 10), ('P2', '发膜', 60, 1, 1, '780002', 10), "
            "('P3', '梳子', 20, 0, 1, '780003', 10)"_s);
        // Rows keyed by H1 give the per-item factors of the card that findMember names 金卡; the H3
        // row gives the counted card its 0.7 for F1.
        db.exec(u"INSERT INTO BASE_CARD_ZK (KBM, XMLB, XMBM, FWZK, FWJF) VALUES "
                "('H1', '1001', 'F2', 0.5, 0), ('H1', '1001', 'F3', 0.6, 0), "
                "('H1', '1002', 'P1', 0.75, 0), ('H3', '1001', 'F1', 0.7, 0)"_s);
        // The counted card's general service factor, so that its pricing shows.
        db.exec(u"UPDATE BASE_CARD SET FWZK = 0.95 WHERE BM = 'H3'"_s);
        // Y1 is the one employee with a name; a line edit naming Y404, which has no row here,
        // still stores the code but with an empty name.
        db.exec(u"INSERT INTO BASE_YG (BM, NAME) VALUES ('Y1', '小王')"_s);
        const Clock &clock = shop.clock();
        // Card 1001 holds balance 500, 120 points and one use of F1; the tests call this member
        // gold.
        test::AddCardHolder(db, clock,
                            {u"V1"_s,
                             u"1001"_s,
                             u"张三"_s,
                             u"H1"_s,
                             Yuan(u"500"),
                             120,
                             u"1"_s,
                             {},
                             {{u"F1"_s, 1}}});
        // Card 2002 is of type H3, the counted card, with three uses of F2.
        test::AddCardHolder(
            db, clock,
            {u"V2"_s, u"2002"_s, u"李四"_s, u"H3"_s, Yuan(u"300"), 0, u"1"_s, {}, {{u"F2"_s, 3}}});
        // The counted card runs six months: this one was issued in October.
        db.change(u"UPDATE BASE_KH SET KKDATE = '2026-10-01 10:00:00' WHERE BM = 'V2'"_s);
        test::AddCardHolder(db, clock, {u"V3"_s, u"3003"_s, u"王五"_s, u"H1"_s, Yuan(u"50")});
        // Setting KST to '2' is what makes findMember and memberOf answer "该会员卡号已挂失" for 3003.
        db.change(u"UPDATE BASE_KH SET KST = '2' WHERE BM = 'V3'"_s);
        test::AddCardHolder(db, clock, {u"V5"_s, u"5005"_s, u"赵六"_s, u"H2"_s, Yuan(u"80")});
        // Slot 1 of card 5005 holds F3 with 2 uses; the snapshot reads these back as slotItems[0]
        // and slotUses[0].
        db.change(u"UPDATE BASE_KH SET KJCXM1 = 'F3', KJCXMC1 = 2 WHERE BM = 'V5'"_s);
        // A customer registered without a card.
        db.insert(
            u"INSERT INTO BASE_KH (BM, NAME, CARDNO, KST) VALUES ('V9', '无卡顾客', '', '0')"_s);
    }

    // On failure the expectation is recorded and an empty number comes back, so later steps fail
    // visibly instead of crashing.
    QString open()
    {
        const Result<SlipHeader> h = slips.open(u"收银员"_s);
        EXPECT_TRUE(h.ok()) << h.message.toStdString();
        return h.ok() ? h->DNO : QString();
    }
    MemberSnapshot member(const QString &cardNo)
    {
        // No card reading is passed and the expiry check keeps its default, so only members stored
        // in this shop are found.
        const Result<MemberSnapshot> m = slips.findMember(cardNo, nullptr);
        EXPECT_TRUE(m.ok()) << cardNo.toStdString() << ": " << m.message.toStdString();
        return m.ok() ? *m : MemberSnapshot();
    }
    QVector<SlipLine> add(const QString &dno, LineKind kind, const QStringList &codes,
                          const MemberSnapshot *m)
    {
        const Result<QVector<SlipLine>> r = slips.addItems(dno, kind, codes, m);
        EXPECT_TRUE(r.ok()) << r.message.toStdString();
        return r.ok() ? *r : QVector<SlipLine>();
    }
    QVector<SlipLine> lines(const QString &dno) { return *slips.lines(dno); }
    SlipHeader header(const QString &dno) { return *slips.header(dno); }
    // Writes the settled status and a day straight into XS_DAN, bypassing SalesSlips, the way
    // another desk settling the slip would leave it.
    void settle(const QString &dno)
    {
        db.change(u"UPDATE XS_DAN SET DSTATUS = '1002', RU_DATE = '2026-12-11' WHERE DNO = ?"_s,
                  {dno});
    }
    // Only the slip number is filled; every other header edit keeps its default, so holding with
    // it changes nothing but what holding itself sets.
    HeaderEdits edits(const QString &dno)
    {
        HeaderEdits e;
        e.dno = dno;
        return e;
    }
    // Every slip and line as stored, to show that a refused operation left
    // them as they were.
    QString dump()
    {
        QStringList out;
        for (const QString &table : {u"XS_DAN"_s, u"XS_CPS"_s}) {
            // Rows are ordered by ID and every cell is joined, so any change to any column of any
            // row changes the returned text.
            const Table t = db.table(u"SELECT * FROM %1 ORDER BY ID"_s.arg(table));
            for (int row = 0; row < t.rowCount(); ++row) {
                QStringList cells;
                for (int c = 0; c < t.columnCount(); ++c)
                    cells << t.value(row, c).toString();
                out << table + u": "_s + cells.join(u"|"_s);
            }
        }
        return out.join(u"\n"_s);
    }
};

qint64 count(Database &db, const QString &sql, const QVariantList &values = {})
{
    return db.scalar(sql, values).toLongLong();
}

} // namespace

TEST(SalesSlips, OpenStoresANewWalkInSlipAndClearsLeftoverLines)
{
    Cashier c;
    // Lines left under the next number by a slip that was never stored.
    c.db.insert(u"INSERT INTO XS_CPS (DNO, CP_LB, BM, CP_JG, CP_COU) "
                "VALUES ('XS202612110001', '1001', 'F1', 30, 1)"_s);
    // The leftover line belongs to no XS_DAN row, so the number it carries is still given out, and
    // its lines are cleared.
    const Result<SlipHeader> h = c.slips.open(u"收银员"_s);
    ASSERT_TRUE(h.ok()) << h.message.toStdString();
    EXPECT_EQ(h->DNO, u"XS202612110001"_s);
    EXPECT_EQ(h->DSTATUS, SlipCode::Unsettled);
    EXPECT_EQ(h->KH_TYPE, SlipCode::WalkIn);
    EXPECT_EQ(h->KH_SEX, SlipCode::Male);
    EXPECT_EQ(h->RU_MAN, u"收银员"_s);
    EXPECT_FALSE(h->RU_DATE.isValid());
    EXPECT_EQ(h->M_HJ, Money());
    EXPECT_TRUE(c.lines(h->DNO).isEmpty());
    // The first slip was never held, yet the next open gets serial 0002: each open stores its
    // header and the serial counts it.
    EXPECT_EQ(c.open(), u"XS202612110002"_s);

    // A slip never held is listed nowhere and goes with its lines on
    // "取消"; a held one stays; a settled one too.
    const QString never = c.open();
    c.add(never, LineKind::Service, {u"F1"_s}, nullptr);
    const QString held = c.open();
    c.add(held, LineKind::Service, {u"F1"_s}, nullptr);
    ASSERT_TRUE(c.slips.hold(c.edits(held), nullptr, u"收银员"_s).ok());
    const QString settled = c.open();
    c.add(settled, LineKind::Service, {u"F1"_s}, nullptr);
    c.settle(settled);
    // Only the held and the settled slip are listed; the three slips opened without holding have
    // no RU_DATE.
    EXPECT_EQ(c.slips.today()->rowCount(), 2);

    for (const QString &dno : {never, held, settled})
        EXPECT_TRUE(c.slips.cancel(dno).ok());
    EXPECT_FALSE(c.slips.header(never).ok());
    EXPECT_EQ(count(c.db, u"SELECT COUNT(*) FROM XS_CPS WHERE DNO = ?"_s, {never}), 0);
    EXPECT_EQ(c.lines(held).size(), 1);
    EXPECT_EQ(c.lines(settled).size(), 1);
    // Cancelling a number that does not exist still reports success.
    EXPECT_TRUE(c.slips.cancel(u"XS-none"_s).ok());
}

TEST(SalesSlips, TwoDesksOpeningAlternatelyGetDistinctNumbers)
{
    for (const bool daily : {false, true}) {
        SCOPED_TRACE(daily ? "daily restart" : "running serial");
        Cashier c;
        c.config.sales.dailyRestart = daily;
        // A second connection on the same database file plays the other desk; the two SalesSlips
        // objects share nothing but the stored rows.
        Database other;
        QString error;
        ASSERT_TRUE(other.open(c.db.location(), &error)) << error.toStdString();
        SalesSlips otherDesk(other, c.shop.clock(), c.config);
        QSet<QString> numbers;
        for (int i = 0; i < 6; ++i) {
            // Odd iterations use the other desk, so every open follows one made by the other
            // connection.
            SalesSlips &desk = i % 2 ? otherDesk : c.slips;
            const Result<SlipHeader> h = desk.open(u"收银员"_s);
            ASSERT_TRUE(h.ok()) << h.message.toStdString();
            numbers.insert(h->DNO);
            // Some are held: with the daily restart those count for the serial.
            if (i % 3 == 0) {
                ASSERT_TRUE(desk.addItems(h->DNO, LineKind::Service, {u"F1"_s}, nullptr).ok());
                ASSERT_TRUE(desk.hold(c.edits(h->DNO), nullptr, u"收银员"_s).ok());
            }
        }
        // Six distinct numbers and six headers: no open reused a number the other desk had just
        // taken.
        EXPECT_EQ(numbers.size(), 6);
        EXPECT_EQ(count(c.db, u"SELECT COUNT(*) FROM XS_DAN"_s), 6);
    }
}

TEST(SalesSlips, DailyRestartCountsOnlySlipsHeldToday)
{
    Cashier c;
    c.config.sales.dailyRestart = true;
    c.db.insert(u"INSERT INTO XS_DAN (DNO, RU_DATE, DSTATUS) "
                "VALUES ('XS202612100042', '2026-12-10', '1002')"_s);
    // The serial 0042 of 2026-12-10 is ignored once the serial restarts each day, so today begins
    // at 0001.
    EXPECT_EQ(c.open(), u"XS202612110001"_s);
    // A slip held today under a later serial: the next one follows it, also
    // when the day is stored without a time.
    c.db.insert(u"INSERT INTO XS_DAN (DNO, RU_DATE, DSTATUS) "
                "VALUES ('XS202612110005', '2026-12-11', '1001')"_s);
    EXPECT_EQ(c.open(), u"XS202612110006"_s);
}

TEST(SalesSlips, FindMemberChecksInOrder)
{
    struct Case
    {
        // icSet and isYD are copied into the config; lastRead is the card reading handed to
        // findMember; checkExpiry is its third argument.
        const char *what;
        QString cardNo;
        QDateTime now;
        int icSet;
        bool isYD;
        std::optional<CardReading> lastRead;
        bool checkExpiry;
        QString message; // empty: found
        QString name;
    };
    const QDateTime today = QDateTime(QDate(2026, 12, 11), QTime(9, 30));
    const CardReading read{u"9999"_s, Yuan(u"88.5"), 7};
    const CardReading otherRead{u"8888"_s, Yuan(u"1"), 1};
    const QString unknown = u"会员卡号不存在"_s;
    // The typed number is trimmed before use: " " is treated as empty and " 9999" matches the
    // reading for 9999. An other-shop card is found only with icSet 2, isYD true and a reading
    // whose number equals the typed one; if any of these is missing, the unknown-card message
    // comes back.
    const Case cases[] = {
        {"empty number", u" "_s, today, 2, true, std::nullopt, true, unknown, {}},
        {"unknown card", u"9999"_s, today, 0, true, read, true, unknown, {}},
        {"other shop's card just read", u" 9999"_s, today, 2, true, read, true, {}, u"异店卡"_s},
        {"other card on the reader", u"9999"_s, today, 2, true, otherRead, true, unknown, {}},
        {"nothing read", u"9999"_s, today, 2, true, std::nullopt, true, unknown, {}},
        {"no reader configured", u"9999"_s, today, 1, true, read, true, unknown, {}},
        {"cross-shop cards off", u"9999"_s, today, 2, false, read, true, unknown, {}},
        {"lost card", u"3003"_s, today, 0, false, std::nullopt, true, u"该会员卡号已挂失"_s, {}},
        {"last day of validity",
         u"1001"_s,
         QDateTime(QDate(2027, 1, 2), QTime(23, 59)),
         0,
         false,
         std::nullopt,
         true,
         {},
         u"张三"_s},
        {"day after expiry",
         u"1001"_s,
         QDateTime(QDate(2027, 1, 3), QTime(0, 1)),
         0,
         false,
         std::nullopt,
         true,
         u"该会员卡号已到期"_s,
         {}},
        {"expired, listed slip",
         u"1001"_s,
         QDateTime(QDate(2027, 1, 3), QTime(0, 1)),
         0,
         false,
         std::nullopt,
         false,
         {},
         u"张三"_s},
        {"never expires",
         u"5005"_s,
         QDateTime(QDate(2040, 1, 1), QTime(8, 0)),
         0,
         false,
         std::nullopt,
         true,
         {},
         u"赵六"_s},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        // A fresh Cashier per case keeps the clock and config changes of one case away from the
        // next.
        Cashier c;
        c.shop.clock().set(k.now);
        c.config.icSet = k.icSet;
        c.config.isYD = k.isYD;
        const Result<MemberSnapshot> m =
            c.slips.findMember(k.cardNo, k.lastRead ? &*k.lastRead : nullptr, k.checkExpiry);
        if (!k.message.isEmpty()) {
            EXPECT_FALSE(m.ok());
            EXPECT_EQ(m.message, k.message);
            continue;
        }
        ASSERT_TRUE(m.ok()) << m.message.toStdString();
        EXPECT_EQ(m->name, k.name);
    }

    Cashier c;
    c.config.icSet = 2;
    c.config.isYD = true;
    // An other-shop member is built from the reading alone: memberCode "0", the reading's balance
    // of 88.5 and its 7 points, and no service discount.
    const MemberSnapshot other = *c.slips.findMember(u"9999"_s, &read);
    EXPECT_TRUE(other.otherShop);
    EXPECT_EQ(other.memberCode, u"0"_s);
    EXPECT_EQ(other.cardNo, u"9999"_s);
    EXPECT_EQ(other.balance, Yuan(u"88.5"));
    EXPECT_EQ(other.points, 7);
    EXPECT_EQ(other.serviceDiscount, Rate::one());
    EXPECT_EQ(other.kind(), CustomerKind::StoredValue);

    // Face value and the 0.8 and 0.9 discounts come from card type H1 as test::AddCardTypes
    // creates it; the validity text is the same last day the expiry cases test.
    const MemberSnapshot gold = c.member(u"1001"_s);
    EXPECT_EQ(gold.memberCode, u"V1"_s);
    EXPECT_EQ(gold.sexName, u"女"_s);
    EXPECT_EQ(gold.cardType, u"H1"_s);
    EXPECT_EQ(gold.cardTypeName, u"金卡"_s);
    EXPECT_EQ(gold.cardCategory, SlipCode::StoredValueCard);
    EXPECT_EQ(gold.kind(), CustomerKind::StoredValue);
    EXPECT_EQ(gold.faceValue, Yuan(u"1000"));
    EXPECT_EQ(gold.balance, Yuan(u"500"));
    EXPECT_EQ(gold.points, 120);
    EXPECT_EQ(gold.uses, 1);
    EXPECT_EQ(gold.serviceDiscount, rate(u"0.8"));
    EXPECT_EQ(gold.productDiscount, rate(u"0.9"));
    EXPECT_EQ(gold.validityText, u"2027-01-02"_s);
    EXPECT_FALSE(gold.otherShop);
    EXPECT_EQ(c.member(u"2002"_s).kind(), CustomerKind::Counted);
    const MemberSnapshot diamond = c.member(u"5005"_s);
    // Card 5005 is of type H2, whose validity shows as "无期限" and which the "never expires" case
    // finds even in 2040.
    EXPECT_EQ(diamond.validityText, u"无期限"_s);
    EXPECT_EQ(diamond.slotItems[0], u"F3"_s);
    EXPECT_EQ(diamond.slotUses[0], 2);
}

TEST(SalesSlips, NewLinesArePricedForTheCustomer)
{
    Cashier c;
    const MemberSnapshot gold = c.member(u"1001"_s);
    const MemberSnapshot counted = c.member(u"2002"_s);
    // The reader settings are changed only after gold and counted are looked up; they matter just
    // for the other-shop lookup below.
    c.config.icSet = 2;
    c.config.isYD = true;
    const CardReading read{u"9999"_s, Yuan(u"100"), 0};
    const MemberSnapshot other = *c.slips.findMember(u"9999"_s, &read);
    struct Case
    {
        const char *what;
        const MemberSnapshot *member;
        LineKind kind;
        QString item;
        Rate factor;
    };
    // Each case adds one line to a new slip. A non-discountable item gets factor 1 whatever the
    // card names; otherwise a per-item factor beats the card's general one, e.g. F2 on 金卡 is 0.5
    // rather than 0.8.
    const Case cases[] = {
        {"walk-in, discountable service", nullptr, LineKind::Service, u"F2"_s, Rate::one()},
        {"walk-in, discountable product", nullptr, LineKind::Product, u"P1"_s, Rate::one()},
        {"general service factor", &gold, LineKind::Service, u"F1"_s, rate(u"0.8")},
        {"per-item factor wins", &gold, LineKind::Service, u"F2"_s, rate(u"0.5")},
        {"not discountable despite a per-item factor", &gold, LineKind::Service, u"F3"_s,
         Rate::one()},
        {"per-item product factor", &gold, LineKind::Product, u"P1"_s, rate(u"0.75")},
        {"general product factor", &gold, LineKind::Product, u"P2"_s, rate(u"0.9")},
        {"product not discountable", &gold, LineKind::Product, u"P3"_s, Rate::one()},
        {"counted card: its per-item factor", &counted, LineKind::Service, u"F1"_s, rate(u"0.7")},
        {"counted card: its general factor", &counted, LineKind::Product, u"P2"_s, Rate::one()},
        {"counted card: not discountable", &counted, LineKind::Service, u"F3"_s, Rate::one()},
        {"other shop's card", &other, LineKind::Service, u"F1"_s, Rate::one()},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        const QString dno = c.open();
        const QVector<SlipLine> added = c.add(dno, k.kind, {k.item}, k.member);
        ASSERT_EQ(added.size(), 1);
        EXPECT_EQ(added[0].factor, k.factor);
        EXPECT_EQ(added[0].quantity, 1);
        EXPECT_EQ(added[0].kind, k.kind);
    }
    // The counted card's general service factor, on a line its uses pay for.
    const QString dno = c.open();
    // F2 is covered by one of card 2002's three uses, so the line is counted and totals 0, while
    // its factor still shows the 0.95 set in the fixture.
    const QVector<SlipLine> f2 = c.add(dno, LineKind::Service, {u"F2"_s}, &counted);
    EXPECT_EQ(f2[0].factor, rate(u"0.95"));
    EXPECT_TRUE(f2[0].counted);
    EXPECT_EQ(f2[0].total(), Money());

    // Item, unit, price and the columns a new line starts with.
    const QString slip = c.open();
    // Products are added before the service, yet lines come back services first.
    c.add(slip, LineKind::Product, {u"P1"_s, u"P2"_s}, &gold);
    c.add(slip, LineKind::Service, {u"F2"_s}, &gold);
    const QVector<SlipLine> lines = c.lines(slip);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].BM, u"F2"_s); // services first
    EXPECT_EQ(lines[0].name, u"护理"_s);
    EXPECT_EQ(lines[0].unitName, u"次"_s);
    EXPECT_EQ(lines[0].price, Yuan(u"80"));
    // 80 × 0.5 = 40; then P1 100 × 0.75 = 75 and P2 60 × 0.9 = 54, so products make 129 and the
    // slip 169.
    EXPECT_EQ(lines[0].total(), Yuan(u"40"));
    EXPECT_EQ(lines[1].BM, u"P1"_s);
    EXPECT_EQ(lines[1].total(), Yuan(u"75"));
    EXPECT_EQ(lines[2].BM, u"P2"_s);
    EXPECT_EQ(lines[2].total(), Yuan(u"54"));
    EXPECT_EQ(count(c.db, u"SELECT TC1 FROM XS_CPS WHERE ID = ?"_s, {lines[1].id}), 100);
    // The header's sums follow the lines.
    const SlipHeader h = c.header(slip);
    EXPECT_EQ(h.M_FWS, Yuan(u"40"));
    EXPECT_EQ(h.M_CPS, Yuan(u"129"));
    EXPECT_EQ(h.M_HJ, Yuan(u"169"));
    EXPECT_EQ(h.M_YS, Yuan(u"169"));
    EXPECT_EQ(c.slips.totals(lines).total(), Yuan(u"169"));

    // One unknown code makes the whole addItems call fail.
    const Result<QVector<SlipLine>> missing =
        c.slips.addItems(slip, LineKind::Service, {u"F1"_s, u"NOPE"_s}, &gold);
    EXPECT_FALSE(missing.ok());
    EXPECT_EQ(c.lines(slip).size(), 3); // neither line of the refused add
}

TEST(SalesSlips, AttachingAndWalkInRepriceEveryLineKeepingCountedFlags)
{
    Cashier c;
    const MemberSnapshot gold = c.member(u"1001"_s);
    const QString dno = c.open();
    c.add(dno, LineKind::Service, {u"F1"_s, u"F2"_s, u"F3"_s}, nullptr);
    c.add(dno, LineKind::Product, {u"P1"_s, u"P2"_s}, nullptr);
    // At walk-in prices: 30 + 80 + 50 + 100 + 60 = 320.
    EXPECT_EQ(c.header(dno).M_HJ, Yuan(u"320"));

    // Attaching fills the header from the snapshot and reprices every existing line with the
    // member's factors.
    const Result<SlipHeader> attached = c.slips.attachMember(dno, gold, u"前台"_s);
    ASSERT_TRUE(attached.ok()) << attached.message.toStdString();
    EXPECT_EQ(attached->KH_ID, u"V1"_s);
    EXPECT_EQ(attached->CARDNO, u"1001"_s);
    EXPECT_EQ(attached->KH_NAME, u"张三"_s);
    EXPECT_EQ(attached->KH_SEX, u"1002"_s);
    EXPECT_EQ(attached->KH_TEL, u"13900139000"_s);
    EXPECT_EQ(attached->KH_TYPE, SlipCode::Member);
    EXPECT_EQ(attached->JS_TYPE, SlipCode::StoredValueCard);
    EXPECT_EQ(attached->KH_QK, 1);
    EXPECT_EQ(attached->RU_MAN, u"前台"_s);
    // 30×0.8 + 80×0.5 + 50 + 100×0.75 + 60×0.9
    EXPECT_EQ(attached->M_HJ, Yuan(u"243"));
    QVector<Rate> factors;
    for (const SlipLine &l : c.lines(dno))
        factors << l.factor;
    EXPECT_EQ(factors, (QVector<Rate>{rate(u"0.8"), rate(u"0.5"), Rate::one(), rate(u"0.75"),
                                      rate(u"0.9")}));
    // Lines added before the member came are not counted afterwards.
    EXPECT_FALSE(c.lines(dno)[0].counted);

    // A counted line added now stays counted on "散客消费", at factor 1.
    const QVector<SlipLine> counted = c.add(dno, LineKind::Service, {u"F1"_s}, &gold);
    ASSERT_TRUE(counted[0].counted);
    const Result<SlipHeader> walkIn = c.slips.makeWalkIn(dno, u"收银员"_s);
    ASSERT_TRUE(walkIn.ok()) << walkIn.message.toStdString();
    EXPECT_EQ(walkIn->KH_TYPE, SlipCode::WalkIn);
    EXPECT_EQ(walkIn->KH_QK, 0);
    EXPECT_TRUE(walkIn->CARDNO.isEmpty());
    EXPECT_TRUE(walkIn->KH_ID.isEmpty());
    EXPECT_TRUE(walkIn->KH_NAME.isEmpty());
    // All factors go back to 1, and the counted F1 line still totals 0, so the sum is again 320
    // and not 350.
    EXPECT_EQ(walkIn->M_HJ, Yuan(u"320"));
    for (const SlipLine &l : c.lines(dno)) {
        EXPECT_EQ(l.factor, Rate::one()) << l.BM.toStdString();
        EXPECT_EQ(l.counted, l.id == counted[0].id) << l.BM.toStdString();
    }
    // A counted line with nobody to pay it from blocks holding the slip.
    EXPECT_TRUE(*c.slips.hasShortage(dno, nullptr));

    // A settled slip keeps its customer and prices.
    c.settle(dno);
    const QString before = c.dump();
    // Both calls are refused with the settled message; the dump below shows neither touched a row.
    EXPECT_EQ(c.slips.attachMember(dno, gold, u"前台"_s).message, u"对应单据已结算，不能操作"_s);
    EXPECT_EQ(c.slips.makeWalkIn(dno, u"前台"_s).message, u"对应单据已结算，不能操作"_s);
    EXPECT_EQ(c.dump(), before);
}

TEST(SalesSlips, CountedUsesAreNeverPromisedTwice)
{
    Cashier c;
    const MemberSnapshot gold = c.member(u"1001"_s); // one use of F1
    const QString dno = c.open();
    // Two lines of the same service with one use left.
    const QVector<SlipLine> two = c.add(dno, LineKind::Service, {u"F1"_s, u"F1"_s}, &gold);
    ASSERT_EQ(two.size(), 2);
    EXPECT_TRUE(two[0].counted);
    EXPECT_FALSE(two[1].counted);
    EXPECT_EQ(two[0].total(), Money());
    EXPECT_EQ(two[1].total(), Yuan(u"24"));
    // With the only use already promised to the first line, none is left for another.
    EXPECT_EQ(*c.slips.availableUses(dno, gold, u"F1"_s), 0);
    EXPECT_FALSE(*c.slips.hasShortage(dno, &gold));

    // Raising the counted quantity past what is left is a shortage that
    // holding refuses; correcting it clears it.
    LineEdit more;
    more.quantity = 2;
    const Result<LineChange> raised = c.slips.updateLine(two[0].id, more, &gold);
    ASSERT_TRUE(raised.ok()) << raised.message.toStdString();
    EXPECT_TRUE(raised->shortage);
    // The quantity is saved even though it exceeds the uses; only the shortage flag and the hold
    // checks object.
    EXPECT_EQ(c.lines(dno)[0].quantity, 2); // stored as typed
    EXPECT_EQ(c.slips.checkHold(dno, &gold).message, u"计次余额不足，请重新输入！"_s);
    EXPECT_EQ(c.slips.hold(c.edits(dno), &gold, u"收银员"_s).message,
              u"计次余额不足，请重新输入！"_s);
    // The refused hold leaves the slip without a day, so it is still not held.
    EXPECT_FALSE(c.header(dno).RU_DATE.isValid());
    LineEdit back;
    back.quantity = 1;
    EXPECT_FALSE(c.slips.updateLine(two[0].id, back, &gold)->shortage);
    EXPECT_TRUE(c.slips.checkHold(dno, &gold).ok());

    LineEdit none;
    none.quantity = 0;
    // A quantity of 0 is refused outright rather than stored with a shortage.
    EXPECT_EQ(c.slips.updateLine(two[0].id, none, &gold).message, u"数量必须大于0"_s);

    // Deleting the counted line frees its use for the next line.
    ASSERT_TRUE(c.slips.removeLine(two[0].id).ok());
    EXPECT_EQ(*c.slips.availableUses(dno, gold, u"F1"_s), 1);
    EXPECT_TRUE(c.add(dno, LineKind::Service, {u"F1"_s}, &gold)[0].counted);

    // Uses spent elsewhere since (another desk settled) show at once.
    c.db.change(u"UPDATE BASE_KH_JC SET YC = 0 WHERE BM = 'V1'"_s);
    EXPECT_TRUE(*c.slips.hasShortage(dno, &gold));

    // Items in one of the card's older slots follow the same rule, by
    // barcode as from the picker.
    const MemberSnapshot diamond = c.member(u"5005"_s);
    const QString slot = c.open();
    // Two uses in slot 1 of card 5005: the picked line and the first scan are counted, the second
    // scan is not.
    const QVector<SlipLine> picked = c.add(slot, LineKind::Service, {u"F3"_s}, &diamond);
    const Result<std::optional<SlipLine>> scanned =
        c.slips.addByBarcode(slot, LineKind::Service, u"690003"_s, &diamond);
    const Result<std::optional<SlipLine>> third =
        c.slips.addByBarcode(slot, LineKind::Service, u"690003"_s, &diamond);
    ASSERT_TRUE(scanned.ok() && *scanned && third.ok() && *third);
    EXPECT_TRUE(picked[0].counted);
    EXPECT_TRUE((*scanned)->counted);
    EXPECT_FALSE((*third)->counted);
    EXPECT_EQ(*c.slips.availableUses(slot, diamond, u"F3"_s), 0);
    // No member, no uses: products and walk-in lines are never counted.
    EXPECT_FALSE(c.add(slot, LineKind::Service, {u"F1"_s}, nullptr)[0].counted);
    // gold still holds no use of P1, and products are not counted in any case.
    EXPECT_FALSE(c.add(slot, LineKind::Product, {u"P1"_s}, &gold)[0].counted);

    // Employees and price edits are stored as typed; the totals follow.
    const QString edited = c.open();
    const QVector<SlipLine> line = c.add(edited, LineKind::Service, {u"F2"_s}, nullptr);
    LineEdit e;
    e.price = Yuan(u"90");
    e.quantity = 3;
    e.factor = rate(u"0.9");
    e.employees[0] = u"Y1"_s;
    e.employees[2] = u"Y404"_s;
    ASSERT_TRUE(c.slips.updateLine(line[0].id, e, nullptr).ok());
    const SlipLine stored = c.lines(edited)[0];
    // 90 × 3 × 0.9 = 243, and the header total follows the line.
    EXPECT_EQ(stored.total(), Yuan(u"243"));
    EXPECT_EQ(stored.employees[0], u"Y1"_s);
    EXPECT_EQ(stored.employeeNames[0], u"小王"_s);
    EXPECT_EQ(stored.employees[2], u"Y404"_s);
    EXPECT_TRUE(stored.employeeNames[2].isEmpty());
    EXPECT_EQ(c.header(edited).M_HJ, Yuan(u"243"));
}

TEST(SalesSlips, BarcodeEntry)
{
    Cashier c;
    const QString dno = c.open();
    // A code of spaces counts as empty and is refused with a message.
    EXPECT_EQ(c.slips.addByBarcode(dno, LineKind::Service, u"  "_s, nullptr).message,
              u"请输入条码"_s);
    // A disabled item and an unknown code: no line, no message.
    for (const QString &code : {u"690004"_s, u"000000"_s}) {
        const Result<std::optional<SlipLine>> r =
            c.slips.addByBarcode(dno, LineKind::Service, code, nullptr);
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        EXPECT_FALSE(r->has_value());
    }
    // Products are found among products only.
    const Result<std::optional<SlipLine>> product =
        c.slips.addByBarcode(dno, LineKind::Product, u"780002"_s, nullptr);
    ASSERT_TRUE(product.ok() && product->has_value());
    EXPECT_EQ((*product)->BM, u"P2"_s);
    // A product barcode scanned as a service finds nothing, so the slip still has only the P2
    // line.
    EXPECT_FALSE(c.slips.addByBarcode(dno, LineKind::Service, u"780002"_s, nullptr)->has_value());
    EXPECT_EQ(c.lines(dno).size(), 1);

    c.settle(dno);
    // The settled check comes before the empty-code check: an empty code on a settled slip gets
    // the settled message.
    EXPECT_EQ(c.slips.addByBarcode(dno, LineKind::Service, u""_s, nullptr).message,
              u"对应单据已结算，不能操作"_s);
}

TEST(SalesSlips, SettledSlipCannotChange)
{
    Cashier c;
    const MemberSnapshot gold = c.member(u"1001"_s);
    const QString dno = c.open();
    const QVector<SlipLine> lines = c.add(dno, LineKind::Service, {u"F1"_s, u"F2"_s}, &gold);
    c.settle(dno);
    const QString before = c.dump();
    const QString settled = u"对应单据已结算，不能操作"_s;
    LineEdit e;
    e.quantity = 5;
    HeaderEdits edits = c.edits(dno);
    edits.memo = u"改"_s;
    // Each changing operation answers with the same settled message.
    EXPECT_EQ(c.slips.addItems(dno, LineKind::Service, {u"F1"_s}, &gold).message, settled);
    EXPECT_EQ(c.slips.updateLine(lines[1].id, e, &gold).message, settled);
    EXPECT_EQ(c.slips.removeLine(lines[0].id).message, settled);
    EXPECT_EQ(c.slips.storeEdits(edits).message, settled);
    EXPECT_EQ(c.slips.hold(edits, &gold, u"收银员"_s).message, settled);
    EXPECT_EQ(c.slips.checkHold(dno, &gold).message, settled);
    test::ScriptedInteraction ui;
    // remove has its own refusal text and returns it without asking the question.
    EXPECT_EQ(c.slips.remove(dno, ui).message, u"单据已结算，不能删除"_s);
    EXPECT_TRUE(ui.shown.isEmpty()); // refused before asking
    EXPECT_EQ(c.dump(), before);
}

TEST(SalesSlips, HoldStoresTheEditsAndTheDay)
{
    Cashier c;
    const QString dno = c.open();
    // An empty slip can neither pass checkHold nor be held.
    EXPECT_EQ(c.slips.checkHold(dno, nullptr).message, u"消费明细为空"_s);
    EXPECT_EQ(c.slips.hold(c.edits(dno), nullptr, u"收银员"_s).message, u"消费明细为空"_s);
    c.add(dno, LineKind::Service, {u"F2"_s}, nullptr);
    c.add(dno, LineKind::Product, {u"P3"_s}, nullptr);

    HeaderEdits e = c.edits(dno);
    e.maleGuests = 1;
    e.femaleGuests = 2;
    e.reduction = Yuan(u"10");
    e.amountDue = Yuan(u"90");
    e.memo = u"老顾客"_s;
    e.handNumber = u"S-17"_s;
    // Stored without holding: no day, not listed.
    const Result<SlipHeader> stored = c.slips.storeEdits(e);
    ASSERT_TRUE(stored.ok()) << stored.message.toStdString();
    EXPECT_FALSE(stored->RU_DATE.isValid());
    EXPECT_EQ(c.slips.today()->rowCount(), 0);
    EXPECT_EQ(stored->M_YH, Yuan(u"10"));

    e.amountDue = Yuan(u"89.5");
    e.customerName = u" 林小姐 "_s;
    e.phone = u"13600136000"_s;
    const Result<SlipHeader> held = c.slips.hold(e, nullptr, u"晚班"_s);
    ASSERT_TRUE(held.ok()) << held.message.toStdString();
    EXPECT_EQ(held->RU_DATE, QDate(2026, 12, 11));
    EXPECT_EQ(held->RU_MAN, u"晚班"_s);
    EXPECT_EQ(held->DSTATUS, SlipCode::Unsettled);
    EXPECT_EQ(held->C_MK, 1);
    EXPECT_EQ(held->C_WK, 2);
    EXPECT_EQ(held->M_FWS, Yuan(u"80"));
    EXPECT_EQ(held->M_CPS, Yuan(u"20"));
    // 80 for F2 plus 20 for P3 make 100; the amount due is kept as typed, 89.5.
    EXPECT_EQ(held->M_HJ, Yuan(u"100")); // from the lines, not from the window
    EXPECT_EQ(held->M_YH, Yuan(u"10"));
    EXPECT_EQ(held->M_YS, Yuan(u"89.5")); // as typed
    EXPECT_EQ(held->RU_MEMO, u"老顾客"_s);
    EXPECT_EQ(held->M_SDNO, u"S-17"_s);
    // The customer name is stored trimmed.
    EXPECT_EQ(held->KH_NAME, u"林小姐"_s); // a walk-in's boxes are the slip's own
    EXPECT_EQ(held->KH_TEL, u"13600136000"_s);
    // The day is kept without a time.
    EXPECT_EQ(c.db.scalar(u"SELECT RU_DATE FROM XS_DAN WHERE DNO = ?"_s, {dno}).toString(),
              u"2026-12-11"_s);
    const Table today = *c.slips.today();
    ASSERT_EQ(today.rowCount(), 1);
    EXPECT_EQ(today.value(0, u"DSTATUS_C"), u"未结算"_s);

    // A line change after holding moves the amount due with the total.
    c.add(dno, LineKind::Product, {u"P3"_s}, nullptr);
    EXPECT_EQ(c.header(dno).M_HJ, Yuan(u"120"));
    EXPECT_EQ(c.header(dno).M_YS, Yuan(u"110"));
}

TEST(SalesSlips, RemoveAsksAndDeletesHeaderAndLinesTogether)
{
    Cashier c;
    const QString dno = c.open();
    c.add(dno, LineKind::Service, {u"F1"_s, u"F2"_s}, nullptr);

    test::ScriptedInteraction no;
    no.answers = {false};
    // Declining still reports success, but with false, and leaves both lines.
    const Result<bool> kept = c.slips.remove(dno, no);
    ASSERT_TRUE(kept.ok());
    EXPECT_FALSE(*kept);
    EXPECT_EQ(no.shown, QStringList{u"ask:您是否确定删除此单据"_s});
    EXPECT_EQ(c.lines(dno).size(), 2);

    // Settled by another desk while the question was open: nothing goes.
    struct SettlingMeanwhile : test::ScriptedInteraction
    {
        std::function<void()> meanwhile;
        bool ask(const QString &text) override
        {
            meanwhile();
            return test::ScriptedInteraction::ask(text);
        }
    } racing;
    // The slip is settled inside ask, so remove must read the status again after the answer,
    // before deleting.
    racing.meanwhile = [&] { c.settle(dno); };
    EXPECT_EQ(c.slips.remove(dno, racing).message, u"单据已结算，不能删除"_s);
    EXPECT_EQ(c.lines(dno).size(), 2);

    // Putting back the status an open slip has makes it removable again.
    c.db.change(u"UPDATE XS_DAN SET DSTATUS = '1001' WHERE DNO = ?"_s, {dno});
    // No answers are scripted, and the slip is deleted, so an empty script answers the question
    // with yes.
    test::ScriptedInteraction yes;
    const Result<bool> gone = c.slips.remove(dno, yes);
    ASSERT_TRUE(gone.ok()) << gone.message.toStdString();
    EXPECT_TRUE(*gone);
    EXPECT_EQ(count(c.db, u"SELECT COUNT(*) FROM XS_DAN WHERE DNO = ?"_s, {dno}), 0);
    EXPECT_EQ(count(c.db, u"SELECT COUNT(*) FROM XS_CPS WHERE DNO = ?"_s, {dno}), 0);
}

// Each operation writing several rows leaves everything as it was when one
// of its statements fails.
TEST(SalesSlips, FailedWritesLeaveSlipsAsTheyWere)
{
    struct Case
    {
        const char *what;
        // fail switches on failing writes for one table and returns a guard whose deleter switches
        // them off again.
        std::function<std::unique_ptr<void, void (*)(void *)>(Database &)> fail;
        std::function<bool(Cashier &, const QString &)> run; // true when it reported success
    };
    using Guard = std::unique_ptr<void, void (*)(void *)>;
    const auto updates = [](const QString &table, const QString &when) {
        return [table, when](Database &db) {
            // The condition given in when limits which updates of the table fail.
            return Guard(new test::FailingUpdates(db, table, u"磁盘已满"_s, when),
                         [](void *p) { delete static_cast<test::FailingUpdates *>(p); });
        };
    };
    const auto deletes = [](const QString &table) {
        return [table](Database &db) {
            return Guard(new test::FailingDeletes(db, table, u"磁盘已满"_s),
                         [](void *p) { delete static_cast<test::FailingDeletes *>(p); });
        };
    };
    const Case cases[] = {
        {"hold: storing the day fails after the edits",
         updates(u"XS_DAN"_s, u"NEW.RU_DATE IS NOT NULL"_s),
         [](Cashier &c, const QString &dno) {
             HeaderEdits e = c.edits(dno);
             e.memo = u"x"_s;
             return c.slips.hold(e, nullptr, u"收银员"_s).ok();
         }},
        {"attach: re-pricing a line fails after the header", updates(u"XS_CPS"_s, {}),
         [](Cashier &c, const QString &dno) {
             return c.slips.attachMember(dno, c.member(u"1001"_s), u"收银员"_s).ok();
         }},
        {"walk-in: the lines fail after the header", updates(u"XS_CPS"_s, {}),
         [](Cashier &c, const QString &dno) { return c.slips.makeWalkIn(dno, u"收银员"_s).ok(); }},
        {"remove: the header fails after the lines", deletes(u"XS_DAN"_s),
         [](Cashier &c, const QString &dno) {
             test::ScriptedInteraction yes;
             return c.slips.remove(dno, yes).ok();
         }},
        {"cancel: the header fails after the lines", deletes(u"XS_DAN"_s),
         [](Cashier &c, const QString &dno) { return c.slips.cancel(dno).ok(); }},
        {"store edits: the totals fail", updates(u"XS_DAN"_s, {}),
         [](Cashier &c, const QString &dno) { return c.slips.storeEdits(c.edits(dno)).ok(); }},
        {"remove line: the totals fail after the delete", updates(u"XS_DAN"_s, {}),
         [](Cashier &c, const QString &dno) {
             return c.slips.removeLine(c.lines(dno).first().id).ok();
         }},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        Cashier c;
        const QString dno = c.open();
        c.add(dno, LineKind::Service, {u"F1"_s, u"F2"_s}, nullptr);
        c.add(dno, LineKind::Product, {u"P1"_s}, nullptr);
        const QString before = c.dump();
        {
            // The braces end the failing writes before the tables are dumped and compared.
            const Guard failing = k.fail(c.db);
            EXPECT_FALSE(k.run(c, dno));
        }
        EXPECT_EQ(c.dump(), before);
    }
}

TEST(SalesSlips, SearchByFieldAndDays)
{
    Cashier c;
    // Slips of earlier days, one stored with a time of day as older data is.
    c.db.exec(u"INSERT INTO XS_DAN (DNO, RU_DATE, DSTATUS, KH_TYPE, KH_SEX, KH_NAME, CARDNO, "
              "KH_TEL, M_SDNO, M_HJ) VALUES "
              "('XS202612090001', '2026-12-09', '1002', '1001', '1002', 'Anna', '1001', "
              "'13900139000', 'S-1', 10), "
              "('XS202612100001', '2026-12-10 18:00:00', '1002', '1002', '1001', '', '', '', "
              "'S_2', 20), "
              "('XS202612100002', '2026-12-10', '1001', '1001', '1002', '李四', '2002', "
              "'13800138000', 'S%3', 30)"_s);
    struct Case
    {
        const char *what;
        SlipSearchField field;
        QString text;
        QDate from, to;
        QStringList expected;
    };
    const QDate d9(2026, 12, 9), d10(2026, 12, 10);
    // from and to take in whole days at both ends: a search for 12-10 finds the 18:00 slip, and
    // one for 12-09 does not reach into 12-10.
    const Case cases[] = {
        {"one day, both storage forms",
         SlipSearchField::Number,
         {},
         d10,
         d10,
         {u"XS202612100001"_s, u"XS202612100002"_s}},
        {"through the day, not the day after",
         SlipSearchField::Number,
         {},
         d9,
         d9,
         {u"XS202612090001"_s}},
        {"number anywhere", SlipSearchField::Number, u"100002"_s, d9, d10, {u"XS202612100002"_s}},
        {"card number", SlipSearchField::CardNo, u"200"_s, d9, d10, {u"XS202612100002"_s}},
        {"name, any case", SlipSearchField::Name, u"anN"_s, d9, d10, {u"XS202612090001"_s}},
        {"phone", SlipSearchField::Phone, u"0139"_s, d9, d10, {u"XS202612090001"_s}},
        {"hand number: _ is a character",
         SlipSearchField::HandNumber,
         u"S_"_s,
         d9,
         d10,
         {u"XS202612100001"_s}},
        {"hand number: % is a character",
         SlipSearchField::HandNumber,
         u"%"_s,
         d9,
         d10,
         {u"XS202612100002"_s}},
        {"outside the days", SlipSearchField::Name, u"Anna"_s, d10, d10, {}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        // Rows come back in slip number order, as each expected list is written.
        const Result<Table> found = c.slips.search({k.field, k.text, k.from, k.to});
        ASSERT_TRUE(found.ok()) << found.message.toStdString();
        QStringList numbers;
        for (int row = 0; row < found->rowCount(); ++row)
            numbers << found->value(row, u"DNO").toString();
        EXPECT_EQ(numbers, k.expected);
    }
    const Table t = *c.slips.search({SlipSearchField::Number, {}, d9, d10});
    for (const char16_t *column :
         {u"DNO",    u"M_SDNO",   u"DSTATUS", u"DSTATUS_C", u"KH_TYPE", u"KH_TYPE_C",
          u"KH_SEX", u"KH_SEX_C", u"KH_NAME", u"M_HJ",      u"M_YH",    u"M_YS",
          u"M_XJ",   u"M_HY",     u"M_XY",    u"M_DJ",      u"M_JF",    u"M_DX",
          u"M_MD",   u"RU_MAN",   u"RU_DATE", u"ID",        u"CARDNO"})
        EXPECT_GE(t.columnIndex(column), 0) << QString::fromUtf16(column).toStdString();
    // Row 0 is the 12-09 slip: the codes stored for it appear as 已结算, 会员 and 女.
    EXPECT_EQ(t.value(0, u"DSTATUS_C"), u"已结算"_s);
    EXPECT_EQ(t.value(0, u"KH_TYPE_C"), u"会员"_s);
    EXPECT_EQ(t.value(0, u"KH_SEX_C"), u"女"_s);
    EXPECT_EQ(t.value(2, u"DSTATUS_C"), u"未结算"_s);
    EXPECT_EQ(t.value(1, u"KH_TYPE_C"), u"散客"_s);
}

// Today's slips are read by the day's index, not by a scan of every slip.
TEST(SalesSlips, TodayListReadsByTheDayIndex)
{
    Cashier c;
    Database &db = c.db;
    const SlipQuery q = SalesSlips::listQuery(
        {SlipSearchField::Number, {}, QDate(2026, 12, 11), QDate(2026, 12, 11)});
    QStringList plan;
    if (db.isPostgres()) {
        // Disabling sequential scans makes the planner choose the index whenever it can use one.
        db.exec(u"SET enable_seqscan = off"_s);
        QString sql = q.sql;
        for (const QVariant &v : q.values)
            sql.replace(sql.indexOf(u'?'), 1, u"'"_s + v.toString() + u"'"_s);
        for (Query r = db.exec(u"EXPLAIN "_s + sql); r.next();)
            plan << r.value(0).toString().trimmed();
        db.exec(u"RESET enable_seqscan"_s);
    } else {
        for (Query r = db.exec(u"EXPLAIN QUERY PLAN "_s + q.sql, q.values); r.next();)
            plan << r.value(3).toString();
    }
    const QString shown = plan.join(u" | "_s);
    EXPECT_TRUE(shown.contains(u"IX_XS_DAN_RU_DATE"_s, Qt::CaseInsensitive)) << shown.toStdString();
    // A plan line reading SCAN D or Seq Scan on xs_dan fails the test.
    EXPECT_FALSE(shown.contains(QRegularExpression(u"SCAN D\\b|Seq Scan on xs_dan"_s)))
        << shown.toStdString();
}

TEST(SalesSlips, MemberOfAListedSlipAndCountedItems)
{
    Cashier c;
    SlipHeader walkIn;
    // An empty header gives a successful result holding no member.
    EXPECT_FALSE(c.slips.memberOf(walkIn)->has_value());

    SlipHeader other;
    other.CARDNO = u"9999"_s;
    other.KH_NAME = SlipCode::OtherShopName;
    // The other-shop name on the header yields a placeholder member built from the card number
    // alone.
    const std::optional<MemberSnapshot> placeholder = *c.slips.memberOf(other);
    ASSERT_TRUE(placeholder.has_value());
    EXPECT_TRUE(placeholder->otherShop);
    EXPECT_EQ(placeholder->memberCode, u"0"_s);
    EXPECT_EQ(placeholder->cardNo, u"9999"_s);

    // No expiry check for a listed slip; a lost card is still refused.
    c.shop.clock().set(QDateTime(QDate(2030, 1, 1), QTime(9, 0)));
    SlipHeader member;
    member.CARDNO = u"1001"_s;
    member.KH_NAME = u"张三"_s;
    const Result<std::optional<MemberSnapshot>> found = c.slips.memberOf(member);
    ASSERT_TRUE(found.ok()) << found.message.toStdString();
    EXPECT_EQ((*found)->memberCode, u"V1"_s);
    member.CARDNO = u"3003"_s;
    // Card 3003 carries the lost status, so its slip's member is refused even without an expiry
    // check.
    EXPECT_EQ(c.slips.memberOf(member).message, u"该会员卡号已挂失"_s);

    // V2's three F2 uses from the fixture show as one row.
    const Table items = *c.slips.countedItems(u"V2"_s);
    ASSERT_EQ(items.rowCount(), 1);
    EXPECT_EQ(items.value(0, u"JCXM"), u"F2"_s);
    EXPECT_EQ(items.value(0, u"JCXM_C"), u"护理"_s);
    EXPECT_EQ(items.value(0, u"YC").toLongLong(), 3);
    EXPECT_EQ(Money::fromDb(items.value(0, u"JG")), Yuan(u"30"));
}
