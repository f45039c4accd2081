// The start-up of a desk while another desk keeps the shop database busy.
#include "core/db/database.h"
#include "core/shopdb/schema.h"
#include "ui/shell/shop_database_start.h"
#include "ui/widgets/message_box.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

struct Box
{
    MessageBox::Kind kind;
    QString text;
};

// A new shop whose first desk is still creating it, with its write lock held.
class BusyShop
{
public:
    BusyShop()
    {
        EXPECT_TRUE(m_other.open(path()));
        m_other.begin();
        m_other.exec(u"CREATE TABLE FIRST_DESK (X INTEGER)"_s);
    }
    QString path() const { return m_dir.filePath(u"shop.db"_s); }
    void letGo() { m_other.rollback(); }

private:
    QTemporaryDir m_dir;
    Database m_other;
};

TEST(ShopDatabaseStart, BusyIsSaidOnceAndRetryStartsWhenTheOtherDeskIsDone)
{
    BusyShop shop;
    QList<Box> boxes;
    const MessageBox::TestResponderScope scope(
        [&](MessageBox::Kind kind, const QString &, const QString &text) {
            boxes.append({kind, text});
            shop.letGo(); // the other desk finishes while the box is open
            return MessageBox::Reply(true);
        });
    Database db;
    EXPECT_TRUE(StartShopDatabase(db, DatabaseLocation::sqlite(shop.path()), nullptr, 50));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.first().kind, MessageBox::Kind::Retry);
    EXPECT_EQ(boxes.first().text, u"数据库正被另一台电脑使用，请稍后重试"_s);
    EXPECT_EQ(db.userVersion(), LatestSchemaVersion());
}

TEST(ShopDatabaseStart, CancelOnTheBusyBoxEndsTheStart)
{
    BusyShop shop;
    int asked = 0;
    const MessageBox::TestResponderScope scope(
        [&](MessageBox::Kind, const QString &, const QString &) {
            ++asked;
            return MessageBox::Reply(false);
        });
    Database db;
    EXPECT_FALSE(StartShopDatabase(db, DatabaseLocation::sqlite(shop.path()), nullptr, 50));
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(db.isOpen());
}

} // namespace
