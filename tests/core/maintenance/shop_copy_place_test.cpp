#include "core/maintenance/shop_copy_place.h"
#include "core/settings/app_config.h"
#include "core/shell/shop_folder.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {
const QString kEnvPassword = u"env-pw"_s;
} // namespace

TEST(ShopCopyPlace, ReadsServerAddresses)
{
    struct Case
    {
        QString address;
        QString host;
        int port;
        QString user;
        QString name;
    };
    const Case cases[] = {
        {u"postgresql://velora@db.local/shop"_s, u"db.local"_s, 5432, u"velora"_s, u"shop"_s},
        {u"postgres://velora@192.168.1.10:6543/shop"_s, u"192.168.1.10"_s, 6543, u"velora"_s,
         u"shop"_s},
        {u"postgresql://velora@%2Ftmp%2Fpg%20test/shop"_s, u"/tmp/pg test"_s, 5432, u"velora"_s,
         u"shop"_s},
        {u"postgresql://velora@/shop?host=/var/run/postgresql&port=5433"_s,
         u"/var/run/postgresql"_s, 5433, u"velora"_s, u"shop"_s},
        {u"postgresql://velora@[::1]:5433/shop"_s, u"::1"_s, 5433, u"velora"_s, u"shop"_s},
        {u"POSTGRESQL://%E5%BA%97%E4%B8%BB@db/%E4%B8%BD%E4%BA%BA"_s, u"db"_s, 5432, u"店主"_s,
         u"丽人"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        const Result<ShopCopyPlace> place = ResolveShopCopyPlace(c.address, kEnvPassword);
        ASSERT_TRUE(place.ok()) << place.message.toStdString();
        const DatabaseLocation &l = place->location;
        EXPECT_EQ(l.engine, DatabaseEngine::Postgres);
        EXPECT_EQ(l.host, c.host);
        EXPECT_EQ(l.port, c.port);
        EXPECT_EQ(l.user, c.user);
        EXPECT_EQ(l.name, c.name);
        EXPECT_EQ(l.password, kEnvPassword);
        EXPECT_EQ(place->shopFolder, QString());
    }
}

// A password on the command line would stay in the shell's history and show
// in the process list: refused, without repeating it.
TEST(ShopCopyPlace, RefusesPasswordsAndBrokenAddresses)
{
    const QString password = u"数据库地址里不能写密码（命令行会留在命令历史和进程列表里）。"
                             "请去掉地址中的密码，改用环境变量 PGPASSWORD 给出。"_s;
    const QString usage = u"请写成 postgresql://用户@主机[:端口]/数据库名"_s;
    struct Case
    {
        QString address;
        QString message;
    };
    const Case cases[] = {
        {u"postgresql://velora:s3cret@db/shop"_s, password},
        {u"postgresql://velora:@db/shop"_s, password},
        {u"postgresql://velora@db/shop?password=s3cret"_s, password},
        {u"postgresql://db/shop"_s, u"数据库地址缺少用户名："_s + usage},
        {u"postgresql://velora@db"_s, u"数据库地址缺少数据库名称："_s + usage},
        {u"postgresql://velora@db/"_s, u"数据库地址缺少数据库名称："_s + usage},
        {u"postgresql://velora@db:99999/shop"_s,
         u"数据库地址的端口“99999”不是 1 到 65535 之间的数。"_s},
        {u"postgresql://velora@db/shop?sslmode=require"_s,
         u"数据库地址里的参数 sslmode 不支持，只能用 host 和 port。"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        const Result<ShopCopyPlace> place = ResolveShopCopyPlace(c.address, kEnvPassword);
        ASSERT_FALSE(place.ok());
        EXPECT_EQ(place.message, c.message);
        EXPECT_FALSE(place.message.contains(u"s3cret"_s));
    }
}

TEST(ShopCopyPlace, ReadsShopFoldersAndFiles)
{
    QTemporaryDir dir;
    // A shop on a server: config.ini names it, its password included.
    const ShopFolder server(dir.filePath(u"server"_s));
    ASSERT_TRUE(server.ensure());
    DatabaseLocation saved;
    saved.engine = DatabaseEngine::Postgres;
    saved.host = u"/tmp/pg"_s;
    saved.port = 5433;
    saved.name = u"shop"_s;
    saved.user = u"velora"_s;
    saved.password = u"店里的密码"_s;
    ASSERT_TRUE(SaveDatabaseLocation(server.configPath(), saved));
    Result<ShopCopyPlace> place = ResolveShopCopyPlace(server.root(), kEnvPassword);
    ASSERT_TRUE(place.ok()) << place.message.toStdString();
    EXPECT_EQ(place->location.engine, DatabaseEngine::Postgres);
    EXPECT_EQ(place->location.host, u"/tmp/pg"_s);
    EXPECT_EQ(place->location.port, 5433);
    EXPECT_EQ(place->location.password, u"店里的密码"_s);
    EXPECT_EQ(place->shopFolder, server.root());

    // Without one there, PGPASSWORD's.
    saved.password.clear();
    ASSERT_TRUE(SaveDatabaseLocation(server.configPath(), saved));
    place = ResolveShopCopyPlace(server.root(), kEnvPassword);
    ASSERT_TRUE(place.ok());
    EXPECT_EQ(place->location.password, kEnvPassword);

    // A shop folder of its own file, relative to the working folder or not.
    const ShopFolder own(dir.filePath(u"own"_s));
    ASSERT_TRUE(own.ensure());
    place = ResolveShopCopyPlace(QDir::current().relativeFilePath(own.root()), kEnvPassword);
    ASSERT_TRUE(place.ok());
    EXPECT_EQ(place->location.engine, DatabaseEngine::Sqlite);
    EXPECT_EQ(place->location.file, own.databasePath());
    EXPECT_EQ(place->shopFolder, own.root());

    // Anything else is a database file, existing or not.
    place = ResolveShopCopyPlace(dir.filePath(u"new.db"_s), kEnvPassword);
    ASSERT_TRUE(place.ok());
    EXPECT_EQ(place->location.engine, DatabaseEngine::Sqlite);
    EXPECT_EQ(place->location.file, dir.filePath(u"new.db"_s));
    EXPECT_EQ(place->shopFolder, QString());

    const ShopFolder wrong(dir.filePath(u"wrong"_s));
    ASSERT_TRUE(wrong.ensure());
    QFile ini(wrong.configPath());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Database]\nDriver=mysql\n");
    ini.close();
    place = ResolveShopCopyPlace(wrong.root(), kEnvPassword);
    ASSERT_FALSE(place.ok());
    EXPECT_EQ(place.message, u"config.ini [Database] Driver=mysql 不是 sqlite 或 postgresql"_s);
}
