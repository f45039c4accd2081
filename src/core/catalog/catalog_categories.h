#pragma once

#include "core/base/result.h"

#include <QString>
#include <Qt>
#include <QVector>

#include <optional>

namespace velora {

class Database;

// Kind of a BASE_LB row (FTYPE).
enum class CategoryKind { Product = 1, Service = 2 };

struct Category
{
    qint64 id = 0; // 0: a new category
    QString code;
    QString name;
};

// The categories of services or of products. Codes are unique across both
// kinds; the delivered categories "1001" ... "1005" cannot be edited.
class CatalogCategories
{
public:
    CatalogCategories(Database &db, CategoryKind kind) : m_db(db), m_kind(kind) {}

    // Categories of this kind by code: descending for the tree, ascending
    // for the drop-down of an item editor.
    QVector<Category> list(Qt::SortOrder order = Qt::DescendingOrder) const;
    std::optional<Category> load(qint64 id) const;
    // "L" + number; see ProposeCode.
    QString proposeCode() const;

    static bool isBaseCode(const QString &code);
    // "修改" on a tree node: the root (id <= 0) and the delivered categories
    // are refused with "基础信息不能修改".
    Result<void> canEdit(qint64 id) const;

    // Adds (id 0) or edits. Checks in order: empty code, empty name, code
    // taken by a category of either kind. A changed code takes the items of
    // the category and the progressive commission tiers limited to it along.
    Result<qint64> save(const Category &category);
    // Items of the category keep their category code.
    Result<void> remove(qint64 id);

    int ftype() const { return static_cast<int>(m_kind); }

private:
    Database &m_db;
    CategoryKind m_kind;
};

} // namespace velora
