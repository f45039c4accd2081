/*
 * Tests EmployeeService on a temporary shop with a settable clock. It covers the blank record the
 * service proposes, the checks save makes and their order, the stamping of dates, the carrying of
 * a changed number into linked rows, and removal. The Staff fixture pairs a TempShop with a
 * service built on its database and clock. Its add helper saves a blank record with a given BM,
 * name and YST and returns the new id, or 0 when the save fails. Expected dates follow the shop
 * clock, which some tests move with clock().set.
 */
#include "core/base/date_time.h"
#include "core/staff/employee_service.h"
#include "support/money_printers.h"
#include "support/qt_printers.h"
#include "support/temp_shop.h"

#include <gtest/gtest.h>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

struct Staff
{
    test::TempShop shop;
    EmployeeService service{shop.db(), shop.clock()};

    qint64 add(const QString &bm, const QString &name, const QString &yst = u"1001"_s)
    {
        // Starting from blank stores the proposed defaults, such as the joining and contract
        // dates, with each added row.
        Employee e = service.blank();
        e.BM = bm;
        // KQK is given the same text as BM, matching what blank proposes.
        e.KQK = bm;
        e.NAME = name;
        e.YST = yst;
        const Result<qint64> r = service.save(e, true);
        EXPECT_TRUE(r.ok()) << r.message.toStdString();
        // 0 on failure; the EXPECT above has already recorded the failed save with its message.
        return r.ok() ? *r : 0;
    }
    Employee get(qint64 id) { return *service.find(id); }
};

} // namespace

TEST(EmployeeService, ProposalFollowsTheLargestNumber)
{
    Staff s;
    // Empty register: "Y1", the staff card number mirrors it, and the record
    // starts with today's joining date and a contract of 365 days.
    Employee first = s.service.blank();
    EXPECT_EQ(first.BM, u"Y1"_s);
    EXPECT_EQ(first.KQK, u"Y1"_s);
    // The default YRDATE is the fixture clock's day, and YHDQDATE is one year later.
    EXPECT_EQ(first.YRDATE, QDate(2026, 12, 11));
    EXPECT_EQ(first.YHDQDATE, QDate(2027, 12, 11));
    EXPECT_EQ(first.YJBGZ, Money());

    // Numbers compare as numbers: Y10 is larger than Y9, whatever the order.
    s.add(u"Y10"_s, u"张三"_s);
    // Y9 saved after Y10 would win a text comparison, since '9' sorts after '1'; the proposal Y11
    // shows the suffixes are compared as numbers.
    s.add(u"Y9"_s, u"李四"_s);
    EXPECT_EQ(s.service.blank().BM, u"Y11"_s);
    EXPECT_EQ(s.service.blank().KQK, u"Y11"_s);
}

TEST(EmployeeService, SaveChecksInOrder)
{
    Staff s;
    s.add(u"Y1"_s, u"张三"_s);
    const qint64 other = s.add(u"Y2"_s, u"李四"_s);

    struct Case
    {
        const char *what;
        QString bm, name;
        bool isAdd;
        QString message, field;
    };
    // The rows are in check order: the first has both BM and name empty yet reports BM, so the
    // number check runs before the name check.
    const Case cases[] = {
        {"empty number first", u"  "_s, QString(), true, u"员工编号不能为空"_s, u"BM"_s},
        {"empty name", u"Y5"_s, u" "_s, true, u"员工姓名不能为空"_s, u"NAME"_s},
        {"repeated number on add", u"Y1"_s, u"王五"_s, true, u"员工编号重复，请重新录入编码"_s,
         u"BM"_s},
        {"number of another employee on change", u"Y1"_s, u"李四"_s, false,
         u"员工编号重复，请重新录入编码"_s, u"BM"_s},
    };
    for (const Case &c : cases) {
        // Change cases start from the stored Y2 record, so only BM and the name differ from a
        // valid row.
        Employee e = c.isAdd ? s.service.blank() : s.get(other);
        e.BM = c.bm;
        e.NAME = c.name;
        const Result<qint64> r = s.service.save(e, c.isAdd);
        EXPECT_FALSE(r.ok()) << c.what;
        EXPECT_EQ(r.message, c.message) << c.what;
        EXPECT_EQ(r.field, c.field) << c.what;
    }
    // None of the failed saves wrote anything: there are still only the two added rows, and Y2
    // keeps its number.
    EXPECT_EQ(s.shop.db().scalar(u"SELECT COUNT(*) FROM BASE_YG"_s).toInt(), 2);
    EXPECT_EQ(s.get(other).BM, u"Y2"_s);

    // Keeping one's own number is no repeat.
    Employee same = s.get(other);
    same.NAME = u"李四四"_s;
    EXPECT_TRUE(s.service.save(same, false).ok());
    EXPECT_EQ(s.get(other).NAME, u"李四四"_s);
}

