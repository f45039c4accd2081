/*
 * Exercises TreatmentRecords for both treatment kinds against a throwaway shop database from
 * test::TempShop, whose clock the tests move forward to check time stamps. A record is created
 * with add, fetched with load, edited and written back with save, then listed, searched or
 * removed, so every edit starts from a loaded record. memberForCard and isMemberType are checked
 * against BASE_KH rows inserted directly with SQL, so the tests do not depend on any
 * member-editing code.
 */
#include "core/accounts/treatment_records.h"
#include "support/qt_printers.h"
#include "support/temp_shop.h"

#include <gtest/gtest.h>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

// Reads every row the cursor yields and keeps the ID column in row order, so a comparison with an
// expected list also checks the order of the results.
QList<qint64> ids(TableCursor cursor)
{
    const Table t = cursor.fetchAll();
    QList<qint64> out;
    for (int r = 0; r < t.rowCount(); ++r)
        out << t.value(r, u"ID").toLongLong();
    return out;
}

} // namespace

TEST(TreatmentRecords, AddSaveAndLoadEachKind)
{
    // Each kind gets its own TempShop, so rows and clock time from the first pass cannot leak into
    // the second.
    for (const TreatmentKind kind : {TreatmentKind::Perm, TreatmentKind::Dye}) {
        SCOPED_TRACE(kind == TreatmentKind::Perm ? "perm" : "dye");
        test::TempShop shop;
        TreatmentRecords records(shop.db(), shop.clock(), kind);
        const QDateTime opened = shop.clock().now();

        // The argument becomes KH_TYPE; a new record is stamped with the current clock time, has a
        // zero JG and an ST of 0.
        const Result<qint64> added = records.add(u"1002"_s);
        ASSERT_TRUE(added) << added.message.toStdString();
        TreatmentRecord t = *records.load(*added);
        EXPECT_EQ(t.KH_TYPE, u"1002"_s);
        EXPECT_EQ(t.TF_DATE, opened);
        EXPECT_EQ(t.JG, Money());
        EXPECT_EQ(shop.db().scalar(u"SELECT ST FROM %1"_s.arg(records.table())).toInt(), 0);
        const Table listed = records.list().fetchAll();
        ASSERT_EQ(listed.rowCount(), 1);
        // The list query adds KH_TYPE_C, a label resolved from KH_TYPE, which the stored record
        // itself does not carry.
        EXPECT_EQ(listed.value(0, u"KH_TYPE_C").toString(), u"散客"_s);

        // The surrounding spaces are there to show that save trims KH_NAME.
        t.KH_NAME = u" 李四 "_s;
        t.KH_TEL = u"13900000000"_s;
        t.YY_DATE = QDate(2027, 1, 15);
        t.SJ_MAN = u"Y1"_s;
        t.DXTM = 20;
        t.DXTM2 = 5;
        t.JG = *Money::parse(u"288.80");
        // Each kind exposes 11 detail columns of its own; each is filled with its own name in
        // lower case so that a swapped or dropped value shows up in the comparison.
        const QStringList details = records.detailColumns();
        ASSERT_EQ(details.size(), 11);
        for (const QString &c : details)
            t.details.insert(c, c.toLower());
        // Moving the clock one hour between add and save separates the two stamps: TF_DATE must
        // end up at opened plus 3600 seconds.
        shop.clock().advanceSecs(3600);
        ASSERT_TRUE(records.save(t));

        const TreatmentRecord back = *records.load(t.id);
        EXPECT_EQ(back.KH_NAME, u"李四"_s);
        EXPECT_EQ(back.YY_DATE, QDate(2027, 1, 15));
        EXPECT_EQ(back.SJ_MAN, u"Y1"_s);
        EXPECT_EQ(back.DXTM, 20);
        EXPECT_EQ(back.DXTM2, 5);
        EXPECT_EQ(back.JG, *Money::parse(u"288.80"));
        EXPECT_EQ(back.TF_DATE, opened.addSecs(3600)); // every save stamps the time
        EXPECT_EQ(back.details, t.details);

        // The other kind's columns are not this kind's.
        TreatmentRecord wrong = back;
        // Each kind is given a detail column that only the other kind uses, and the reload
        // afterwards shows that the refused save wrote nothing.
        wrong.details.insert(kind == TreatmentKind::Perm ? u"RFCP"_s : u"TFCP"_s, u"x"_s);
        EXPECT_FALSE(records.save(wrong));
        EXPECT_EQ(records.load(t.id)->details, t.details);

        TreatmentRecord gone = back;
        // An id that was never added makes save fail with its own message instead of silently
        // inserting a row.
        gone.id = 999;
        EXPECT_EQ(records.save(gone).message, u"该记录已不存在"_s);

        // After remove, load returns an empty result for the same id.
        ASSERT_TRUE(records.remove(t.id));
        EXPECT_FALSE(records.load(t.id));
    }
}

