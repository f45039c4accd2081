/*
 * Exercises DepartmentService against a temporary shop database. It proposes the next code, stores
 * a department and then renames it, refuses a new row whose name is blank, lists the rows and
 * removes them. The departments are BASE_DICT rows with DLB 12, so the test clears those first and
 * reads the renamed row back with plain SQL.
 */
#include "core/staff/department_service.h"
#include "support/qt_printers.h"
#include "support/temp_shop.h"

#include <gtest/gtest.h>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

TEST(DepartmentService, CodesNamesAndFunctions)
{
    test::TempShop shop;
    Database &db = shop.db();
    // Removes any DLB 12 rows the shop starts with, so nextCode begins at 1001.
    db.exec(u"DELETE FROM BASE_DICT WHERE DLB = 12"_s);
    DepartmentService depts(db);

    EXPECT_EQ(*depts.nextCode(), u"1001"_s);
    // The leading 0 is the id of a new row; the returned id is used later to rename and then
    // remove the same row.
    const Result<qint64> first = depts.save({0, u"1001"_s, u"美发部"_s, u"剪发烫染"_s});
    ASSERT_TRUE(first.ok()) << first.message.toStdString();
    EXPECT_EQ(*depts.nextCode(), u"1002"_s);

    // A new row is stored only once it has a name.
    const Result<qint64> unnamed = depts.save({0, u"1002"_s, u" "_s, u"护理"_s});
    // A name of only a space counts as empty, and the failure names the NAME field for the screen
    // to mark.
    EXPECT_FALSE(unnamed.ok());
    EXPECT_EQ(unnamed.message, u"名称不能为空"_s);
    EXPECT_EQ(unnamed.field, u"NAME"_s);
    EXPECT_FALSE(depts.save({0, u"1001"_s, u"前台"_s, QString()}).ok());

    ASSERT_TRUE(depts.save({*first, u"1001"_s, u"美发一部"_s, u"剪发"_s}).ok());
    const QVector<Department> list = depts.list();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].name, u"美发一部"_s);
    EXPECT_EQ(list[0].function, u"剪发"_s);
    // It is the same entry the employee lists look up.
    EXPECT_EQ(db.scalar(u"SELECT NAME FROM BASE_DICT WHERE DLB = 12 AND BM = '1001'"_s).toString(),
              u"美发一部"_s);

    ASSERT_TRUE(depts.remove(*first).ok());
    EXPECT_TRUE(depts.list().isEmpty());
}
