/*
 * Tests ConvertSpendingToPoints, which turns each member's XFSUM in BASE_KH into KJF points at one
 * point per amount N and keeps the remainder, and SavePointsSettings, which writes the points
 * switch and amount to the config file. Conversion first checks N, then asks for confirmation
 * through the interaction object, then updates members, and a failed row write leaves every member
 * as before. The Members fixture gives each test a fresh shop with rows inserted by card number.
 */
#include "core/cards/spending_points.h"
#include "core/settings/app_config.h"
#include "support/failing_writes.h"
#include "support/qt_printers.h"
#include "support/scripted_interaction.h"
#include "support/temp_shop.h"

#include <gtest/gtest.h>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kQuestion = u"是否确定将总消费金额转换为积分,该操作确定后不能恢复，请慎重选择？"_s;

struct Members
{
    test::TempShop shop;
    Database &db = shop.db();

    // The card number is also used as BM, and a null QVariant stores NULL for XFSUM.
    void add(const QString &card, double kjf, QVariant xfsum)
    {
        db.exec(u"INSERT INTO BASE_KH (BM, CARDNO, KJF, XFSUM) VALUES (?, ?, ?, ?)"_s,
                {card, card, kjf, xfsum});
    }
    // A NULL column reads back as 0.0.
    double value(const QString &card, const QString &column)
    {
        return db.scalar(u"SELECT %1 FROM BASE_KH WHERE CARDNO = ?"_s.arg(column), {card})
            .toDouble();
    }
};

} // namespace

TEST(SpendingPoints, ConvertsWholeAmountsAndKeepsTheRest)
{
    Members m;
    m.add(u"A"_s, 3, 250.5); // the worked example: 5 points, 50.5 left
    m.add(u"B"_s, 0, 99.99); // below N: unchanged
    m.add(u"C"_s, 10, 300);  // exactly 3 × N
    m.add(u"D"_s, 1, 0.3);   // 0.3 / 0.1 must give 3, not 2.9999…
    m.add(u"E"_s, 7, QVariant());

    test::ScriptedInteraction ui;
    // With N of 100, only A and C have at least one whole 100 to convert, which gives members 2.
    // A: 250.5 gives 2 points, so KJF goes from 3 to 5 with 50.5 kept; C: 300 gives 3, so KJF goes
    // from 10 to 13 with 0 left.
    const Result<SpendingConversion> r = ConvertSpendingToPoints(m.db, u"100"_s, ui);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_TRUE(r->done);
    EXPECT_EQ(r->members, 2);
    EXPECT_EQ(ui.shown, QStringList{u"ask:"_s + kQuestion});

    EXPECT_EQ(m.value(u"A"_s, u"KJF"_s), 5.0);
    EXPECT_EQ(m.value(u"A"_s, u"XFSUM"_s), 50.5);
    EXPECT_EQ(m.value(u"B"_s, u"KJF"_s), 0.0);
    EXPECT_EQ(m.value(u"B"_s, u"XFSUM"_s), 99.99);
    EXPECT_EQ(m.value(u"C"_s, u"KJF"_s), 13.0);
    EXPECT_EQ(m.value(u"C"_s, u"XFSUM"_s), 0.0);
    EXPECT_EQ(m.value(u"E"_s, u"KJF"_s), 7.0);

    // Running again with N of 0.1 reaches D: 0.3 gives exactly 3 points, so KJF goes from 1 to 4.
    const Result<SpendingConversion> small = ConvertSpendingToPoints(m.db, u"0.1"_s, ui);
    ASSERT_TRUE(small.ok());
    EXPECT_EQ(m.value(u"D"_s, u"KJF"_s), 4.0);
    EXPECT_EQ(m.value(u"D"_s, u"XFSUM"_s), 0.0);
}

