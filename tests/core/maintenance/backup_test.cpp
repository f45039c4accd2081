/*
 * Checks the backup routines against a temporary shop whose database is either SQLite or a server
 * database, branching on TempShop::onServer() where the two differ. Helpers seed BASE_TEL rows in
 * one transaction and read a backup back through test::OpenedBackup, so each check sees the backup
 * as a database rather than as bytes. The tests cover the time-based file name, copying the open
 * database, refusing or replacing an existing file, leaving no temporary files, running through a
 * separate connection on another thread, picking the target folder from the BKPATH setting, and
 * the numbered suffix for a taken name. The ServerBackup tests put a shell script in a temporary
 * folder in place of pg_dump; it records its arguments, environment and the mode of its output
 * file, so the call can be checked without a server.
 */
#include "core/db/database.h"
#include "core/maintenance/backup.h"
#include "core/settings/shop_settings.h"
#include "support/opened_backup.h"
#include "support/qt_printers.h"
#include "support/temp_shop.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

using namespace velora;

namespace {

QDateTime at(int y, int mo, int d, int h, int mi, int s)
{
    // QDateTime built from a QDate and a QTime is in local time, the same kind of value the backup
    // name is made from.
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

// Returns an empty array when the file cannot be opened; the tests use the hash to prove that a
// file's bytes did not change.
QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

QStringList filesIn(const QString &folder)
{
    // Hidden files are listed too, so a leftover dotfile would show, and sorting by name fixes the
    // order the expected lists are written in; folders are not listed.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

void addPhoneBookRows(Database &db, int count)
{
    // All rows go in under one transaction that is committed at the end, so a backup taken
    // afterwards must contain them.
    Transaction tx(db);
    for (int i = 0; i < count; ++i)
        db.insert(QStringLiteral("INSERT INTO BASE_TEL (NAME, TEL) VALUES (?, ?)"),
                  {QStringLiteral("联系人%1").arg(i),
                   QStringLiteral("1380000%1").arg(i, 4, 10, QLatin1Char('0'))});
    tx.commit();
}

// What a backup file holds, read through a connection of its own (on a
// server shop: the dump restored into a database of its own).
struct BackupContents
{
    QString integrity;
    // -1 marks a backup that could not be opened, so a count check fails instead of passing on 0.
    int phoneRows = -1;
    QString lastName;
};

BackupContents readBackup(const QString &path)
{
    BackupContents out;
    test::OpenedBackup copy(path);
    // The check result is stored before isOpen() is tested, so a failure still reports why the
    // copy did not open.
    out.integrity = copy.check();
    if (!copy.isOpen()) {
        ADD_FAILURE() << "backup does not open: " << copy.check().toStdString();
        return out;
    }
    out.phoneRows = copy.db().scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_TEL")).toInt();
    // The highest ID is the row inserted last, e.g. after 25 rows the name with index 24.
    out.lastName = copy.db()
                       .scalar(QStringLiteral("SELECT NAME FROM BASE_TEL ORDER BY ID DESC LIMIT 1"))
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
    // Each part is written without padding and the time parts run together: 9:30:05 gives "9305",
    // 9:03:05 gives "935" and midnight gives "000".
    for (const Case &c : cases)
        EXPECT_EQ(BackupFileName(c.now), c.expected) << c.now.toString(Qt::ISODate).toStdString();
}

// On SQLite the rows just written still sit in the write-ahead log of the
// open connection, which a plain copy of the main file would lose; on a
// server pg_dump reads them through a connection of its own.
TEST(BackupDatabaseTo, CopiesTheOpenDatabaseWithEveryCommittedRow)
{
    test::TempShop shop;
    addPhoneBookRows(shop.db(), 25);
    const QString target = shop.path(QStringLiteral("Backup/open.Bak"));

    // false: an existing file at the target is not to be replaced.
    const Result<void> st = BackupDatabaseTo(shop.db(), target, false);
    ASSERT_TRUE(st.ok()) << st.message.toStdString();
    EXPECT_EQ(st.message, QStringLiteral("数据备份成功"));

    const BackupContents copy = readBackup(target);
    EXPECT_EQ(copy.integrity, QStringLiteral("ok"));
    EXPECT_EQ(copy.phoneRows, 25);
    EXPECT_EQ(copy.lastName, QStringLiteral("联系人24"));
    // The seed came along too: the copy is a whole database, not just the new rows.
    {
        // A second connection to the backup checks for the admin user from the initial data,
        // showing the copy holds the whole database and not only the added rows.
        test::OpenedBackup again(target);
        ASSERT_TRUE(again.isOpen()) << again.check().toStdString();
        EXPECT_EQ(again.db()
                      .scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_USER WHERE NAME = ?"),
                              {QStringLiteral("admin")})
                      .toInt(),
                  1);
    }

    // The working database goes on unchanged and writable.
    addPhoneBookRows(shop.db(), 1);
    // The live database now has 26 rows while the backup still has 25, so the backup is a separate
    // file that later writes do not reach.
    EXPECT_EQ(shop.db().scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_TEL")).toInt(), 26);
    EXPECT_EQ(readBackup(target).phoneRows, 25);
    // No scratch file is left beside the backup.
    EXPECT_EQ(filesIn(shop.path(QStringLiteral("Backup"))),
              QStringList{QStringLiteral("open.Bak")});
}

// First the target holds bytes that are not a database; with replace false the call fails and the
// hash is unchanged, and only with replace true is the file replaced by a real copy.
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
    // The folder does not exist and the backup is expected not to create it; the message names the
    // missing folder.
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
    // The leftovers cover a backup name with ".part", the "-journal" file that goes with it, a
    // name with a "_2" suffix, and the chosen target's own name plus ".part".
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
    // Every leftover is removed and only the user's "holiday.part" stays; the permission check
    // masks out ReadUser and WriteUser, which Qt reports for the current user, so what remains
    // must be exactly owner read and write.
    EXPECT_EQ(filesIn(folder), (QStringList{QStringLiteral("chosen.bak"), foreign}));
    // The copy holds the whole database: the shop's account alone reads it.
    EXPECT_EQ(QFile::permissions(target) & ~(QFile::ReadUser | QFile::WriteUser),
              QFile::ReadOwner | QFile::WriteOwner);

    // Replacing something that cannot be replaced fails after the copy was
    // taken: the copy goes too.
    const QString blocked = QDir(folder).filePath(QStringLiteral("blocked.Bak"));
    // A folder with content at the target path cannot be replaced by a file, so the call fails
    // after the copy is made; since filesIn lists files only, the folder itself does not appear
    // and the unchanged list shows the copy was removed.
    ASSERT_TRUE(QDir().mkpath(blocked + QStringLiteral("/inside")));
    EXPECT_FALSE(BackupDatabaseTo(shop.db(), blocked, true).ok());
    EXPECT_EQ(filesIn(folder), (QStringList{QStringLiteral("chosen.bak"), foreign}));
}

// The window runs the backup on a worker thread through a connection of its
// own while the program's connection may be in the middle of a transaction.
TEST(BackupDatabaseAt, CopiesOnlyCommittedRowsThroughItsOwnConnection)
{
    test::TempShop shop;
    addPhoneBookRows(shop.db(), 3);
    const QString target = shop.path(QStringLiteral("Backup/worker.Bak"));
    // Starts as a refusal, so if the worker never assigns st the test fails instead of passing on
    // a default.
    Result<void> st = Result<void>::refuse(QStringLiteral("not run"));
    {
        // The transaction stays open across the backup: its 5 rows are visible to this connection
        // (8 rows) but are not committed.
        Transaction open(shop.db());
        addPhoneBookRows(shop.db(), 5);
        ASSERT_EQ(shop.db().scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_TEL")).toInt(), 8);
        const DatabaseLocation location = shop.db().location();
        // Only the location crosses to the worker, which opens its own connection and so sees only
        // the 3 committed rows; st is written by the worker and read only after join().
        std::thread worker([&] { st = BackupDatabaseAt(location, target, false); });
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

// Opening a missing file would create an empty database; a database missing
// on the server is pg_dump's failure to connect. Neither leaves a file.
TEST(BackupDatabaseAt, AMissingDatabaseIsAFailureNotAnEmptyBackup)
{
    test::TempShop shop;
    const QString target = shop.path(QStringLiteral("Backup/none.Bak"));
    // On a server the name of a database that does not exist; on SQLite a path in the shop's data
    // folder where no file is.
    const DatabaseLocation missing =
        test::TempShop::onServer()
            ? test::TempShop::serverDatabase(QStringLiteral("velora_no_such_shop"))
            : DatabaseLocation::sqlite(shop.path(QStringLiteral("data/missing.db")));
    const Result<void> st = BackupDatabaseAt(missing, target, false);
    EXPECT_FALSE(st.ok());
    EXPECT_TRUE(st.message.startsWith(QStringLiteral("数据备份失败"))) << st.message.toStdString();
    // Only the server message is expected to name the database, since it comes from the failed
    // connection.
    if (test::TempShop::onServer()) {
        EXPECT_TRUE(st.message.contains(QStringLiteral("velora_no_such_shop")))
            << st.message.toStdString();
    }
    // Opening the missing SQLite file must not create it, and nothing is left in the backup
    // folder.
    EXPECT_FALSE(QFileInfo::exists(shop.path(QStringLiteral("data/missing.db"))));
    EXPECT_TRUE(filesIn(shop.folder().backupDir()).isEmpty());
}

// Every table comes along with all its rows; a server shop's backup is a
// pg_dump archive in the custom format that pg_restore reads.
TEST(BackupDatabaseTo, EveryTableComesAlongWithItsRows)
{
    test::TempShop shop;
    addPhoneBookRows(shop.db(), 7);
    const QString target = shop.path(QStringLiteral("Backup/whole.Bak"));
    const Result<void> st = BackupDatabaseTo(shop.db(), target, false);
    ASSERT_TRUE(st.ok()) << st.message.toStdString();

    // A custom-format pg_dump archive begins with the bytes "PGDMP", and pg_restore --list must
    // read it and list the data of base_tel, in lower case because PostgreSQL folds unquoted
    // names.
    if (test::TempShop::onServer()) {
        QFile archive(target);
        ASSERT_TRUE(archive.open(QIODevice::ReadOnly));
        EXPECT_EQ(archive.read(5), QByteArray("PGDMP"));
        QProcess list;
        list.start(QStringLiteral("pg_restore"), {QStringLiteral("--list"), target});
        ASSERT_TRUE(list.waitForFinished(30000));
        EXPECT_EQ(list.exitCode(), 0) << list.readAllStandardError().toStdString();
        EXPECT_TRUE(list.readAllStandardOutput().contains("TABLE DATA public base_tel"));
    }

    test::OpenedBackup copy(target);
    ASSERT_EQ(copy.check(), QStringLiteral("ok"));
    const QStringList tables = shop.db().tableNames();
    ASSERT_TRUE(tables.contains(QStringLiteral("BASE_TEL"), Qt::CaseInsensitive));
    // The table lists must match in full, order included, before the row counts are compared table
    // by table.
    EXPECT_EQ(copy.db().tableNames(), tables);
    for (const QString &table : tables) {
        const QString count = QStringLiteral("SELECT COUNT(*) FROM %1").arg(table);
        EXPECT_EQ(copy.db().scalar(count).toInt(), shop.db().scalar(count).toInt())
            << table.toStdString();
    }
}

TEST(UniqueBackupPath, AnExistingNameGetsTheNextFreeSuffix)
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("2026_12_11_9305.Bak"));
    // A free name comes back unchanged; once taken, "_2" goes before the extension, and "_3" once
    // "_2" is taken too.
    EXPECT_EQ(UniqueBackupPath(first), first);
    // Opening a QFile for writing creates the empty file; the temporary closes it at the end of
    // the statement.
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
    // BKPATH points outside the shop, so the backup must go there and not into the shop's backup
    // folder.
    SetSetting(shop.db(), QStringLiteral("BKPATH"), elsewhere.path());
    addPhoneBookRows(shop.db(), 2);

    const Result<QString> r =
        DefaultBackup(shop.db(), shop.folder().backupDir(), shop.clock().now());
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    // The name comes from the test clock, the same time used in the expected name.
    EXPECT_EQ(*r, elsewhere.filePath(QStringLiteral("2026_12_11_9305.Bak")));
    EXPECT_EQ(readBackup(*r).phoneRows, 2);
    EXPECT_TRUE(filesIn(shop.folder().backupDir()).isEmpty());
}

TEST(DefaultBackup, FallsBackToTheShopFolderWhenBkpathIsEmpty)
{
    test::TempShop shop;
    // A BKPATH of only spaces counts as empty, so the shop's own backup folder is used.
    SetSetting(shop.db(), QStringLiteral("BKPATH"), QStringLiteral("  "));
    const Result<QString> r =
        DefaultBackup(shop.db(), shop.folder().backupDir(), shop.clock().now());
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    // Both sides go through absoluteFilePath, so the same folder written in two forms still
    // compares equal.
    EXPECT_EQ(QFileInfo(*r).absoluteFilePath(),
              QFileInfo(shop.folder().backupDir() + QStringLiteral("/2026_12_11_9305.Bak"))
                  .absoluteFilePath());
    EXPECT_EQ(readBackup(*r).integrity, QStringLiteral("ok"));
}

TEST(DefaultBackup, ASecondBackupInTheSameSecondKeepsTheFirst)
{
    // Both backups use the same clock value and so want the same name; the second must take "_2"
    // and leave the first one's bytes and single row as they were.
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
    // BKPATH names a folder two levels down that does not exist; the backup fails and creates
    // neither level, and it does not fall back to the shop's folder either.
    SetSetting(shop.db(), QStringLiteral("BKPATH"), missing);
    const Result<QString> r =
        DefaultBackup(shop.db(), shop.folder().backupDir(), shop.clock().now());
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.message.startsWith(QStringLiteral("数据备份失败"))) << r.message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(shop.path(QStringLiteral("gone"))));
    EXPECT_TRUE(filesIn(shop.folder().backupDir()).isEmpty());
}

namespace {

// A stand-in for pg_dump: a shell script that notes what it was given in its
// own folder and then does what its body says with the file it is to write
// ($out). No server is needed, so these run on either engine.
struct StandInDump
{
    // Holds the script and the notes it writes; removed with the struct.
    QTemporaryDir dir;
    DatabaseLocation server;
    ServerDumpTool tool;

