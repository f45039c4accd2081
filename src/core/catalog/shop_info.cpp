/*
 * Loads and stores the shop's details in BASE_SHOP, which is used as a single-row table. Saving
 * always updates first and inserts a row only when there was none to update.
 */
#include "core/catalog/shop_info.h"

#include "core/db/database.h"
#include "core/db/transact_result.h"

namespace velora {

ShopDetails ShopInfo::load() const
{
    // LIMIT 1 reads only the first row if the table somehow holds several.
    const Record r = m_db.row(
        QStringLiteral("SELECT name, daddr, dtel, dfax, dlxr, demail FROM BASE_SHOP LIMIT 1"));
    ShopDetails d;
    d.name = r.value(QStringLiteral("name")).toString();
    d.address = r.value(QStringLiteral("daddr")).toString();
    d.tel = r.value(QStringLiteral("dtel")).toString();
    d.fax = r.value(QStringLiteral("dfax")).toString();
    d.contact = r.value(QStringLiteral("dlxr")).toString();
    d.email = r.value(QStringLiteral("demail")).toString();
    return d;
}

Result<void> ShopInfo::save(const ShopDetails &d)
{
    const QVariantList values{d.name, d.address, d.tel, d.fax, d.contact, d.email};
    return TransactResult(m_db, QStringLiteral("保存失败：%1"), [&] {
        // The UPDATE has no WHERE clause, so it rewrites every row present.
        const int changed = m_db.change(QStringLiteral("UPDATE BASE_SHOP SET name = ?, daddr = ?, "
                                                       "dtel = ?, dfax = ?, dlxr = ?, demail = ?"),
                                        values);
        // Zero changed rows means the row is missing. The insert runs inside the same
        // TransactResult call, so the update and the insert succeed or fail as one.
        if (changed == 0)
            m_db.insert(QStringLiteral("INSERT INTO BASE_SHOP (name, daddr, dtel, dfax, dlxr, "
                                       "demail) VALUES (?, ?, ?, ?, ?, ?)"),
                        values);
        return Result<void>::success(QStringLiteral("操作成功"));
    });
}

} // namespace velora
