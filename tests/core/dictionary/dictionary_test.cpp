#include "core/dictionary/dictionary.h"
#include "support/qt_printers.h"
#include "support/temp_shop.h"

#include <gtest/gtest.h>

using namespace velora;

TEST(Dictionary, NextCodeAndSave)
{
    test::TempShop shop;
    Database &db = shop.db();
    db.exec(QStringLiteral("DELETE FROM BASE_DICT WHERE DLB = 3"));
    Dictionary dict(db);
    EXPECT_EQ(*dict.nextCode(3), QStringLiteral("1001"));
    ASSERT_TRUE(dict.save(3, {0, QStringLiteral("1001"), QStringLiteral("次")}).ok());
    EXPECT_EQ(*dict.nextCode(3), QStringLiteral("1002"));

    // The same code in another category is fine; in the same one it is refused.
    const auto dup = dict.save(3, {0, QStringLiteral("1001"), QStringLiteral("瓶")});
    EXPECT_FALSE(dup.ok());
    EXPECT_EQ(dup.message, QStringLiteral("该编码已存在，请重新输入"));
    EXPECT_FALSE(dict.save(3, {0, QString(), QStringLiteral("瓶")}).ok());

    // A code typed by hand that is not a number stops the next proposal.
    ASSERT_TRUE(dict.save(3, {0, QStringLiteral("X1"), QStringLiteral("套")}).ok());
    EXPECT_FALSE(dict.nextCode(3).ok());
}

TEST(Dictionary, MissingEntryGivesEmptyName)
{
    test::TempShop shop;
    Dictionary dict(shop.db());
    EXPECT_EQ(dict.name(17, QStringLiteral("1001")), QStringLiteral("储值卡"));
    EXPECT_EQ(dict.name(17, QStringLiteral("4711")), QString());
    EXPECT_EQ(dict.name(999, QStringLiteral("1001")), QString());
    // The display-name fragment works inside a list query too.
    shop.db().exec(
        QStringLiteral("INSERT INTO BASE_CARD (BM, NAME, LB) VALUES ('H1', '金卡', '9999')"));
    const QVariant name =
        shop.db().scalar(QStringLiteral("SELECT %1 FROM BASE_CARD WHERE BM = 'H1'")
                             .arg(Dictionary::NameSql(17, QStringLiteral("BASE_CARD.LB"))));
    EXPECT_TRUE(name.isNull());
}