TEST(EmployeeService, AddStoresEveryFieldAndStampsDates)
{
    Staff s;
    Employee e = s.service.blank();
    e.BM = u"Y7"_s;
    // On add, an empty KQK is replaced by BM, as the read-back shows.
    e.KQK = QString(); // left empty: follows the number
    e.NAME = u"赵六"_s;
    e.YSEX = u"1002"_s;
    e.YDATE = QDate(1995, 3, 4);
    e.YIDCARD = u"110101199503040021"_s;
    e.YTEL = u"13800000000"_s;
    e.YMAIL = u"zl@example.com"_s;
    e.YQQ = u"123456"_s;
    e.YADD = u"幸福路1号"_s;
    e.YJL = u"2019 学徒\n2022 发型师"_s;
    e.YJBGZ = Money::fromFen(320050);
    e.YXL = u"1005"_s;
    e.YZW = u"1002"_s;
    e.YBM = u"1001"_s;
    e.YPYTYPE = u"1001"_s;
    e.YST = u"1001"_s;
    e.YRDATE = QDate(2026, 12, 1);
    e.YHDQDATE = QDate(2027, 11, 30);
    const Result<qint64> r = s.service.save(e, true);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();

    const Employee got = s.get(*r);
    EXPECT_EQ(got.KQK, u"Y7"_s);
    EXPECT_EQ(got.YSEX, u"1002"_s);
    EXPECT_EQ(got.YDATE, QDate(1995, 3, 4));
    EXPECT_EQ(got.YIDCARD, e.YIDCARD);
    EXPECT_EQ(got.YTEL, e.YTEL);
    EXPECT_EQ(got.YMAIL, e.YMAIL);
    EXPECT_EQ(got.YQQ, e.YQQ);
    EXPECT_EQ(got.YADD, e.YADD);
    EXPECT_EQ(got.YJL, e.YJL);
    EXPECT_EQ(got.YJBGZ, Money::fromFen(320050));
    EXPECT_EQ(got.YXL, u"1005"_s);
    EXPECT_EQ(got.YZW, u"1002"_s);
    EXPECT_EQ(got.YBM, u"1001"_s);
    EXPECT_EQ(got.YPYTYPE, u"1001"_s);
    EXPECT_EQ(got.YRDATE, QDate(2026, 12, 1));
    EXPECT_EQ(got.YHDQDATE, QDate(2027, 11, 30));
    // Created now; the leaving date starts at the contract end.
    EXPECT_EQ(got.YMDATE, QDateTime(QDate(2026, 12, 11), QTime(9, 30, 5)));
    // YLDATE is not set in the record; on add it takes YHDQDATE.
    EXPECT_EQ(got.YLDATE, QDate(2027, 11, 30));

    // The list names the codes.
    const Table rows = s.service.list();
    ASSERT_EQ(rows.rowCount(), 1);
    // list adds a _C column beside each code column holding the name for that code, e.g. YSEX 1002
    // reads 女.
    EXPECT_EQ(rows.value(0, u"YSEX_C"_s).toString(), u"女"_s);
    EXPECT_EQ(rows.value(0, u"YZW_C"_s).toString(), u"发型师"_s);
    EXPECT_EQ(rows.value(0, u"YBM_C"_s).toString(), u"美发部"_s);
    EXPECT_EQ(rows.value(0, u"YST_C"_s).toString(), u"在职"_s);
}

