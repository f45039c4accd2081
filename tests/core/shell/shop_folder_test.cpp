// The shop folder holds phone numbers, ID numbers, balances and password
// hashes: its private parts are for the shop's own account only.
#include "core/db/database.h"
#include "core/shell/shop_folder.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

// Owner, group and other bits as the familiar octal number.
int modeOf(const QString &path)
{
    // Qt's permission set also carries the current-user flags; only the nine owner, group and
    // other flags are read here, so ReadOwner|WriteOwner|ReadGroup|ReadOther gives 0644.
    const QFile::Permissions p = QFile::permissions(path);
    int mode = 0;
    const struct
    {
        QFile::Permission flag;
        int bit;
    } bits[] = {
        {QFile::ReadOwner, 0400}, {QFile::WriteOwner, 0200}, {QFile::ExeOwner, 0100},
        {QFile::ReadGroup, 040},  {QFile::WriteGroup, 020},  {QFile::ExeGroup, 010},
        {QFile::ReadOther, 04},   {QFile::WriteOther, 02},   {QFile::ExeOther, 01},
    };
    for (const auto &b : bits)
        if (p.testFlag(b.flag))
            mode |= b.bit;
    return mode;
}

// 0644 for files and 0755 for folders, readable by every local account: the state the second test
// starts from.
const QFile::Permissions kOpenFile =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
const QFile::Permissions kOpenFolder =
    kOpenFile | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;

// Creates the file and any missing parent folders with one byte of content, then sets it to 0644
// so the starting mode does not depend on the process umask.
void writeFile(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write("x");
    f.close();
    ASSERT_TRUE(QFile::setPermissions(path, kOpenFile));
}

} // namespace

// ensure must create every shop folder owner-only, and makePrivate must cover the database
// together with the -wal and -shm files the engine writes beside it.
TEST(ShopFolder, AFreshShopIsPrivateIncludingTheEngineFiles)
{
    QTemporaryDir tmp;
    const ShopFolder folder(tmp.filePath(u"shop"_s));
    QString error;
    ASSERT_TRUE(folder.ensure(&error)) << error.toStdString();

    for (const QString &dir :
         {folder.dataDir(), folder.backupDir(), folder.photoDir(), folder.reportDir()})
        EXPECT_EQ(modeOf(dir), 0700) << dir.toStdString();

    // Opening and inserting leaves the -wal and -shm files on disk; a missing file reads as mode 0
    // here and fails the check.
    Database db;
    ASSERT_TRUE(db.open(folder.databasePath(), &error)) << error.toStdString();
    db.exec(u"CREATE TABLE T (V TEXT)"_s);
    db.insert(u"INSERT INTO T (V) VALUES (?)"_s, {u"13800000001"_s});
    // What the program does once its connection is open.
    folder.makePrivate();
    for (const QString &file : {folder.databasePath(), folder.databasePath() + u"-wal"_s,
                                folder.databasePath() + u"-shm"_s})
        EXPECT_EQ(modeOf(file), 0600) << file.toStdString();
}

// Loosens an existing shop to 0644 files and 0755 folders, then expects ensure to tighten every
// folder to 0700 and every listed file to 0600 while a connection stays open.
TEST(ShopFolder, AnExistingShopOpenToEveryoneIsMadePrivate)
{
    QTemporaryDir tmp;
    const ShopFolder folder(tmp.filePath(u"shop"_s));
    const QStringList privateFiles = {
        folder.databasePath(),
        folder.databasePath() + u"-wal"_s,
        folder.databasePath() + u"-shm"_s,
        folder.smsDatabasePath(),
        folder.backupDir() + u"/2026_12_1_9305.Bak"_s,
        folder.photoDir() + u"/2026/0001.jpg"_s,
        folder.reportDir() + u"/收银小票.rpt"_s,
        folder.logPath(),
        folder.logPath() + u".1"_s,
        folder.configPath(),
    };
    // Paths containing Velora.db are left for Database::open to create, because a one-byte file
    // there would not be a database.
    for (const QString &file : privateFiles)
        if (!file.contains(u"Velora.db"_s))
            writeFile(file);
    {
        Database db;
        QString error;
        ASSERT_TRUE(db.open(folder.databasePath(), &error)) << error.toStdString();
        db.exec(u"CREATE TABLE T (V TEXT)"_s);
        db.insert(u"INSERT INTO T (V) VALUES (?)"_s, {u"13800000001"_s});
        // The modes are loosened only after the insert, since the -wal and -shm files exist only
        // once the connection has written.
        ASSERT_TRUE(QFile::setPermissions(folder.databasePath(), kOpenFile));
        ASSERT_TRUE(QFile::setPermissions(folder.databasePath() + u"-wal"_s, kOpenFile));
        ASSERT_TRUE(QFile::setPermissions(folder.databasePath() + u"-shm"_s, kOpenFile));
        // The root gets 0755 too; the final check needs ensure to leave it at that.
        ASSERT_TRUE(QFile::setPermissions(folder.root(), kOpenFolder));
        const QStringList dirs = {folder.dataDir(), folder.backupDir(), folder.photoDir(),
                                  folder.photoDir() + u"/2026"_s, folder.reportDir()};
        for (const QString &dir : dirs)
            ASSERT_TRUE(QFile::setPermissions(dir, kOpenFolder));

        QString ensureError;
        ASSERT_TRUE(folder.ensure(&ensureError)) << ensureError.toStdString();
        for (const QString &dir : dirs)
            EXPECT_EQ(modeOf(dir), 0700) << dir.toStdString();
        for (const QString &file : privateFiles)
            EXPECT_EQ(modeOf(file), 0600) << file.toStdString();
        // The shop still works after the change, and the engine's files it
        // makes anew take the database file's mode.
        EXPECT_EQ(db.scalar(u"SELECT V FROM T"_s).toString(), u"13800000001"_s);
        // Closing the connection removes the -wal file, so the reopen below makes a new one, and
        // the mode check tests a file that ensure never touched.
        db.close();
        ASSERT_FALSE(QFileInfo::exists(folder.databasePath() + u"-wal"_s));
        ASSERT_TRUE(db.open(folder.databasePath(), &ensureError)) << ensureError.toStdString();
        db.insert(u"INSERT INTO T (V) VALUES (?)"_s, {u"13800000002"_s});
        EXPECT_EQ(modeOf(folder.databasePath() + u"-wal"_s), 0600);
        EXPECT_EQ(modeOf(folder.databasePath() + u"-shm"_s), 0600);
    }
    // The folder above may be the program's own: it is left as it was.
    EXPECT_EQ(modeOf(folder.root()), 0755);
}
