/*
 * Exercises the backup dialog through its buttons. The file picker is replaced by a lambda that
 * records the proposed path and returns a scripted answer, so no real dialog opens. For copies the
 * fixture waits on backupFinished, because the copy runs on a worker thread and its outcome
 * arrives through the event loop. Message boxes are collected by the base fixture as "kind:text"
 * strings and compared afterwards. Each finished backup is reopened, checked for integrity and
 * counted in BASE_TEL, which tells a sound copy of the current data from a mere file.
 */
#include "core/db/database.h"
#include "core/settings/shop_settings.h"
#include "support/opened_backup.h"
#include "support/qt_printers.h"
#include "support/window_test_helpers.h"
#include "ui/maintenance/sys_backup_form.h"
#include "ui/widgets/progress_window.h"
#include "ui/widgets/ui_context.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

// The form is created in open() rather than in the constructor, so a test can change settings or
// data first.
struct BackupWindow : test::WindowFixture
{
    std::unique_ptr<TSysBackUpForm> form;
    QStringList proposals; // what the file dialog was opened with
    QString answer;        // what the "user" picks; empty cancels

    void open()
    {
        form = std::make_unique<TSysBackUpForm>(ctx);
        // Every call is recorded with the path the form proposed; returning an empty answer stands
        // for a cancelled dialog.
        form->setFileChooser([this](QWidget *, const QString &proposed) {
            proposals << proposed;
            return answer;
        });
        form->show();
    }

    void click(const QString &caption) const
    {
        // A caption that matches no button clicks nothing, so the assertions after the click must
        // catch a renamed button.
        if (QPushButton *b = test::findButton<QPushButton>(form.get(), caption))
            QTest::mouseClick(b, Qt::LeftButton);
    }

    // Clicks and waits until the copy on the worker thread is over and its
    // outcome was shown; false when it never ends.
    bool clickAndWait(const QString &caption) const
    {
        // The spy exists before the click so a signal emitted during the click itself is kept; the
        // isEmpty check covers that case before waiting up to 30 seconds.
        QSignalSpy finished(form.get(), &TSysBackUpForm::backupFinished);
        click(caption);
        return !finished.isEmpty() || finished.wait(30000);
    }

    QStringList backups() const
    {
        // Hidden files are listed too, so a stray file left in the backup folder also makes the
        // list non-empty.
        return QDir(shop.folder().backupDir()).entryList(QDir::Files | QDir::Hidden);
    }
};

// The rows of the phone book in a backup (on a server shop: in its dump
// restored on the test cluster); negative when it is not a sound copy.
int phoneRowsIn(const QString &path)
{
    // Returns -1 when the file cannot be opened, -2 when its integrity check does not report "ok",
    // otherwise the row count.
    test::OpenedBackup copy(path);
    if (!copy.isOpen())
        return -1;
    if (copy.check() != u"ok"_s)
        return -2;
    return copy.db().scalar(u"SELECT COUNT(*) FROM BASE_TEL"_s).toInt();
}

} // namespace

TEST(SysBackUpForm, ShowsItsNoteAndButtons)
{
    BackupWindow w;
    w.open();
    EXPECT_EQ(w.form->windowTitle(), u"数据备份"_s);
    QStringList labels;
    for (QLabel *l : w.form->findChildren<QLabel *>())
        labels << l->text();
    EXPECT_TRUE(labels.contains(u"养成良好的备份习惯，有助于系统恢复，减少损失"_s));
    QStringList buttons;
    for (QPushButton *b : w.form->findChildren<QPushButton *>())
        buttons << b->text();
    EXPECT_EQ(buttons, (QStringList{u"默认备份"_s, u"备份到文件"_s, u"退出"_s}));
}

TEST(SysBackUpForm, CancellingTheFileDialogCopiesNothingAndSaysNothing)
{
    BackupWindow w;
    w.open();
    w.answer.clear();
    w.click(u"备份到文件"_s);

    ASSERT_EQ(w.proposals.size(), 1);
    // The proposed name joins the backup folder with a name taken from the test clock; cleanPath
    // removes separator differences before comparing.
    EXPECT_EQ(QDir::cleanPath(w.proposals.first()),
              QDir::cleanPath(w.shop.folder().backupDir() + u"/2026_12_11_9305.Bak"_s));
    EXPECT_TRUE(w.boxes.shown.isEmpty()) << w.boxes.shown.join(u'|').toStdString();
    EXPECT_TRUE(w.backups().isEmpty());
    EXPECT_TRUE(w.form->isVisible());
}

TEST(SysBackUpForm, TheFileDialogStartsInTheBackupFolderOfTheSettings)
{
    BackupWindow w;
    QTemporaryDir elsewhere;
    // BKPATH moves the proposed folder; only the folder changes, the file name stays the same.
    SetSetting(w.shop.db(), u"BKPATH"_s, elsewhere.path());
    w.open();
    w.click(u"备份到文件"_s);
    ASSERT_EQ(w.proposals.size(), 1);
    EXPECT_EQ(QDir::cleanPath(w.proposals.first()),
              QDir::cleanPath(elsewhere.path() + u"/2026_12_11_9305.Bak"_s));
}

