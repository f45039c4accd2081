/*
 * Exercises MemberSearch against a temporary shop database seeded by the Shop fixture, which each
 * test builds afresh so no test sees another's rows. The tests cover the lazily read member list
 * and its totals, keyword search, registration-day filtering, the prefix lookup, a member's slips,
 * exact lookups that yield card numbers, and a member's card log. Expected orders put the most
 * recently inserted member or slip first, while the card log runs oldest first. Found rows are
 * compared through the codes helper, which drains a cursor and keeps its BM column.
 */
#include "core/accounts/member_search.h"
#include "core/base/date_time.h"
#include "core/base/password_hash.h"
#include "core/shopdb/member_pinyin.h"
#include "core/shopdb/schema.h"
#include "support/qt_printers.h"
#include "support/temp_shop.h"

#include <QCoreApplication>
#include <QScopeGuard>

#include <gtest/gtest.h>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

struct Shop
{
    test::TempShop shop;
    // Declared after shop, so this reference and the MemberSearch below bind to a database that is
    // already built; putting them first would hand them an unconstructed TempShop.
    Database &db = shop.db();
    MemberSearch search{shop.db()};

    Shop()
    {
        // The card type every added member points at through HYCARD; the list is expected to show
        // its NAME as HYCARD_C.
        db.exec(u"INSERT INTO BASE_CARD (BM, NAME) VALUES ('H1', '金卡')"_s);
        // ID order is code order: the list shows M5 first.
        add(u"M1"_s, u"C100"_s, u"Anna Li"_s, u"13800001111"_s, u"1"_s, u"100.10"_s,
            u"2026-03-01 09:00:00"_s);
        add(u"M2"_s, u"c200"_s, u"anna-lee"_s, u"13800002222"_s, u"2"_s, u"0.20"_s,
            u"2026-03-02 23:59:59"_s);
        // M3 has no card number and shares M1's phone, which the exact lookups below rely on.
        add(u"M3"_s, {}, u"王五"_s, u"13800001111"_s, u"0"_s, u"0"_s, u"2026-03-03 00:00:00"_s);
        // M4's card number and name hold "%" and "_" so the searches can show these match only
        // themselves.
        add(u"M4"_s, u"X50%"_s, u"赵_六"_s, u"139"_s, u"1"_s, u"5"_s, u"2026-03-04 10:00:00"_s);
        add(u"M5"_s, u"C500"_s, u"ANNA"_s, u"13900005555"_s, u"1"_s, u"1"_s,
            u"2026-03-05 10:00:00"_s);
    }

    // An empty cardNo is stored as NULL, making the member a customer without a card; kye must
    // parse as money, since the parsed optional is dereferenced directly.
    void add(const QString &bm, const QString &cardNo, const QString &name, const QString &tel,
             const QString &kst, const QString &kye, const QString &mdate)
    {
        // PY as every writer of NAME keeps it.
        db.exec(u"INSERT INTO BASE_KH (BM, CARDNO, NAME, PY, TEL, KST, KYE, MDATE, HYCARD, SEX) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'H1', '1002')"_s,
                {bm, cardNo.isEmpty() ? QVariant() : QVariant(cardNo), name, MemberPinyin(name),
                 tel, kst, Money::parse(kye)->toDb(), mdate});
    }
};

QStringList codes(TableCursor cursor)
{
    // Takes the cursor by value and reads all the rows it has left.
    const Table t = cursor.fetchAll();
    QStringList out;
    for (int r = 0; r < t.rowCount(); ++r)
        out << t.value(r, u"BM").toString();
    return out;
}

} // namespace

TEST(MemberSearch, ListShowsNamesNewestFirstAndReadsLazily)
{
    Shop s;
    TableCursor all = s.search.list();
    EXPECT_TRUE(all.isOpen());
    // Reads only two rows, so the fetchAll below yields the remaining three of the five members.
    const Table first = all.fetch(2);
    ASSERT_EQ(first.rowCount(), 2);
    EXPECT_EQ(first.value(0, u"BM").toString(), u"M5"_s);
    EXPECT_EQ(first.value(0, u"HYCARD_C").toString(), u"金卡"_s);
    EXPECT_EQ(first.value(0, u"SEX_C").toString(), u"女"_s);
    EXPECT_EQ(first.value(0, u"KST_C").toString(), u"正常"_s);
    EXPECT_EQ(first.value(1, u"KST_C").toString(), u"正常"_s);
    EXPECT_FALSE(all.atEnd());
    EXPECT_EQ(all.fetchAll().rowCount(), 3);

    const MemberSearch::Totals t = s.search.totals({});
    // An empty filter covers every member: 100.10 + 0.20 + 0 + 5 + 1 = 106.30.
    EXPECT_EQ(t.count, 5);
    EXPECT_EQ(t.balance, *Money::parse(u"106.30"));
}

