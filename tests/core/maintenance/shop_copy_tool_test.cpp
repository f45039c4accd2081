// velora-shop-copy as the shop's administrator runs it: the real executable,
// its exit code and what it prints.
#include "core/base/password_hash.h"
#include "core/db/database.h"
#include "core/shopdb/schema.h"
#include "support/qt_printers.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

struct ToolRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

ToolRun runTool(const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"PGPASSWORD"_s, u"from-the-environment"_s);
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(VELORA_SHOP_COPY), arguments);
    ToolRun run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "velora-shop-copy did not finish";
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

void makeShop(const QString &file)
{
    PasswordHash::setIterationsForTests(1000);
    Database db;
    ASSERT_TRUE(db.open(file));
    ASSERT_TRUE(PrepareDatabase(db).ok());
    Transaction tx(db);
    for (int i = 1; i <= 3; ++i)
        db.insert(u"INSERT INTO BASE_KH (BM, NAME, KYE) VALUES (?, ?, ?)"_s,
                  {u"K%1"_s.arg(i), u"会员%1"_s.arg(i), 100.1 * i});
    tx.commit();
}

} // namespace

TEST(ShopCopyTool, CopiesAFileIntoANewOne)
{
    QTemporaryDir dir;
    const QString from = dir.filePath(u"from.db"_s);
    const QString to = dir.filePath(u"to.db"_s);
    makeShop(from);

    const ToolRun run = runTool({from, to});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.err, QString());
    // Not a terminal: a plain line per table, then the totals.
    EXPECT_TRUE(run.out.startsWith(u"从 文件 %1\n到 文件 %2\n"_s.arg(from, to)))
        << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(u"\nBASE_KH：3 行\n"_s)) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(u"\nXS_DAN：0 行\n"_s)) << run.out.toStdString();
    EXPECT_FALSE(run.out.contains(u'\r'));
    Database copy;
    ASSERT_TRUE(copy.open(to));
    const qint64 rows = [&] {
        qint64 n = 0;
        for (const QString &t : copy.tableNames())
            n += copy.scalar(u"SELECT COUNT(*) FROM %1"_s.arg(t)).toLongLong();
        return n;
    }();
    EXPECT_TRUE(run.out.endsWith(
        u"复制完成：%1 张表，共 %2 行。\n"_s.arg(copy.tableNames().size()).arg(rows)))
        << run.out.toStdString();
    EXPECT_EQ(copy.scalar(u"SELECT NAME FROM BASE_KH WHERE BM = 'K3'"_s).toString(), u"会员3"_s);
    EXPECT_EQ(copy.scalar(u"SELECT KYE FROM BASE_KH WHERE BM = 'K3'"_s).toDouble(), 100.1 * 3);

    // Again onto the copy, which is no longer empty.
    const ToolRun again = runTool({from, to});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_EQ(again.err, u"目标数据库不是空的：表 BASE_KH 里有新店铺没有的数据（共 3 行）。"
                         "为免覆盖，没有复制任何数据，目标数据库没有改动。\n"_s);
}

TEST(ShopCopyTool, RefusesWrongUseWithoutShowingThePassword)
{
    QTemporaryDir dir;
    const QString from = dir.filePath(u"from.db"_s);
    makeShop(from);

    const ToolRun secret = runTool({from, u"postgresql://velora:s3cret@db.local/shop"_s});
    EXPECT_EQ(secret.exitCode, 1);
    EXPECT_TRUE(secret.err.startsWith(u"TO：数据库地址里不能写密码"_s)) << secret.err.toStdString();
    EXPECT_FALSE((secret.out + secret.err).contains(u"s3cret"_s));

    const ToolRun missing = runTool({dir.filePath(u"missing.db"_s), dir.filePath(u"to.db"_s)});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, u"找不到源数据库文件 %1\n"_s.arg(dir.filePath(u"missing.db"_s)));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(u"to.db"_s)));

    EXPECT_EQ(runTool({from}).exitCode, 2);
    EXPECT_EQ(runTool({u"--force"_s, from, dir.filePath(u"to.db"_s)}).exitCode, 2);
    const ToolRun help = runTool({u"--help"_s});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains(u"postgresql://velora@%2Fvar%2Frun%2Fpostgresql/shop"_s));
    EXPECT_TRUE(help.out.contains(u"PGPASSWORD"_s));
}
