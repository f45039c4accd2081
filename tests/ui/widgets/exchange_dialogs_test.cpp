/*
 * Tests the export and import of service items through their dialogs, with both file choosers
 * replaced by ChosenFiles and every message box scripted by ScriptedMessageBoxes. Each test builds
 * a fresh Shop seeded with two services. It then calls ExportKind or ImportKind and checks three
 * things: the return value, the exact messages shown, and the row count of BASE_FW. ChosenFiles
 * has to be created before these calls and must stay alive while they run, because the installed
 * choosers point back at it.
 */
#include "ui/widgets/exchange_dialogs.h"

#include "ui/widgets/progress_window.h"

#include "core/db/database.h"
#include "support/qt_printers.h"
#include "support/scripted_message_boxes.h"
#include "support/spreadsheet_fixtures.h"
#include "support/temp_shop.h"
#include "ui/widgets/ui_context.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace velora {
namespace {

// Stands in for both file dialogs for the length of a test.
class ChosenFiles
{
public:
    // The save chooser records each proposed name and the open chooser counts its calls, and both
    // return the given path. Both lambdas capture this, so the object must outlive every export or
    // import made while they are installed.
    explicit ChosenFiles(QString path)
    {
        SetExchangeSaveChooser([this, path](QWidget *, const QString &proposed) {
            proposals << proposed;
            return path;
        });
        SetExchangeOpenChooser([this, path](QWidget *) {
            ++opened;
            return path;
        });
    }
    // Resetting both choosers to empty functions keeps a later test from calling lambdas that
    // refer to a destroyed ChosenFiles.
    ~ChosenFiles()
    {
        SetExchangeSaveChooser({});
        SetExchangeOpenChooser({});
    }
    QStringList proposals;
    int opened = 0;
};

// Every Shop has its own temporary shop with services L1 and L2, so services() starts at 2 in each
// test.
struct Shop
{
    test::TempShop shop;
    UiContext ctx{shop.db(), shop.clock(), shop.folder(), u"丽影"_s, u"管理员"_s, u"admin"_s};

    Shop()
    {
        shop.db().exec(u"INSERT INTO BASE_FW (BM, NAME, FJG) VALUES ('L1', '洗发', 30), "
                       "('L2', '剪发', 20)"_s);
    }
    // Counts the rows of BASE_FW, which is how the tests see what an import wrote or refused.
    int services() { return shop.db().scalar(u"SELECT COUNT(*) FROM BASE_FW"_s).toInt(); }
};

TEST(ExchangeDialogs, ExportProposesTheStampedNameAndWritesTheChosenFile)
{
    Shop s;
    QTemporaryDir dir;
    // The chosen path has no extension, and the file is then expected at chosen + ".xlsx".
    const QString chosen = dir.filePath(u"服务"_s); // the extension is added
    ChosenFiles files(chosen);
    test::ScriptedMessageBoxes boxes;

    EXPECT_TRUE(ExportKind(s.ctx, ServiceItemExchange(), u"服务资料"_s));
    ASSERT_EQ(files.proposals.size(), 1);
    EXPECT_EQ(QFileInfo(files.proposals.first()).fileName(), u"服务资料2026_12_11_9305.xlsx"_s);
    EXPECT_TRUE(QFile::exists(chosen + u".xlsx"_s));
    EXPECT_EQ(boxes.shown, QStringList{u"info:导出成功"_s});

    // Exporting over it asks first; No leaves the file alone.
    boxes.shown.clear();
    // Scripting a single false answers No to the overwrite question, so ExportKind returns false
    // and the file's modification time stays unchanged.
    boxes.answers = {false};
    const QDateTime written = QFileInfo(chosen + u".xlsx"_s).lastModified();
    EXPECT_FALSE(ExportKind(s.ctx, ServiceItemExchange(), u"服务资料"_s));
    EXPECT_EQ(boxes.shown, QStringList{u"ask:该文件已经存在，要覆盖吗？"_s});
    EXPECT_EQ(QFileInfo(chosen + u".xlsx"_s).lastModified(), written);
}

TEST(ExchangeDialogs, ImportReportsTheCountsAndARefusal)
{
    Shop s;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"服务.xls"_s);
    // L1 already exists and L3 is new, so one row is added and one is skipped. The count goes from
    // 2 to 3, and the name L1 keeps in the database is not checked.
    ASSERT_TRUE(test::WriteXlsFixture(path, {{u"sheet2"_s,
                                              {{u"编码"_s, u"名称"_s, u"提成金额"_s},
                                               {u"L1"_s, u"改名"_s, 5},
                                               {u"L3"_s, u"烫发"_s, 8}}}}));
    {
        ChosenFiles files(path);
        test::ScriptedMessageBoxes boxes;
        EXPECT_TRUE(ImportKind(s.ctx, ServiceItemExchange()));
        EXPECT_EQ(files.opened, 1);
        // The amount without a method comes in as a fixed commission, and the message says so.
        EXPECT_EQ(boxes.shown,
                  QStringList{u"info:导入成功，新增1条，跳过1条，其中1条按固定提成导入"_s});
        EXPECT_EQ(s.services(), 3);
    }

