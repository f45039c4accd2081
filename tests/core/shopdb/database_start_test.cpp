// Start-up of a desk while other desks use the same shop database.
#include "core/db/database.h"
#include "core/shopdb/schema.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

// The other desk: holds the write lock of the file until it is let go.
class WritingDesk
{
public:
    explicit WritingDesk(const QString &path)
    {
        EXPECT_TRUE(m_db.open(path));
        m_db.begin();
        m_db.exec(u"CREATE TABLE IF NOT EXISTS DESK_WORK (X INTEGER)"_s);
        m_db.exec(u"INSERT INTO DESK_WORK (X) VALUES (1)"_s);
    }
    void letGo() { m_db.rollback(); }

private:
    Database m_db;
};

TEST(DatabaseStart, AnUpToDateShopStartsWhileAnotherDeskWrites)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"shop.db"_s);
    {
        Database first;
        ASSERT_EQ(OpenShopDatabase(first, path).state, DatabaseStart::State::Ready);
    }
    WritingDesk other(path);

    // Start-up takes no write lock: a write would wait for the other desk
    // and end busy.
    Database db;
    const DatabaseStart started = OpenShopDatabase(db, path, 50);
    EXPECT_EQ(started.state, DatabaseStart::State::Ready) << started.message.toStdString();
    EXPECT_EQ(db.userVersion(), LatestSchemaVersion());
    EXPECT_GT(db.scalar(u"SELECT COUNT(*) FROM BASE_USER"_s).toInt(), 0);
}

TEST(DatabaseStart, AShopKeptBusyIsSaidToBeBusyAndCanBeTriedAgain)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"shop.db"_s);
    // A new shop whose first desk is still creating it: a migration is due.
    WritingDesk other(path);

    Database db;
    const DatabaseStart busy = OpenShopDatabase(db, path, 50);
    EXPECT_EQ(busy.state, DatabaseStart::State::Busy);
    EXPECT_EQ(busy.message, u"数据库正被另一台电脑使用，请稍后重试"_s);
    EXPECT_FALSE(db.isOpen());

    other.letGo();
    const DatabaseStart again = OpenShopDatabase(db, path, 50);
    EXPECT_EQ(again.state, DatabaseStart::State::Ready) << again.message.toStdString();
    EXPECT_EQ(db.userVersion(), LatestSchemaVersion());
}

TEST(DatabaseStart, AFileThatIsNoDatabaseFailsWithTheConnectMessage)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"shop.db"_s);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    Database db;
    const DatabaseStart started = OpenShopDatabase(db, path);
    EXPECT_EQ(started.state, DatabaseStart::State::Failed);
    EXPECT_TRUE(started.message.startsWith(u"无法连接数据库，请检查配置。\n"_s))
        << started.message.toStdString();
}

// Two desks switched on at the same moment on a shop that does not exist
// yet: one creates it, the other waits for it, and both come up.
TEST(DatabaseStart, TwoDesksStartingANewShopTogetherBothComeUp)
{
    constexpr int kRounds = 50;
    for (int round = 0; round < kRounds; ++round) {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"shop.db"_s);
        QProcess desks[2];
        for (QProcess &desk : desks)
            desk.start(QString::fromUtf8(VELORA_SHOP_START_PROBE), {path});
        for (QProcess &desk : desks) {
            ASSERT_TRUE(desk.waitForFinished(30000)) << "round " << round;
            EXPECT_EQ(desk.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(desk.exitCode(), 0)
                << "round " << round << ": " << desk.readAllStandardOutput().toStdString()
                << desk.readAllStandardError().toStdString();
        }
        Database db;
        ASSERT_TRUE(db.open(path));
        EXPECT_EQ(db.userVersion(), LatestSchemaVersion());
        // Seeded once, not twice.
        EXPECT_EQ(db.scalar(u"SELECT COUNT(*) FROM BASE_USER WHERE NAME = 'admin'"_s).toInt(), 1)
            << "round " << round;
        if (HasFailure())
            break;
    }
}

} // namespace
