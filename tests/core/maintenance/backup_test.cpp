#include "core/db/database.h"
#include "core/maintenance/backup.h"
#include "core/settings/shop_settings.h"
#include "support/qt_printers.h"
#include "support/temp_shop.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

using namespace velora;

namespace {

QDateTime at(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

void addPhoneBookRows(Database &db, int count)
{
    Transaction tx(db);
    for (int i = 0; i < count; ++i)
        db.insert(QStringLiteral("INSERT INTO BASE_TEL (NAME, TEL) VALUES (?, ?)"),
                  {QStringLiteral("联系人%1").arg(i),
                   QStringLiteral("1380000%1").arg(i, 4, 10, QLatin1Char('0'))});
    tx.commit();
}

// What a backup file holds, read through a connection of its own.
struct BackupContents
{
    QString integrity;
    int phoneRows = -1;
    QString lastName;
};

BackupContents readBackup(const QString &path)
{
    BackupContents out;
    Database copy;
    QString error;
    if (!copy.open(path, &error)) {
        ADD_FAILURE() << "backup does not open: " << error.toStdString();
        return out;
    }
    out.integrity = copy.scalar(QStringLiteral("PRAGMA integrity_check")).toString();
    out.phoneRows = copy.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_TEL")).toInt();
    out.lastName = copy.scalar(QStringLiteral("SELECT NAME FROM BASE_TEL ORDER BY ID DESC LIMIT 1"))
                       .toString();
    return out;
}

} // namespace

TEST(BackupFileName, PartsAreWrittenWithoutLeadingZeros)
{
    struct Case
    {
        QDateTime now;
        QString expected;
    };
    const Case cases[] = {
        {at(2026, 12, 11, 9, 30, 5), QStringLiteral("2026_12_11_9305.Bak")},
        {at(2026, 12, 11, 9, 3, 5), QStringLiteral("2026_12_11_935.Bak")},
        {at(2026, 1, 5, 10, 11, 1), QStringLiteral("2026_1_5_10111.Bak")},
        {at(2026, 1, 1, 0, 0, 0), QStringLiteral("2026_1_1_000.Bak")},
        {at(2025, 10, 31, 23, 59, 59), QStringLiteral("2025_10_31_235959.Bak")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BackupFileName(c.now), c.expected) << c.now.toString(Qt::ISODate).toStdString();
}

// The rows just written still sit in the write-ahead log of the open
// connection; a plain copy of the main file would lose them.
TEST(BackupDatabaseTo, CopiesTheOpenDatabaseWithEveryCommittedRow)
{
    test::TempShop shop;
    addPhoneBookRows(shop.db(), 25);
    const QString target = shop.path(QStringLiteral("Backup/open.Bak"));

    const Result<void> st = BackupDatabaseTo(shop.db(), target, false);
    ASSERT_TRUE(st.ok()) << st.message.toStdString();
    EXPECT_EQ(st.message, QStringLiteral("数据备份成功"));

    const BackupContents copy = readBackup(target);
    EXPECT_EQ(copy.integrity, QStringLiteral("ok"));
    EXPECT_EQ(copy.phoneRows, 25);
    EXPECT_EQ(copy.lastName, QStringLiteral("联系人24"));
    // The seed came along too: the copy is a whole database, not just the new rows.
    Database again;
    ASSERT_TRUE(again.open(target));
    EXPECT_EQ(again
                  .scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_USER WHERE NAME = ?"),
                          {QStringLiteral("admin")})
                  .toInt(),
              1);
    again.close();

    // The working database goes on unchanged and writable.
    addPhoneBookRows(shop.db(), 1);
    EXPECT_EQ(shop.db().scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_TEL")).toInt(), 26);
    EXPECT_EQ(readBackup(target).phoneRows, 25);
    // No scratch file is left beside the backup.
    EXPECT_EQ(filesIn(shop.path(QStringLiteral("Backup"))),
              QStringList{QStringLiteral("open.Bak")});
}

TEST(BackupDatabaseTo, ReplacesAnExistingFileOnlyWhenAsked)
{
    test::TempShop shop;
    addPhoneBookRows(shop.db(), 3);
    const QString target = shop.path(QStringLiteral("Backup/chosen.bak"));
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a database");
    }
    const QByteArray before = fileHash(target);

    const Result<void> refused = BackupDatabaseTo(shop.db(), target, false);
    EXPECT_FALSE(refused.ok());
    EXPECT_TRUE(refused.message.startsWith(QStringLiteral("数据备份失败")))
        << refused.message.toStdString();
    EXPECT_EQ(fileHash(target), before);

    const Result<void> replaced = BackupDatabaseTo(shop.db(), target, true);
    ASSERT_TRUE(replaced.ok()) << replaced.message.toStdString();
    const BackupContents copy = readBackup(target);
    EXPECT_EQ(copy.integrity, QStringLiteral("ok"));
    EXPECT_EQ(copy.phoneRows, 3);
}

TEST(BackupDatabaseTo, AMissingFolderIsAFailureAndNothingIsWritten)
{
    test::TempShop shop;
    const QString missing = shop.path(QStringLiteral("no-such-folder"));
    const Result<void> st = BackupDatabaseTo(shop.db(), missing + QStringLiteral("/x.Bak"), false);
    EXPECT_FALSE(st.ok());
    EXPECT_TRUE(st.message.contains(QStringLiteral("不存在"))) << st.message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(missing));
}