    StandInDump()
    {
        server.engine = DatabaseEngine::Postgres;
        server.host = QStringLiteral("/run/velora-db");
        server.port = 5433;
        server.name = QStringLiteral("salon");
        server.user = QStringLiteral("desk");
        // Contains a space, '@', ':' and non-ASCII characters, so a leak into arguments or
        // messages would show.
        server.password = QStringLiteral("p@ss word:秘密");
        // Only the path is set here; nothing exists there until write() is called.
        tool.program = dir.filePath(QStringLiteral("pg_dump"));
    }

    // The script first records its arguments one per line, PGPASSWORD and PGDATABASE, finds the
    // --file= argument to set $out, and records the octal mode of $out with stat -c %a before the
    // body runs, so the mode seen is the one the file had before the script wrote to it.
    void write(const QByteArray &body) const
    {
        QFile script(tool.program);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(
            "#!/bin/sh\n"
            "here=\"$(dirname \"$0\")\"\n"
            "printf '%s\\n' \"$@\" > \"$here/args\"\n"
            "printf '%s' \"$PGPASSWORD\" > \"$here/password\"\n"
            "printf '%s' \"$PGDATABASE\" > \"$here/database\"\n"
            "for a in \"$@\"; do case \"$a\" in --file=*) out=\"${a#--file=}\";; esac; done\n"
            "stat -c %a \"$out\" > \"$here/mode\"\n" +
            body + "\n");
        script.close();
        // The ASSERTs in this void helper end only write(), not the calling test, on failure.
        ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    QString noted(const QString &name) const
    {
        QFile f(dir.filePath(name));
        // Returns an empty string when the note is missing, e.g. when the script never ran.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

QByteArray contentsOf(const QString &path)
{
    QFile f(path);
    // Returns empty bytes when the file cannot be read.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(ServerBackup, ThePasswordReachesPgDumpThroughItsEnvironmentOnly)
{
    test::TempShop shop;
    StandInDump dump;
    // The body writes a short archive into $out, the file named by --file=.
    dump.write("printf 'PGDMP archive' > \"$out\"");
    const QString folder = shop.folder().backupDir();
    const QString target = QDir(folder).filePath(QStringLiteral("server.Bak"));

    const Result<void> st = BackupDatabaseAt(dump.server, target, false, dump.tool);
    ASSERT_TRUE(st.ok()) << st.message.toStdString();
    EXPECT_EQ(st.message, QStringLiteral("数据备份成功"));

    // SkipEmptyParts drops the empty piece after the final newline.
    const QStringList args = dump.noted(QStringLiteral("args")).split(u'\n', Qt::SkipEmptyParts);
    // The arguments come in this order, with --file naming the target plus ".part" and no database
    // name or password among them.
    EXPECT_EQ(args,
              (QStringList{QStringLiteral("--format=custom"), QStringLiteral("--no-password"),
                           QStringLiteral("--lock-wait-timeout=5000"),
                           QStringLiteral("--file=%1.part").arg(target),
                           QStringLiteral("--host=/run/velora-db"), QStringLiteral("--port=5433"),
                           QStringLiteral("--username=desk")}));
    for (const QString &arg : args) {
        // Both halves of the password are checked, the ASCII part and the non-ASCII part.
        EXPECT_FALSE(arg.contains(QStringLiteral("p@ss")) || arg.contains(QStringLiteral("秘密")))
            << arg.toStdString();
    }
    // The password arrives only through PGPASSWORD and the database name through PGDATABASE.
    EXPECT_EQ(dump.noted(QStringLiteral("password")), dump.server.password);
    EXPECT_EQ(dump.noted(QStringLiteral("database")), QStringLiteral("salon"));
    // The dump went into an owner-only file beside the target, renamed when done.
    EXPECT_EQ(dump.noted(QStringLiteral("mode")).trimmed(), QStringLiteral("600"));
    EXPECT_EQ(contentsOf(target), QByteArray("PGDMP archive"));
    EXPECT_EQ(QFile::permissions(target) & ~(QFile::ReadUser | QFile::WriteUser),
              QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(filesIn(folder), QStringList{QStringLiteral("server.Bak")});
}

// However pg_dump fails, the backup it was to replace stays as it was, no
// part of the new one is left, and the message says why without the password.
TEST(ServerBackup, AFailedDumpLeavesNothingAndSaysWhy)
{
    struct Case
    {
        const char *what;
        // With an empty body no script is written, so nothing exists at the configured path.
        QByteArray body; // empty: no program at the configured path
        // A bare name with no folder, looked up on PATH.
        QString program; // instead of the stand-in, when set
        QString message; // the whole message, or
        QString part;    // a part of it
    };
    // Each case sets either a whole expected message or a prefix; "connection refused" echoes its
    // own arguments to stderr, so the prefix shows stderr text reaching the message; "killed"
    // kills its own shell with SIGKILL; the last case exits 0 without writing anything into $out.
    const Case cases[] = {
        {"no program at the path",
         {},
         {},
         QStringLiteral("数据备份失败：没有安装PostgreSQL客户端工具(pg_dump)，"
                        "请安装Debian软件包postgresql-client后重试"),
         {}},
        {"no program of that name on PATH",
         {},
         QStringLiteral("velora-no-such-pg_dump"),
         MissingDumpToolMessage(),
         {}},
        {"connection refused",
         "printf 'PGDMP half' > \"$out\"\n"
         "echo \"pg_dump: error: connection to server failed ($*)\" >&2\nexit 1",
         {},
         {},
         QStringLiteral(
             "数据备份失败：pg_dump: error: connection to server failed (--format=custom")},
        {"silent failure", "exit 2", {}, QStringLiteral("数据备份失败：pg_dump退出码2"), {}},
        {"killed half-way",
         "printf 'PGDMP half' > \"$out\"\nkill -KILL $$",
         {},
         QStringLiteral("数据备份失败：pg_dump意外退出"),
         {}},
        {"ended well but wrote no archive",
         "exit 0",
         {},
         QStringLiteral("数据备份失败：pg_dump没有写出完整的备份文件"),
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        test::TempShop shop;
        StandInDump dump;
        if (!c.body.isEmpty())
            dump.write(c.body);
        if (!c.program.isEmpty())
            dump.tool.program = c.program;
        const QString folder = shop.folder().backupDir();
        const QString target = QDir(folder).filePath(QStringLiteral("kept.Bak"));
        {
            QFile old(target);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("yesterday's backup");
        }

        // true: the old backup would be replaced if the dump succeeded, so every failure must
        // leave it as it was.
        const Result<void> st = BackupDatabaseAt(dump.server, target, true, dump.tool);
        EXPECT_FALSE(st.ok());
        if (!c.message.isEmpty()) {
            EXPECT_EQ(st.message, c.message);
        } else {
            EXPECT_TRUE(st.message.startsWith(c.part)) << st.message.toStdString();
        }
        EXPECT_FALSE(st.message.contains(QStringLiteral("p@ss"))) << st.message.toStdString();
        // The old bytes are unchanged and the folder holds only the old file, so no .part is left.
        EXPECT_EQ(contentsOf(target), QByteArray("yesterday's backup"));
        EXPECT_EQ(filesIn(folder), QStringList{QStringLiteral("kept.Bak")});
    }
}

// Restore and initialisation replace the database file; a server shop has none.
TEST(RequireDatabaseFile, AServerShopIsRefusedWithoutBeingTouched)
{
    // A SQLite location has a database file, so it passes.
    const Result<void> file =
        RequireDatabaseFile(DatabaseLocation::sqlite(QStringLiteral("/shop/data/Velora.db")),
                            QStringLiteral("数据恢复"));
    EXPECT_TRUE(file.ok()) << file.message.toStdString();

    // Only the engine, host and name are set; the check is expected to refuse a server location
    // from its engine alone.
    DatabaseLocation server;
    server.engine = DatabaseEngine::Postgres;
    server.host = QStringLiteral("/nonexistent");
    server.name = QStringLiteral("salon");
    for (const QString &operation : {QStringLiteral("数据恢复"), QStringLiteral("数据库初始化")}) {
        const Result<void> st = RequireDatabaseFile(server, operation);
        EXPECT_FALSE(st.ok());
        // The message is the operation's name followed by the same fixed text for each operation.
        EXPECT_EQ(st.message, operation + QStringLiteral("功能暂不支持服务器数据库(PostgreSQL)"));
    }
}