TEST(TreatmentRecords, SearchesByCardNameAndPhone)
{
    test::TempShop shop;
    TreatmentRecords records(shop.db(), shop.clock(), TreatmentKind::Dye);
    // Every row starts as KH_TYPE 1001 and is then saved with its card, name and phone, returning
    // the id so the cases can name rows as a, b and c.
    const auto row = [&](const QString &card, const QString &name, const QString &tel) {
        TreatmentRecord t = *records.load(*records.add(u"1001"_s));
        t.KH_CARDNO = card;
        t.KH_NAME = name;
        t.KH_TEL = tel;
        EXPECT_TRUE(records.save(t));
        return t.id;
    };
    const qint64 a = row(u"VIP01"_s, u"Lucy"_s, u"13800001111"_s);
    const qint64 b = row(u"vip02"_s, u"王丽"_s, u"13900002222"_s);
    // Row c has no card number, which the empty search below still has to list.
    const qint64 c = row({}, u"lucy wang"_s, u"1111"_s);

    using Key = TreatmentRecords::SearchKey;
    struct Case
    {
        const char *what;
        Key key;
        QString text;
        QList<qint64> found;
    };
    // Matching is by substring and ignores case, so VIP0 finds both VIP01 and vip02; a percent
    // sign is taken literally and matches nothing; the expected ids are in the order the rows were
    // added.
    const Case cases[] = {
        {"card number, any case", Key::CardNo, u"VIP0"_s, {a, b}},
        {"name, any case", Key::Name, u"LUCY"_s, {a, c}},
        {"name, Chinese", Key::Name, u"丽"_s, {b}},
        {"phone", Key::Phone, u"1111"_s, {a, c}},
        {"nothing", Key::Phone, u"%"_s, {}},
        // An empty value lists every row again, those without a card included.
        {"empty", Key::CardNo, u" "_s, {a, b, c}},
    };
    for (const Case &cs : cases) {
        SCOPED_TRACE(cs.what);
        EXPECT_EQ(ids(records.search(cs.key, cs.text)), cs.found);
    }
}

TEST(TreatmentRecords, CardFillsOnlyFromACardInUse)
{
    test::TempShop shop;
    Database &db = shop.db();
    // KST is 1 for C1, 2 for C2 and 0 for C3; only C1 may fill the record.
    db.exec(u"INSERT INTO BASE_KH (BM, CARDNO, NAME, TEL, SEX, QQ, KST) VALUES "
            "('1', 'C1', '张三', '138', '1001', '10001', '1'), "
            "('2', 'C2', '李四', '139', '1002', '10002', '2'), "
            "('3', 'C3', '王五', '137', '1001', '10003', '0')"_s);
    TreatmentRecords records(db, shop.clock(), TreatmentKind::Perm);

    // The spaces around the number show that the card is trimmed before lookup.
    const auto inUse = records.memberForCard(u" C1 "_s);
    ASSERT_TRUE(inUse) << inUse.message.toStdString();
    EXPECT_EQ(inUse->name, u"张三"_s);
    EXPECT_EQ(inUse->tel, u"138"_s);
    EXPECT_EQ(inUse->sex, u"1001"_s);
    EXPECT_EQ(inUse->qq, u"10001"_s);

    // Nothing to fill, and why: a lost card, a customer without a card, an
    // unknown number, no number.
    const struct
    {
        QString card;
        QString message;
    } refused[] = {
        {u"C2"_s, u"该会员卡号已挂失"_s},
        {u"C3"_s, u"会员卡号不存在"_s},
        {u"C4"_s, u"会员卡号不存在"_s},
        {u"  "_s, u"请输入会员卡号"_s},
    };
    // C3 exists with KST 0 yet gets the same message as the unknown C4; every refusal points the
    // form at KH_CARDNO.
    for (const auto &r : refused) {
        SCOPED_TRACE(r.card.toStdString());
        const auto found = records.memberForCard(r.card);
        EXPECT_FALSE(found);
        EXPECT_EQ(found.message, r.message);
        EXPECT_EQ(found.field, u"KH_CARDNO"_s);
    }

    // Only the code 1001 counts as a member type; 1002 and an empty code do not.
    EXPECT_TRUE(records.isMemberType(u"1001"_s));
    EXPECT_FALSE(records.isMemberType(u"1002"_s));
    EXPECT_FALSE(records.isMemberType(u""_s));
}