// A backup cut off half-way (power, a killed program) leaves its temporary
// copy, about the size of the database; the next backup into that folder
// clears it, and a failing backup leaves none of its own.
TEST(BackupDatabaseTo, LeavesNoTemporaryFilesBehind)
{
    test::TempShop shop;
    addPhoneBookRows(shop.db(), 3);
    const QString folder = shop.path(QStringLiteral("Backup"));
    const QStringList stale = {
        QStringLiteral("2026_12_1_9305.Bak.part"),
        QStringLiteral("2026_12_1_9305.Bak.part-journal"),
        QStringLiteral("2026_12_2_101.Bak_2.part"),
        QStringLiteral("chosen.bak.part"),
    };
    // Not ours: a user's file that merely ends the same way.
    const QString foreign = QStringLiteral("holiday.part");
    for (const QString &name : stale + QStringList{foreign}) {
        QFile f(QDir(folder).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }

    const QString target = QDir(folder).filePath(QStringLiteral("chosen.bak"));
    const Result<void> st = BackupDatabaseTo(shop.db(), target, false);
    ASSERT_TRUE(st.ok()) << st.message.toStdString();
    EXPECT_EQ(filesIn(folder), (QStringList{QStringLiteral("chosen.bak"), foreign}));
    // The copy holds the whole database: the shop's account alone reads it.
    EXPECT_EQ(QFile::permissions(target) & ~(QFile::ReadUser | QFile::WriteUser),
              QFile::ReadOwner | QFile::WriteOwner);

    // Replacing something that cannot be replaced fails after the copy was
    // taken: the copy goes too.
    const QString blocked = QDir(folder).filePath(QStringLiteral("blocked.Bak"));
    ASSERT_TRUE(QDir().mkpath(blocked + QStringLiteral("/inside")));
    EXPECT_FALSE(BackupDatabaseTo(shop.db(), blocked, true).ok());
    EXPECT_EQ(filesIn(folder), (QStringList{QStringLiteral("chosen.bak"), foreign}));
}

// The window runs the backup on a worker thread through a connection of its
// own while the program's connection may be in the middle of a transaction.
TEST(BackupDatabaseFileTo, CopiesOnlyCommittedRowsThroughItsOwnConnection)
{
    test::TempShop shop;
    addPhoneBookRows(shop.db(), 3);
    const QString target = shop.path(QStringLiteral("Backup/worker.Bak"));
    Result<void> st = Result<void>::refuse(QStringLiteral("not run"));
    {
        Transaction open(shop.db());
        addPhoneBookRows(shop.db(), 5);
        ASSERT_EQ(shop.db().scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_TEL")).toInt(), 8);
        std::thread worker([&] { st = BackupDatabaseFileTo(shop.db().fileName(), target, false); });
        worker.join();
        // The transaction goes on after the backup and commits.
        addPhoneBookRows(shop.db(), 1);
        open.commit();
    }
    ASSERT_TRUE(st.ok()) << st.message.toStdString();
    EXPECT_EQ(st.message, QStringLiteral("数据备份成功"));
    const BackupContents copy = readBackup(target);
    EXPECT_EQ(copy.integrity, QStringLiteral("ok"));
    EXPECT_EQ(copy.phoneRows, 3);
    EXPECT_EQ(copy.lastName, QStringLiteral("联系人2"));
    EXPECT_EQ(shop.db().scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_TEL")).toInt(), 9);
}

TEST(BackupDatabaseFileTo, AMissingDatabaseFileIsAFailureNotAnEmptyBackup)
{
    test::TempShop shop;
    const QString target = shop.path(QStringLiteral("Backup/none.Bak"));
    const Result<void> st =
        BackupDatabaseFileTo(shop.path(QStringLiteral("data/missing.db")), target, false);
    EXPECT_FALSE(st.ok());
    EXPECT_TRUE(st.message.startsWith(QStringLiteral("数据备份失败"))) << st.message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(shop.path(QStringLiteral("data/missing.db"))));
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST(UniqueBackupPath, AnExistingNameGetsTheNextFreeSuffix)
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("2026_12_11_9305.Bak"));
    EXPECT_EQ(UniqueBackupPath(first), first);
    ASSERT_TRUE(QFile(first).open(QIODevice::WriteOnly));
    EXPECT_EQ(UniqueBackupPath(first), dir.filePath(QStringLiteral("2026_12_11_9305_2.Bak")));
    ASSERT_TRUE(
        QFile(dir.filePath(QStringLiteral("2026_12_11_9305_2.Bak"))).open(QIODevice::WriteOnly));
    EXPECT_EQ(UniqueBackupPath(first), dir.filePath(QStringLiteral("2026_12_11_9305_3.Bak")));
}

TEST(DefaultBackup, WritesIntoTheBkpathFolderUnderTheTimeName)
{
    test::TempShop shop;
    QTemporaryDir elsewhere;
    SetSetting(shop.db(), QStringLiteral("BKPATH"), elsewhere.path());
    addPhoneBookRows(shop.db(), 2);

    const Result<QString> r =
        DefaultBackup(shop.db(), shop.folder().backupDir(), shop.clock().now());
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_EQ(*r, elsewhere.filePath(QStringLiteral("2026_12_11_9305.Bak")));
    EXPECT_EQ(readBackup(*r).phoneRows, 2);
    EXPECT_TRUE(filesIn(shop.folder().backupDir()).isEmpty());
}

TEST(DefaultBackup, FallsBackToTheShopFolderWhenBkpathIsEmpty)
{
    test::TempShop shop;
    SetSetting(shop.db(), QStringLiteral("BKPATH"), QStringLiteral("  "));
    const Result<QString> r =
        DefaultBackup(shop.db(), shop.folder().backupDir(), shop.clock().now());
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_EQ(QFileInfo(*r).absoluteFilePath(),
              QFileInfo(shop.folder().backupDir() + QStringLiteral("/2026_12_11_9305.Bak"))
                  .absoluteFilePath());
    EXPECT_EQ(readBackup(*r).integrity, QStringLiteral("ok"));
}

TEST(DefaultBackup, ASecondBackupInTheSameSecondKeepsTheFirst)
{
    test::TempShop shop;
    addPhoneBookRows(shop.db(), 1);
    const Result<QString> first =
        DefaultBackup(shop.db(), shop.folder().backupDir(), shop.clock().now());
    ASSERT_TRUE(first.ok()) << first.message.toStdString();
    const QByteArray firstHash = fileHash(*first);

    addPhoneBookRows(shop.db(), 4);
    const Result<QString> second =
        DefaultBackup(shop.db(), shop.folder().backupDir(), shop.clock().now());
    ASSERT_TRUE(second.ok()) << second.message.toStdString();
    EXPECT_EQ(QFileInfo(*second).fileName(), QStringLiteral("2026_12_11_9305_2.Bak"));
    EXPECT_EQ(fileHash(*first), firstHash);
    EXPECT_EQ(readBackup(*first).phoneRows, 1);
    EXPECT_EQ(readBackup(*second).phoneRows, 5);
}

TEST(DefaultBackup, DoesNotCreateAMissingBkpathFolder)
{
    test::TempShop shop;
    const QString missing = shop.path(QStringLiteral("gone/deeper"));
    SetSetting(shop.db(), QStringLiteral("BKPATH"), missing);
    const Result<QString> r =
        DefaultBackup(shop.db(), shop.folder().backupDir(), shop.clock().now());
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.message.startsWith(QStringLiteral("数据备份失败"))) << r.message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(shop.path(QStringLiteral("gone"))));
    EXPECT_TRUE(filesIn(shop.folder().backupDir()).isEmpty());
}
