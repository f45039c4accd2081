/*
 * Tests three layers of settings: single values stored in BASE_SET, the workstation configuration
 * file read by LoadConfig and written by SaveConfig, and IniFile, which reads and rewrites such
 * files. The two helpers read and write whole files as UTF-8 and ignore open failures. The cases
 * check that a setting keeps one row, that a missing file gives defaults, that saving keeps keys
 * and comments it does not manage and keeps secrets hex-coded and owner-readable, that
 * out-of-range numbers fall back to defaults with one warning each, and that a "[]" header
 * survives a rewrite.
 */
#include "core/base/text_helpers.h"
#include "core/settings/app_config.h"
#include "core/settings/ini_file.h"
#include "core/settings/shop_settings.h"
#include "support/qt_printers.h"
#include "support/temp_shop.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace velora;

namespace {
// A file that cannot be opened reads as an empty string.
QString readAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}
// Replaces the whole file, and a failed open is silent.
void writeAll(const QString &path, const QString &text)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text.toUtf8());
}
} // namespace

// A setting that was never written reads as an empty string, which IsOne treats as off. Writing it
// three times still leaves one row.
TEST(ShopSettings, SetSettingKeepsOneRowAndMissingItemsReadEmpty)
{
    test::TempShop shop;
    Database &db = shop.db();
    EXPECT_EQ(GetSetting(db, QStringLiteral("TX1")), QString());
    EXPECT_FALSE(IsOne(GetSetting(db, QStringLiteral("TX1"))));
    SetSetting(db, QStringLiteral("TX1"), QStringLiteral("1"));
    SetSetting(db, QStringLiteral("TX1"), QStringLiteral("0"));
    SetSetting(db, QStringLiteral("TX1"), QStringLiteral("1"));
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_SET WHERE ITEMS = 'TX1'")).toInt(), 1);
    EXPECT_EQ(GetSetting(db, QStringLiteral("TX1")), QStringLiteral("1"));
    // Quotes and other punctuation in a value read back unchanged.
    const QString quoted = QStringLiteral("会员'卡\"余额#$@&");
    SetSetting(db, QStringLiteral("SMSC1"), quoted);
    EXPECT_EQ(GetSetting(db, QStringLiteral("SMSC1")), quoted);
}

// The defaults with no file: no card setting, one copy printed, bftime "1", and a one-digit serial
// without prefix or daily restart.
TEST(AppConfigFile, DefaultsWhenMissing)
{
    test::TempShop shop;
    const AppConfig c = LoadConfig(shop.path(QStringLiteral("none.ini")));
    EXPECT_EQ(c.icSet, 0);
    EXPECT_EQ(c.printNum, 1);
    EXPECT_EQ(c.bftime, QStringLiteral("1"));
    EXPECT_FALSE(c.zdbf);
    EXPECT_EQ(c.sales.width, 1);
    EXPECT_FALSE(c.sales.dailyRestart);
    EXPECT_TRUE(c.sales.prefix.isEmpty());
}

// The file mixes CRLF and LF line ends and holds a comment, an unmanaged key (Custom) and an
// unmanaged section (Other). Title and the SMS password are stored as StrToHex, and LoadConfig
// decodes them.
TEST(AppConfigFile, RoundTripKeepsKeysItDoesNotWrite)
{
    test::TempShop shop;
    const QString path = shop.folder().configPath();
    writeAll(path, QStringLiteral("; shop workstation\n"
                                  "[System]\r\nTitle=%1\r\nVersion=V1\r\nCustom=keep me\r\n"
                                  "[SMS]\nuser=shop01\npwd=%2\necode=E7\n"
                                  "[Other]\nx=1\n")
                       .arg(StrToHex(QStringLiteral("丽影")), StrToHex(QStringLiteral("s3cret"))));
    AppConfig c = LoadConfig(path);
    EXPECT_EQ(c.title, QStringLiteral("丽影"));
    EXPECT_EQ(c.smsPwd, QStringLiteral("s3cret"));
    // Index 1 of ReadSystemText gives the decoded Title.
    EXPECT_EQ(ReadSystemText(path, 1), QStringLiteral("丽影"));

    c.icSet = 2;
    c.icPwd = QStringLiteral("FFFFFF");
    c.isJEJF = true;
    c.JEJF = QStringLiteral("100");
    c.printNum = 2;
    c.sales = {QStringLiteral("XS"), QStringLiteral("YYYYMMDD"), 4, true};
    // Changed only in memory: the file still holds the original user after saving, since the SMS
    // account is not written back.
    c.smsUser = QStringLiteral("changed-in-memory");
    ASSERT_TRUE(SaveConfig(path, c));

    const QString text = readAll(path);
    EXPECT_TRUE(text.contains(QStringLiteral("Custom=keep me")));
    EXPECT_TRUE(text.contains(QStringLiteral("[Other]")));
    EXPECT_TRUE(text.contains(QStringLiteral("; shop workstation")));
    EXPECT_TRUE(text.contains(QStringLiteral("[Card Setting]")));
    EXPECT_TRUE(text.contains(QStringLiteral("isJEJF=1")));
    EXPECT_FALSE(text.contains(QStringLiteral("s3cret"))); // secrets stay hex-coded
    // SaveConfig leaves the SMS account and the system texts as they were.
    EXPECT_TRUE(text.contains(QStringLiteral("user=shop01")));
    EXPECT_TRUE(text.contains(QStringLiteral("Version=V1")));

    const AppConfig back = LoadConfig(path);
    EXPECT_EQ(back.icSet, 2);
    EXPECT_EQ(back.icPwd, QStringLiteral("FFFFFF"));
    EXPECT_TRUE(back.isJEJF);
    EXPECT_EQ(back.printNum, 2);
    EXPECT_EQ(back.sales.prefix, QStringLiteral("XS"));
    EXPECT_EQ(back.sales.width, 4);
    EXPECT_TRUE(back.sales.dailyRestart);
    EXPECT_EQ(back.smsUser, QStringLiteral("shop01"));

    // The file holds secrets: readable by its owner only.
    const auto perms = QFileInfo(path).permissions();
    EXPECT_FALSE(perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther));

    // Only the version is rewritten, and it reads back through LoadConfig.
    ASSERT_TRUE(SaveConfigVersion(path, QStringLiteral("V5.04")));
    EXPECT_EQ(LoadConfig(path).version, QStringLiteral("V5.04"));
}

