#pragma once

#include "core/base/result.h"
#include "core/catalog/catalog_item.h"
#include "core/db/database.h"

#include <QString>

#include <optional>

namespace velora {

// The service items or the products of the catalogue: the list, the code
// proposal and the editor's "确定" with its checks.
class CatalogItems
{
public:
    CatalogItems(Database &db, ItemKind kind) : m_db(db), m_kind(kind) {}

    ItemKind kind() const { return m_kind; }
    // "1001" for service items, "1002" for products (BASE_CARD_ZK.XMLB).
    QString itemClass() const;

    // Every column plus FDW_C (unit name) and FLB_C (category name), codes
    // descending; with a category code only the items of that category.
    Table list(const std::optional<QString> &categoryCode = std::nullopt) const;
    std::optional<CatalogItem> load(qint64 id) const;
    // "F" or "P" + number; see ProposeCode.
    QString proposeCode() const;

    // Adds (id 0) or edits. Checks in order: empty code, empty name, code
    // taken by another item. A changed code takes along the rows that refer to
    // the item by it (card type items and discounts, commission rules, the
    // members' counted uses) in the same transaction; sales and stock lines
    // keep the code they were written with.
    Result<qint64> save(const CatalogItem &item);
    Result<void> remove(qint64 id);

    // The per-card-type discount and points ratio of one item, newest first,
    // with the card type's name as CardType.
    Table cardDiscounts(const QString &itemCode) const;

private:
    QString table() const;
    void carryCodeChange(const QString &oldCode, const QString &newCode);

    Database &m_db;
    ItemKind m_kind;
};

} // namespace velora