TEST(SysBackUpForm, AChosenFileIsWrittenEvenOverAnOldOne)
{
    BackupWindow w;
    w.shop.db().insert(u"INSERT INTO BASE_TEL (NAME, TEL) VALUES (?, ?)"_s,
                       {u"供应商"_s, u"12345"_s});
    QTemporaryDir target;
    w.answer = target.filePath(u"chosen.bak"_s);
    {
        // The chosen path already holds unrelated bytes; the row count read afterwards proves the
        // backup replaced them with a sound copy.
        QFile old(w.answer);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older file the user chose to replace");
    }
    w.open();
    ASSERT_TRUE(w.clickAndWait(u"备份到文件"_s));

    EXPECT_EQ(w.boxes.shown, QStringList{u"info:数据备份成功"_s});
    EXPECT_EQ(w.boxes.titles, QStringList{u"信息提示"_s});
    // One row: the entry inserted above, so the copy holds the data as it was at the click.
    EXPECT_EQ(phoneRowsIn(w.answer), 1);
    EXPECT_FALSE(w.form->isVisible());
    // A successful copy accepts the dialog, which also hides it.
    EXPECT_EQ(w.form->result(), QDialog::Accepted);
}

TEST(SysBackUpForm, DefaultBackupWritesTheTimedFileAndCloses)
{
    BackupWindow w;
    w.shop.db().insert(u"INSERT INTO BASE_TEL (NAME, TEL) VALUES (?, ?)"_s,
                       {u"物业"_s, u"67890"_s});
    w.open();
    ASSERT_TRUE(w.clickAndWait(u"默认备份"_s));

    EXPECT_EQ(w.boxes.shown, QStringList{u"info:数据备份成功"_s});
    EXPECT_EQ(w.backups(), QStringList{u"2026_12_11_9305.Bak"_s});
    EXPECT_EQ(phoneRowsIn(w.shop.folder().backupDir() + u"/2026_12_11_9305.Bak"_s), 1);
    EXPECT_FALSE(w.form->isVisible());
    EXPECT_TRUE(w.proposals.isEmpty()); // no dialog for the default backup
}

TEST(SysBackUpForm, AFailedDefaultBackupIsReportedAndTheWindowStays)
{
    BackupWindow w;
    // The folder is never created, so the copy has to fail; the test also checks that the failure
    // does not create it.
    const QString missing = w.shop.path(u"no-such-folder"_s);
    SetSetting(w.shop.db(), u"BKPATH"_s, missing);
    w.open();
    ASSERT_TRUE(w.clickAndWait(u"默认备份"_s));

    ASSERT_EQ(w.boxes.shown.size(), 1);
    // Only the prefix is compared, so a reason appended to the error text does not break the test.
    EXPECT_TRUE(w.boxes.shown.first().startsWith(u"error:数据备份失败"_s))
        << w.boxes.shown.first().toStdString();
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_TRUE(w.backups().isEmpty());
    EXPECT_TRUE(w.form->isVisible());
}

TEST(SysBackUpForm, TheCopyRunsBesideTheWindowWhichWaitsForIt)
{
    BackupWindow w;
    w.db().insert(u"INSERT INTO BASE_TEL (NAME, TEL) VALUES (?, ?)"_s, {u"房东"_s, u"555"_s});
    w.open();
    // The spy is made before the click because the test inspects the form while the copy is still
    // running.
    QSignalSpy finished(w.form.get(), &TSysBackUpForm::backupFinished);
    w.click(u"默认备份"_s);

    // The click returned with the copy under way: the outcome comes through
    // the event loop, never before it runs.
    ASSERT_TRUE(w.form->isBackingUp());
    EXPECT_TRUE(finished.isEmpty());
    auto *progress = w.form->findChild<ProgressWindow *>();
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(progress->isVisible());
    // Every button is disabled while the copy runs, so a second backup or an exit cannot start
    // meanwhile.
    for (QPushButton *b : w.form->findChildren<QPushButton *>())
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    // The window's own connection keeps working meanwhile.
    EXPECT_EQ(w.db().scalar(u"SELECT COUNT(*) FROM BASE_TEL"_s).toInt(), 1);
    // Closing waits for the copy.
    w.form->close();
    // The form stays visible after close() because closing is held off until the copy ends.
    EXPECT_TRUE(w.form->isVisible());

    ASSERT_TRUE(finished.wait(30000));
    // The first argument of the signal is the success flag.
    EXPECT_EQ(finished.constFirst().constFirst().toBool(), true);
    EXPECT_FALSE(w.form->isBackingUp());
    // The progress window is destroyed once the copy ends, not merely hidden.
    EXPECT_EQ(w.form->findChild<ProgressWindow *>(), nullptr);
    EXPECT_EQ(w.boxes.shown, QStringList{u"info:数据备份成功"_s});
    EXPECT_EQ(phoneRowsIn(w.shop.folder().backupDir() + u"/2026_12_11_9305.Bak"_s), 1);
    // After the copy ends, the success message is shown and the window is no longer visible.
    EXPECT_FALSE(w.form->isVisible());
}

TEST(SysBackUpForm, ExitClosesWithoutCopying)
{
    BackupWindow w;
    w.open();
    w.click(u"退出"_s);
    EXPECT_FALSE(w.form->isVisible());
    EXPECT_TRUE(w.backups().isEmpty());
    EXPECT_TRUE(w.boxes.shown.isEmpty());
}