    const QString broken = dir.filePath(u"其他.xlsx"_s);
    // The workbook has only a sheet named Sheet1 and no sheet2, so the import is refused and the
    // count stays at 3.
    ASSERT_TRUE(test::WriteXlsxFixture(broken, {{u"Sheet1"_s, {{u"编码"_s}, {u"L9"_s}}}}));
    {
        ChosenFiles files(broken);
        test::ScriptedMessageBoxes boxes;
        EXPECT_FALSE(ImportKind(s.ctx, ServiceItemExchange()));
        EXPECT_EQ(
            boxes.shown,
            QStringList{u"error:导入失败：文件中没有名为“sheet2”的工作表\n没有导入任何数据。"_s});
        EXPECT_EQ(s.services(), 3);
    }
}

// "取消" on the progress window stops the import; nothing is written.
TEST(ExchangeDialogs, CancellingTheProgressImportsNothing)
{
    Shop s;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"服务.xlsx"_s);
    ASSERT_TRUE(test::WriteXlsxFixture(
        path,
        {{u"sheet2"_s, {{u"编码"_s, u"名称"_s}, {u"L3"_s, u"烫发"_s}, {u"L4"_s, u"染发"_s}}}}));
    ChosenFiles files(path);
    test::ScriptedMessageBoxes boxes;
    bool pressed = false;
    // Runs once the progress window lets events through, before the first row.
    QTimer::singleShot(0, qApp, [&pressed] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *progress = qobject_cast<ProgressWindow *>(w);
            if (progress && progress->isVisible() && progress->cancelButton()) {
                EXPECT_TRUE(progress->isModal());
                progress->cancelButton()->click();
                pressed = true;
            }
        }
    });
    EXPECT_FALSE(ImportKind(s.ctx, ServiceItemExchange()));
    EXPECT_TRUE(pressed) << "no progress window with 取消 was shown";
    EXPECT_EQ(boxes.shown, QStringList{u"info:导入已取消，没有导入任何数据"_s});
    // Both rows of the file are dropped, and the count stays at the two seeded services.
    EXPECT_EQ(s.services(), 2);
}

TEST(ExchangeDialogs, CancelledDialogsDoNothing)
{
    Shop s;
    // An empty path returned by both choosers acts as a cancelled dialog: both calls return false
    // and show no message.
    ChosenFiles files{QString()};
    test::ScriptedMessageBoxes boxes;
    EXPECT_FALSE(ExportKind(s.ctx, ServiceItemExchange(), u"服务资料"_s));
    EXPECT_FALSE(ImportKind(s.ctx, ServiceItemExchange()));
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(s.services(), 2);
}

} // namespace
} // namespace velora