TEST(EmployeeService, LeavingDateOnlyWhenEmployedBecomesLeft)
{
    struct Case
    {
        const char *what;
        QString from, to;
        bool stampsToday;
    };
    // Only a change of YST from 1001 to 1002 stamps the day of the save into YLDATE. Every other
    // pair, including a row that had no YST before, keeps the contract-end value.
    const Case cases[] = {
        {"employed to left", u"1001"_s, u"1002"_s, true},
        {"left stays left", u"1002"_s, u"1002"_s, false},
        {"no status to left", QString(), u"1002"_s, false},
        {"employed stays employed", u"1001"_s, u"1001"_s, false},
        {"left back to employed", u"1002"_s, u"1001"_s, false},
    };
    for (const Case &c : cases) {
        // A fresh shop for each case, so every case starts from the same add at the earlier clock
        // time.
        Staff s;
        s.shop.clock().set(QDateTime(QDate(2026, 1, 5), QTime(8, 0)));
        const qint64 id = s.add(u"Y1"_s, u"张三"_s, c.from);
        const QDate before = s.get(id).YLDATE; // the contract end
        ASSERT_EQ(before, QDate(2027, 1, 5)) << c.what;

        // Moving the clock away from the add day makes a stamped YLDATE distinguishable from the
        // one that was kept.
        s.shop.clock().set(QDateTime(QDate(2026, 12, 11), QTime(9, 30)));
        Employee e = s.get(id);
        e.YST = c.to;
        ASSERT_TRUE(s.service.save(e, false).ok()) << c.what;
        EXPECT_EQ(s.get(id).YLDATE, c.stampsToday ? QDate(2026, 12, 11) : before) << c.what;
        EXPECT_EQ(s.get(id).YST, c.to) << c.what;
    }

    // Added directly as left: the leaving date is the contract end.
    Staff s;
    const qint64 id = s.add(u"Y1"_s, u"张三"_s, u"1002"_s);
    // Added directly with YST 1002, YLDATE stays the contract end that blank proposed, one year
    // after the default clock day.
    EXPECT_EQ(s.get(id).YLDATE, QDate(2027, 12, 11));
}

TEST(EmployeeService, ChangedNumberTakesCardNumberAndAccountsAlong)
{
    Staff s;
    Database &db = s.shop.db();
    const qint64 id = s.add(u"Y1"_s, u"张三"_s);
    const qint64 keeper = s.add(u"Y2"_s, u"李四"_s);
    // Gives keeper a KQK of its own, so it no longer equals its BM.
    db.exec(u"UPDATE BASE_YG SET KQK = 'C-0042' WHERE ID = ?"_s, {keeper});
    // The BASE_USER row refers to Y1 through UID and is expected to follow the new number.
    db.exec(u"INSERT INTO BASE_USER (NAME, UID) VALUES ('zhang', 'Y1')"_s);
    // History written under the old number stays as it was.
    db.exec(u"INSERT INTO XS_CPS (DNO, TC_MAN1) VALUES ('XS1', 'Y1')"_s);

    Employee e = s.get(id);
    e.BM = u"Y100"_s; // the screen's card number field still shows the stored mirror
    ASSERT_TRUE(s.service.save(e, false).ok());
    EXPECT_EQ(s.get(id).BM, u"Y100"_s);
    // KQK followed the change because it equalled the old BM.
    EXPECT_EQ(s.get(id).KQK, u"Y100"_s);
    EXPECT_EQ(db.scalar(u"SELECT UID FROM BASE_USER WHERE NAME = 'zhang'"_s).toString(), u"Y100"_s);
    EXPECT_EQ(db.scalar(u"SELECT TC_MAN1 FROM XS_CPS WHERE DNO = 'XS1'"_s).toString(), u"Y1"_s);

    // A card number of its own is kept when the number changes.
    Employee k = s.get(keeper);
    k.BM = u"Y200"_s;
    ASSERT_TRUE(s.service.save(k, false).ok());
    // keeper's KQK differed from its BM, so it is left as it was.
    EXPECT_EQ(s.get(keeper).KQK, u"C-0042"_s);
}

TEST(EmployeeService, RemoveDeletesTheRowOnly)
{
    Staff s;
    const qint64 id = s.add(u"Y1"_s, u"张三"_s);
    s.add(u"Y2"_s, u"李四"_s);
    // remove deletes only this employee; the other one still lists.
    ASSERT_TRUE(s.service.remove(id).ok());
    EXPECT_FALSE(s.service.find(id).has_value());
    EXPECT_EQ(s.service.list().rowCount(), 1);
}