TEST(MemberSearch, SearchesByEachKeyIgnoringCase)
{
    Shop s;
    struct Case
    {
        const char *what;
        MemberSearchKey key;
        QString text;
        QStringList found;
    };
    const Case cases[] = {
        {"name, any case", MemberSearchKey::Name, u"anna"_s, {u"M5"_s, u"M2"_s, u"M1"_s}},
        {"name, inside", MemberSearchKey::Name, u" LEE "_s, {u"M2"_s}},
        {"name, Chinese", MemberSearchKey::Name, u"王"_s, {u"M3"_s}},
        {"underscore is no wildcard", MemberSearchKey::Name, u"_"_s, {u"M4"_s}},
        {"card number, any case", MemberSearchKey::CardNo, u"C"_s, {u"M5"_s, u"M2"_s, u"M1"_s}},
        {"percent is no wildcard", MemberSearchKey::CardNo, u"0%"_s, {u"M4"_s}},
        {"phone", MemberSearchKey::Phone, u"1111"_s, {u"M3"_s, u"M1"_s}},
        {"code", MemberSearchKey::Code, u"m4"_s, {u"M4"_s}},
        {"pinyin initials", MemberSearchKey::Pinyin, u"ww"_s, {u"M3"_s}},
        {"pinyin skips punctuation", MemberSearchKey::Pinyin, u"ZL"_s, {u"M4"_s}},
        {"pinyin of Latin names", MemberSearchKey::Pinyin, u"al"_s, {u"M2"_s, u"M1"_s}},
        {"nothing", MemberSearchKey::Name, u"nobody"_s, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Result<TableCursor> r = s.search.search(c.key, c.text);
        ASSERT_TRUE(r);
        EXPECT_EQ(codes(std::move(*r.value)), c.found);
        MemberSearch::Filter f;
        f.key = c.key;
        f.text = c.text;
        // The totals for a filter must count the same rows the search returns.
        EXPECT_EQ(s.search.totals(f).count, c.found.size());
    }
    // Blank text is refused with a message rather than listing everyone.
    EXPECT_EQ(s.search.search(MemberSearchKey::Name, u"  "_s).message, u"请输入关键字"_s);

    MemberSearch::Filter anna;
    anna.key = MemberSearchKey::Name;
    anna.text = u"ANNA"_s;
    // Only M1, M2 and M5 match, so the balance is 100.10 + 0.20 + 1 = 101.30.
    EXPECT_EQ(s.search.totals(anna).balance, *Money::parse(u"101.30"));
}

TEST(MemberSearch, RegistrationDaysAreWholeDays)
{
    Shop s;
    struct Case
    {
        const char *what;
        QDate from, through;
        QStringList found;
    };
    // Both bounds are whole days: M2 at 23:59:59 on 2 March counts on that day, and M3 at midnight
    // counts on 3 March, not on the 2nd.
    const Case cases[] = {
        {"one day, to its last second", QDate(2026, 3, 2), QDate(2026, 3, 2), {u"M2"_s}},
        {"midnight belongs to its day", QDate(2026, 3, 3), QDate(2026, 3, 3), {u"M3"_s}},
        {"three days", QDate(2026, 3, 1), QDate(2026, 3, 3), {u"M3"_s, u"M2"_s, u"M1"_s}},
        {"none", QDate(2026, 4, 1), QDate(2026, 4, 30), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        MemberSearch::Filter f;
        f.registeredFrom = c.from;
        f.registeredThrough = c.through;
        EXPECT_EQ(codes(s.search.rows(f)), c.found);
    }
    MemberSearch::Filter both;
    both.key = MemberSearchKey::Name;
    both.text = u"anna"_s;
    both.registeredFrom = QDate(2026, 3, 2);
    both.registeredThrough = QDate(2026, 3, 5);
    // The key and the dates combine: "anna" matches M1, M2 and M5, and starting on 2 March drops
    // M1.
    EXPECT_EQ(codes(s.search.rows(both)), (QStringList{u"M5"_s, u"M2"_s}));
}

TEST(MemberSearch, PinyinSearchOverManyMatchesKeepsOrderAndTotals)
{
    Shop s;
    const int many = 1234;
    // One transaction around all 1234 inserts; odd i register on 1 May, even i on 2 May.
    s.db.transact([&] {
        for (int i = 0; i < many; ++i)
            s.add(u"Z%1"_s.arg(i), u"Z%1"_s.arg(i), u"张三"_s, u"1"_s, u"1"_s, u"0.01"_s,
                  i % 2 ? u"2026-05-01 08:00:00"_s : u"2026-05-02 08:00:00"_s);
    });
    MemberSearch::Filter f;
    f.key = MemberSearchKey::Pinyin;
    f.text = u"zs"_s;
    const QStringList found = codes(s.search.rows(f));
    ASSERT_EQ(found.size(), many);
    EXPECT_EQ(found.front(), u"Z%1"_s.arg(many - 1));
    EXPECT_EQ(found.back(), u"Z0"_s);
    const MemberSearch::Totals t = s.search.totals(f);
    EXPECT_EQ(t.count, many);
    // Each member holds 0.01, so 1234 members hold 1234 fen, 12.34.
    EXPECT_EQ(t.balance, Money::fromFen(many));

    f.registeredFrom = QDate(2026, 5, 2);
    f.registeredThrough = QDate(2026, 5, 2);
    // The even i from 0 to 1232 are 617 members, half of 1234.
    EXPECT_EQ(codes(s.search.rows(f)).size(), many / 2);
    EXPECT_EQ(s.search.totals(f).count, many / 2);
    EXPECT_TRUE(s.search.findExact(MemberSearchKey::Pinyin, u"ZS"_s).fetchAll().rowCount() == 0);
}

// The front desk's lookup by the start of a name or of its initials: a range
// over an index, which must find exactly the values that begin with the
// text, in any letter case, with "%" and "_" as plain characters.
TEST(MemberSearch, PrefixLookupFindsWhatBeginsWithTheText)
{
    Shop s;
    // Added after M1 to M5, so in the expected orders they come before them.
    const auto add = [&](const QString &bm, const QString &name) {
        s.add(bm, {}, name, u"1"_s, u"0"_s, u"0"_s, u"2026-03-06 10:00:00"_s);
    };
    add(u"M6"_s, u"A_B"_s);
    add(u"M7"_s, u"AXB"_s);
    add(u"M8"_s, u"A%C"_s);
    add(u"M9"_s, u"张三"_s);
    add(u"M10"_s, u"张三丰"_s);
    add(u"M11"_s, u"章子怡"_s);
    add(u"M12"_s, u"张"_s);

    using Key = MemberSearch::PrefixKey;
    struct Case
    {
        const char *what;
        Key key;
        QString text;
        QStringList found;
    };
    // Text is trimmed at both ends but an inner space stays, so " ANNA L " finds only "Anna Li";
    // case is ignored, and blank or empty text finds nothing.
    const Case cases[] = {
        {"name, any case", Key::Name, u"anna"_s, {u"M5"_s, u"M2"_s, u"M1"_s}},
        {"name, to its end", Key::Name, u" ANNA L "_s, {u"M1"_s}},
        {"name, not from inside", Key::Name, u"nna"_s, {}},
        {"name, Chinese", Key::Name, u"张三"_s, {u"M10"_s, u"M9"_s}},
        {"name, one character", Key::Name, u"张"_s, {u"M12"_s, u"M10"_s, u"M9"_s}},
        {"name, the whole of it", Key::Name, u"张三丰"_s, {u"M10"_s}},
        {"name, longer than any", Key::Name, u"张三丰丰"_s, {}},
        {"underscore is no wildcard", Key::Name, u"a_"_s, {u"M6"_s}},
        {"percent is no wildcard", Key::Name, u"A%"_s, {u"M8"_s}},
        {"a wildcard alone", Key::Name, u"%"_s, {}},
        {"underscore inside a name", Key::Name, u"赵_"_s, {u"M4"_s}},
        {"initials", Key::Pinyin, u"zs"_s, {u"M10"_s, u"M9"_s}},
        {"initials, more letters", Key::Pinyin, u"ZSF"_s, {u"M10"_s}},
        {"initials, first letter",
         Key::Pinyin,
         u"Z"_s,
         {u"M12"_s, u"M11"_s, u"M10"_s, u"M9"_s, u"M4"_s}},
        {"initials skip punctuation", Key::Pinyin, u"ZL"_s, {u"M4"_s}},
        {"initials of Latin names", Key::Pinyin, u"annal"_s, {u"M2"_s, u"M1"_s}},
        {"initials, not from inside", Key::Pinyin, u"S"_s, {}},
        {"initials hold no wildcard", Key::Pinyin, u"A_"_s, {}},
        {"empty name", Key::Name, u""_s, {}},
        {"blank initials", Key::Pinyin, u"  "_s, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(codes(s.search.findByPrefix(c.key, c.text)), c.found);
    }

    // At most the limit, the newest of the matches; the rows are the list's.
    const Table two = s.search.findByPrefix(Key::Name, u"a"_s, 2).fetchAll();
    // With a limit of 2 only the two newest of the six names beginning with "a" come back.
    ASSERT_EQ(two.rowCount(), 2);
    EXPECT_EQ(two.value(0, u"BM").toString(), u"M8"_s);
    EXPECT_EQ(two.value(1, u"BM").toString(), u"M7"_s);
    EXPECT_EQ(
        s.search.findByPrefix(Key::Name, u"anna"_s).fetchAll().value(0, u"HYCARD_C").toString(),
        u"金卡"_s);
    EXPECT_EQ(codes(s.search.findByPrefix(Key::Name, u"a"_s)),
              (QStringList{u"M8"_s, u"M7"_s, u"M6"_s, u"M5"_s, u"M2"_s, u"M1"_s}));
}

// A server set up with a language's collation sorts "ÁB" between "AB" and
// "AB" followed by anything: a range in that order is no prefix. The lookup
// compares in byte order, whatever the database's collation.
TEST(MemberSearch, PrefixLookupIgnoresTheServersCollation)
{
    // Only a server database can be given a collation other than byte order.
    if (!test::TempShop::onServer())
        GTEST_SKIP() << "SQLite compares text as bytes";
    PasswordHash::setIterationsForTests(1000); // the seed's admin password
    Database &admin = test::TempShop::serverAdmin();
    // The process id keeps concurrent runs apart, and the drop clears a database left by an
    // earlier run that stopped early.
    const QString name = u"velora_icu_%1"_s.arg(QCoreApplication::applicationPid());
    admin.exec(u"DROP DATABASE IF EXISTS %1"_s.arg(name));
    // Created from template0 with the ICU root locale, whose order is not byte order for accented
    // letters.
    admin.exec(
        u"CREATE DATABASE %1 TEMPLATE template0 LOCALE_PROVIDER icu ICU_LOCALE 'und'"_s.arg(name));
    {
        Database db;
        // Closes the connection before dropping, since a database with an open session can't be
        // dropped; a DbError is reported as a failure instead of leaving the guard.
        const auto dropped = qScopeGuard([&] {
            db.close();
            try {
                admin.exec(u"DROP DATABASE IF EXISTS %1"_s.arg(name));
            } catch (const DbError &e) {
                ADD_FAILURE() << e.message().toStdString();
            }
        });
        ASSERT_TRUE(db.open(test::TempShop::serverDatabase(name)));
        ASSERT_TRUE(PrepareDatabase(db).ok());
        // Each row's code is its name, so codes shows which names were found.
        for (const QString &n : {u"ÁB"_s, u"ab"_s, u"AC"_s})
            db.exec(u"INSERT INTO BASE_KH (BM, NAME, PY) VALUES (?, ?, ?)"_s,
                    {n, n, MemberPinyin(n)});
        // The database's own order puts the first two together.
        EXPECT_EQ(db.scalar(u"SELECT COUNT(*) FROM BASE_KH WHERE UPPER(NAME) >= 'AB' "
                            "AND UPPER(NAME) < 'AC'"_s)
                      .toInt(),
                  2);
        const MemberSearch search(db);
        using Key = MemberSearch::PrefixKey;
        // The prefix "ab" finds only "ab", though the database's own order placed "ÁB" in the same
        // range.
        EXPECT_EQ(codes(search.findByPrefix(Key::Name, u"ab"_s)), QStringList{u"ab"_s});
        // Case is still ignored for letters outside ASCII: lower-case "á" finds "ÁB".
        EXPECT_EQ(codes(search.findByPrefix(Key::Name, u"á"_s)), QStringList{u"ÁB"_s});
        EXPECT_EQ(codes(search.findByPrefix(Key::Pinyin, u"a"_s)), (QStringList{u"AC"_s, u"ab"_s}));
    }
}

TEST(MemberSearch, SlipsOfAMemberNewestFirst)
{
    Shop s;
    const char *slips[][3] = {
        {"D1", "M1", "2026-03-01"},
        {"D2", "M2", "2026-03-02"},
        {"D3", "M1", "2026-03-03"},
        {"D4", "M1", "2026-03-01"},
    };
    // M1 has two slips on 1 March, D1 and D4, and D2 belongs to M2.
    for (const auto &d : slips)
        s.db.exec(u"INSERT INTO XS_DAN (DNO, KH_ID, RU_DATE, DSTATUS) VALUES (?, ?, ?, '1002')"_s,
                  {QString::fromUtf8(d[0]), QString::fromUtf8(d[1]), QString::fromUtf8(d[2])});
    const Table t = s.search.slips(u"M1"_s).fetchAll();
    QStringList numbers;
    for (int r = 0; r < t.rowCount(); ++r)
        numbers << t.value(r, u"DNO").toString();
    // Newest date first, and on a tie the later slip first: D4 before D1.
    EXPECT_EQ(numbers, (QStringList{u"D3"_s, u"D4"_s, u"D1"_s}));
    // A member with no slips gives an empty table.
    EXPECT_EQ(s.search.slips(u"M9"_s).fetchAll().rowCount(), 0);
}

TEST(MemberSearch, ExactLookupGivesTheCardNumber)
{
    Shop s;
    struct Case
    {
        const char *what;
        MemberSearchKey key;
        QString text;
        QStringList cards;
    };
    // The text is trimmed and must match a whole value, and only members with a card give a
    // number: M3 shares M1's phone but has none.
    const Case cases[] = {
        {"card number", MemberSearchKey::CardNo, u" C100 "_s, {u"C100"_s}},
        {"card number is exact", MemberSearchKey::CardNo, u"C10"_s, {}},
        {"code", MemberSearchKey::Code, u"M2"_s, {u"c200"_s}},
        {"customer without a card", MemberSearchKey::Code, u"M3"_s, {}},
        {"shared phone: only the card holder",
         MemberSearchKey::Phone,
         u"13800001111"_s,
         {u"C100"_s}},
        {"phone", MemberSearchKey::Phone, u"139"_s, {u"X50%"_s}},
        {"empty", MemberSearchKey::Phone, u""_s, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(s.search.cardNumbersFor(c.key, c.text), c.cards);
    }
    // findExact returns every member with that phone, card or not.
    EXPECT_EQ(codes(s.search.findExact(MemberSearchKey::Phone, u"13800001111"_s)),
              (QStringList{u"M3"_s, u"M1"_s}));
    // Unlike the keyword search, the exact code lookup keeps case, so "m1" finds nothing.
    EXPECT_EQ(codes(s.search.findExact(MemberSearchKey::Code, u"m1"_s)), QStringList{});
}

TEST(MemberSearch, CardLogOfAMemberOverWholeDays)
{
    Shop s;
    const char *rows[][2] = {
        {"M1", "2026-03-01 00:00:00"},
        {"M1", "2026-03-02 23:59:59"},
        {"M1", "2026-03-03 00:00:00"},
        {"M2", "2026-03-02 12:00:00"},
    };
    // BM and KH_BM both take the member code.
    for (const auto &r : rows)
        s.db.exec(u"INSERT INTO KHCARD_LOG (KST, CARDNO, BM, KH_BM, MDATE) "
                  "VALUES (4, 'C', ?, ?, ?)"_s,
                  {QString::fromUtf8(r[0]), QString::fromUtf8(r[0]), QString::fromUtf8(r[1])});
    // 1 to 2 March inclusive: the row at midnight on 3 March and M2's row are left out, and the
    // two kept rows come oldest first.
    const Table t = s.search.cardLog(u"M1"_s, QDate(2026, 3, 1), QDate(2026, 3, 2)).fetchAll();
    ASSERT_EQ(t.rowCount(), 2);
    EXPECT_EQ(t.value(0, u"MDATE").toString(), u"2026-03-01 00:00:00"_s);
    EXPECT_EQ(t.value(1, u"MDATE").toString(), u"2026-03-02 23:59:59"_s);
}
