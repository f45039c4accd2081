/*
 * Reads and writes the BASE_TEL rows behind the phone book and turns database errors into refusals
 * carrying the engine's message.
 */
#include "core/catalog/phone_book.h"

#include "core/db/database.h"

namespace velora {

QVector<PhoneEntry> PhoneBook::entries() const
{
    QVector<PhoneEntry> list;
    // Sorting by ID lists entries in the order their IDs were handed out.
    for (const Record &r :
         m_db.table(QStringLiteral("SELECT ID, NAME, TEL FROM BASE_TEL ORDER BY ID")))
        list.push_back({r.value(QStringLiteral("ID")).toLongLong(),
                        r.value(QStringLiteral("NAME")).toString(),
                        r.value(QStringLiteral("TEL")).toString()});
    return list;
}

Result<qint64> PhoneBook::save(const PhoneEntry &entry)
{
    try {
        if (entry.id == 0)
            return Result<qint64>::success(
                m_db.insert(QStringLiteral("INSERT INTO BASE_TEL (NAME, TEL) VALUES (?, ?)"),
                            {entry.name, entry.tel}));
        // No affected row means another desk deleted the entry after it was loaded, so the edit is
        // refused and nothing is inserted.
        if (m_db.change(QStringLiteral("UPDATE BASE_TEL SET NAME = ?, TEL = ? WHERE ID = ?"),
                        {entry.name, entry.tel, entry.id}) == 0)
            return Result<qint64>::refuse(QStringLiteral("该记录已不存在"));
        return Result<qint64>::success(entry.id);
    } catch (const DbError &e) {
        // A DbError from either branch becomes a refusal with the engine's text.
        return Result<qint64>::refuse(QStringLiteral("保存失败：%1").arg(e.message()));
    }
}

Result<void> PhoneBook::remove(qint64 id)
{
    try {
        // The affected count is ignored, so removing an ID that is already gone still succeeds.
        m_db.change(QStringLiteral("DELETE FROM BASE_TEL WHERE ID = ?"), {id});
    } catch (const DbError &e) {
        return Result<void>::refuse(QStringLiteral("删除失败：%1").arg(e.message()));
    }
    return Result<void>::success();
}

} // namespace velora
