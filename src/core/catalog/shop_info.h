#pragma once

#include "core/base/result.h"

#include <QString>

namespace velora {

class Database;

// The six fields of the shop's one BASE_SHOP row.
struct ShopDetails
{
    QString name;    // name
    QString address; // daddr
    QString tel;     // dtel
    QString fax;     // dfax
    QString contact; // dlxr
    QString email;   // demail
};

// The shop's own information ("店面信息设置").
class ShopInfo
{
public:
    explicit ShopInfo(Database &db) : m_db(db) {}

    // Empty fields when the row is missing.
    ShopDetails load() const;
    // Stores all six fields into the one row (writing it when a damaged
    // database lost it); "操作成功" when done.
    Result<void> save(const ShopDetails &details);

private:
    Database &m_db;
};

} // namespace velora