// Each member is converted on its own; the figures are those binary
// fractions get wrong, a member who never had points, and spending below zero.
TEST(SpendingPoints, DividesExactlyAndAddsToWhatever)
{
    const struct
    {
        const char *name;
        QVariant kjf;
        QVariant xfsum;
        QString n;
        QVariant points; // KJF afterwards
        double rest;     // XFSUM afterwards
    } cases[] = {
        {"29 by 0.29 is 100 points", 1, 29.0, u"0.29"_s, 101.0, 0},
        {"4.35 by 1.45 is 3 points", 0, 4.35, u"1.45"_s, 3.0, 0},
        {"1.15 by 0.05 is 23 points", 0, 1.15, u"0.05"_s, 23.0, 0},
        {"a fen short of a point keeps it all", 0, 0.28, u"0.29"_s, 0.0, 0.28},
        {"524288.07 by one fen", 0, 524288.07, u"0.01"_s, 52428807.0, 0},
        {"the rest below a point stays", 0, 100.3, u"0.5"_s, 200.0, 0.3},
        {"no points before", QVariant(), 250.5, u"100"_s, 2.0, 50.5},
        {"spending below zero takes points back", 5, -250.5, u"100"_s, 3.0, -50.5},
        {"a typed amount with its currency sign", 0, 1000.0, u"￥1,000"_s, 1.0, 0},
    };
    for (const auto &c : cases) {
        // Each case gets a fresh shop holding a single member A.
        Members m;
        m.db.exec(u"INSERT INTO BASE_KH (BM, CARDNO, KJF, XFSUM) VALUES ('A', 'A', ?, ?)"_s,
                  {c.kjf, c.xfsum});
        test::ScriptedInteraction ui;
        const Result<SpendingConversion> r = ConvertSpendingToPoints(m.db, c.n, ui);
        ASSERT_TRUE(r.ok()) << c.name << ": " << r.message.toStdString();
        EXPECT_EQ(m.value(u"A"_s, u"KJF"_s), c.points.toDouble()) << c.name;
        EXPECT_EQ(m.value(u"A"_s, u"XFSUM"_s), c.rest) << c.name;
    }
}

TEST(SpendingPoints, RefusesAmountsThatCannotDivideAndHonoursNo)
{
    Members m;
    m.add(u"A"_s, 3, 250.5);
    // Zero, negative, empty, non-numeric and very small amounts all get the same refusal, and no
    // question is shown before it.
    for (const QString &bad : {u"0"_s, u"-100"_s, u""_s, u"abc"_s, u"0.0000001"_s}) {
        test::ScriptedInteraction ui;
        const Result<SpendingConversion> r = ConvertSpendingToPoints(m.db, bad, ui);
        EXPECT_FALSE(r.ok()) << bad.toStdString();
        EXPECT_EQ(r.message, u"转换金额必须是大于0的数字"_s);
        EXPECT_TRUE(ui.shown.isEmpty()) << "refused before the question";
    }
    test::ScriptedInteraction no;
    // The answer false declines; the result is still ok, with done false, and nothing is written.
    no.answers = {false};
    const Result<SpendingConversion> declined = ConvertSpendingToPoints(m.db, u"100"_s, no);
    ASSERT_TRUE(declined.ok());
    EXPECT_FALSE(declined->done);
    EXPECT_EQ(m.value(u"A"_s, u"KJF"_s), 3.0);
    EXPECT_EQ(m.value(u"A"_s, u"XFSUM"_s), 250.5);
}

TEST(SpendingPoints, FailureLeavesEveryMemberAsBefore)
{
    Members m;
    m.add(u"A"_s, 3, 250.5);
    m.add(u"B"_s, 0, 120);
    // A member row that cannot be written stops the whole conversion.
    const test::FailingUpdates locked(m.db, u"BASE_KH"_s, u"locked"_s, u"OLD.CARDNO = 'B'"_s);
    test::ScriptedInteraction ui;
    const Result<SpendingConversion> r = ConvertSpendingToPoints(m.db, u"100"_s, ui);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.message.startsWith(u"转换失败"_s));
    EXPECT_EQ(m.value(u"A"_s, u"KJF"_s), 3.0);
    EXPECT_EQ(m.value(u"A"_s, u"XFSUM"_s), 250.5);
}

TEST(SpendingPoints, PointsSettingsAreWrittenToConfig)
{
    test::TempShop shop;
    const QString path = shop.folder().configPath();
    AppConfig config;
    config.printNum = 2; // an unrelated value survives the save

    // A refused amount leaves config.isJEJF as it was.
    const Result<void> bad = SavePointsSettings(path, config, true, u"0"_s);
    EXPECT_FALSE(bad.ok());
    EXPECT_EQ(bad.message, u"每消费金额必须是大于0的数字"_s);
    EXPECT_FALSE(config.isJEJF);

    // The amount is trimmed before it is stored, and printNum, which was never passed in, is still
    // in the file after the save.
    ASSERT_TRUE(SavePointsSettings(path, config, true, u" 50 "_s).ok());
    EXPECT_TRUE(config.isJEJF);
    const AppConfig read = LoadConfig(path);
    EXPECT_TRUE(read.isJEJF);
    EXPECT_EQ(read.JEJF, u"50"_s);
    EXPECT_EQ(read.printNum, 2);

    // Switched off, the amount is kept as typed, even when empty.
    ASSERT_TRUE(SavePointsSettings(path, config, false, QString()).ok());
    EXPECT_FALSE(LoadConfig(path).isJEJF);
}
