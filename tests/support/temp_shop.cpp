#include "temp_shop.h"

#include "core/data/schema.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

namespace velora::test {

TempShop::TempShop() : TempShop(QDateTime(QDate(2026, 12, 11), QTime(9, 30, 5))) {}

TempShop::TempShop(const QDateTime &now)
    : m_folder(m_dir.path()), m_clock(now)
{
    QStandardPaths::setTestModeEnabled(true);
    QString error;
    if (!m_folder.ensure(&error))
        ADD_FAILURE() << error.toStdString();
    if (!m_db.open(m_folder.databasePath(), &error))
        ADD_FAILURE() << error.toStdString();
    const Status st = PrepareDatabase(m_db);
    if (!st.ok)
        ADD_FAILURE() << st.message.toStdString();
}

QString TempShop::path(const QString &relative) const
{
    return m_folder.root() + u'/' + relative;
}

} // namespace velora::test