// Seven values are out of range: SYDJLS, RKDJLS, PDDJLS, IcSet, printNum, JEJF and bftime. Each
// gets its default and one warning. CKDJLS=12 is the upper limit, and CKJF=12.5 and FrontCasher=7
// are accepted, so they stay.
TEST(AppConfigFile, NumbersOutsideTheirRangeGiveTheDefaultWithAWarning)
{
    test::TempShop shop;
    const QString path = shop.folder().configPath();
    writeAll(path, QStringLiteral("[DJDY]\nSYDJLS=2147483647\nRKDJLS=0\nCKDJLS=12\nPDDJLS=abc\n"
                                  "[Card Setting]\nIcSet=9\n"
                                  "[PrintSet]\nprintNum=100000\n"
                                  "[JFSet]\nJEJF=0\nCKJF=12.5\n"
                                  "[SMS]\nbftime=-3\n"
                                  "[System]\nFrontCasher=7\n"));
    QStringList warnings;
    const AppConfig c = LoadConfig(path, &warnings);
    EXPECT_EQ(c.sales.width, 1);
    EXPECT_EQ(c.stockIn.width, 1);
    EXPECT_EQ(c.stockOut.width, 12); // the widest allowed
    EXPECT_EQ(c.stockCheck.width, 1);
    EXPECT_EQ(c.icSet, 0);
    EXPECT_EQ(c.printNum, 1);
    EXPECT_EQ(c.JEJF, QString());
    EXPECT_EQ(c.CKJF, QStringLiteral("12.5"));
    EXPECT_EQ(c.bftime, QStringLiteral("1"));
    EXPECT_EQ(c.frontCasher, 7); // any other value means "no cashier window", kept
    // One line per value replaced, naming the key and the value found.
    EXPECT_EQ(warnings.size(), 7) << warnings.join(u'\n').toStdString();
    EXPECT_EQ(warnings.filter(QStringLiteral("[DJDY] SYDJLS=2147483647")).size(), 1)
        << warnings.join(u'\n').toStdString();

    // In range and missing keys: no warning.
    writeAll(path, QStringLiteral("[DJDY]\nSYDJLS=6\n[SMS]\nbftime=0.5\n[PrintSet]\nprintNum=3\n"));
    warnings.clear();
    const AppConfig ok = LoadConfig(path, &warnings);
    EXPECT_EQ(ok.sales.width, 6);
    EXPECT_EQ(ok.bftime, QStringLiteral("0.5"));
    EXPECT_EQ(ok.printNum, 3);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
}

// Keys before any section and under an empty "[]" header survive a load, edit and save byte for
// byte. Keys under "[]" do not merge into the section above, so A has no y.
TEST(IniFile, AnEmptySectionHeaderKeepsItsKeys)
{
    test::TempShop shop;
    const QString path = shop.path(QStringLiteral("odd.ini"));
    writeAll(path, QStringLiteral("top=0\n[A]\nx=1\n[]\ny=2\n[B]\nz=3\n"));
    IniFile ini;
    ASSERT_TRUE(ini.load(path));
    ini.setValue(QStringLiteral("B"), QStringLiteral("z"), QStringLiteral("4"));
    ASSERT_TRUE(ini.save(path));
    EXPECT_EQ(readAll(path), QStringLiteral("top=0\n[A]\nx=1\n[]\ny=2\n[B]\nz=4\n"));

    IniFile back;
    ASSERT_TRUE(back.load(path));
    EXPECT_FALSE(back.contains(QStringLiteral("A"), QStringLiteral("y")));
    EXPECT_EQ(back.value(QStringLiteral("A"), QStringLiteral("x")), QStringLiteral("1"));
    EXPECT_EQ(back.value(QStringLiteral("B"), QStringLiteral("z")), QStringLiteral("4"));
}
