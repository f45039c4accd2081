#include "core/accounts/member_search.h"
#include "core/base/date_time.h"
#include "support/qt_printers.h"
#include "support/temp_shop.h"

#include <gtest/gtest.h>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

struct Shop
{
    test::TempShop shop;
    Database &db = shop.db();
    MemberSearch search{shop.db()};

    Shop()
    {
        db.exec(u"INSERT INTO BASE_CARD (BM, NAME) VALUES ('H1', '金卡')"_s);
        // ID order is code order: the list shows M5 first.
        add(u"M1"_s, u"C100"_s, u"Anna Li"_s, u"13800001111"_s, u"1"_s, u"100.10"_s,
            u"2026-03-01 09:00:00"_s);
        add(u"M2"_s, u"c200"_s, u"anna-lee"_s, u"13800002222"_s, u"2"_s, u"0.20"_s,
            u"2026-03-02 23:59:59"_s);
        add(u"M3"_s, {}, u"王五"_s, u"13800001111"_s, u"0"_s, u"0"_s, u"2026-03-03 00:00:00"_s);
        add(u"M4"_s, u"X50%"_s, u"赵_六"_s, u"139"_s, u"1"_s, u"5"_s, u"2026-03-04 10:00:00"_s);
        add(u"M5"_s, u"C500"_s, u"ANNA"_s, u"13900005555"_s, u"1"_s, u"1"_s,
            u"2026-03-05 10:00:00"_s);
    }

    void add(const QString &bm, const QString &cardNo, const QString &name, const QString &tel,
             const QString &kst, const QString &kye, const QString &mdate)
    {
        db.exec(u"INSERT INTO BASE_KH (BM, CARDNO, NAME, TEL, KST, KYE, MDATE, HYCARD, SEX) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, 'H1', '1002')"_s,
                {bm, cardNo.isEmpty() ? QVariant() : QVariant(cardNo), name, tel, kst,
                 Money::parse(kye)->toDb(), mdate});
    }
};

QStringList codes(TableCursor cursor)
{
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
        EXPECT_EQ(s.search.totals(f).count, c.found.size());
    }
    EXPECT_EQ(s.search.search(MemberSearchKey::Name, u"  "_s).message, u"请输入关键字"_s);

    MemberSearch::Filter anna;
    anna.key = MemberSearchKey::Name;
    anna.text = u"ANNA"_s;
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
    EXPECT_EQ(codes(s.search.rows(both)), (QStringList{u"M5"_s, u"M2"_s}));
}

TEST(MemberSearch, PinyinSearchOverManyMatchesKeepsOrderAndTotals)
{
    Shop s;
    const int many = 1234; // more than one batch of IDs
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
    EXPECT_EQ(t.balance, Money::fromFen(many));

    f.registeredFrom = QDate(2026, 5, 2);
    f.registeredThrough = QDate(2026, 5, 2);
    EXPECT_EQ(codes(s.search.rows(f)).size(), many / 2);
    EXPECT_EQ(s.search.totals(f).count, many / 2);
    EXPECT_TRUE(s.search.findExact(MemberSearchKey::Pinyin, u"ZS"_s).fetchAll().rowCount() == 0);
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
    EXPECT_EQ(codes(s.search.findExact(MemberSearchKey::Phone, u"13800001111"_s)),
              (QStringList{u"M3"_s, u"M1"_s}));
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
    for (const auto &r : rows)
        s.db.exec(u"INSERT INTO KHCARD_LOG (KST, CARDNO, BM, KH_BM, MDATE) "
                  "VALUES (4, 'C', ?, ?, ?)"_s,
                  {QString::fromUtf8(r[0]), QString::fromUtf8(r[0]), QString::fromUtf8(r[1])});
    const Table t = s.search.cardLog(u"M1"_s, QDate(2026, 3, 1), QDate(2026, 3, 2)).fetchAll();
    ASSERT_EQ(t.rowCount(), 2);
    EXPECT_EQ(t.value(0, u"MDATE").toString(), u"2026-03-01 00:00:00"_s);
    EXPECT_EQ(t.value(1, u"MDATE").toString(), u"2026-03-02 23:59:59"_s);
}
