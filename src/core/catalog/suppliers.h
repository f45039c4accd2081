#pragma once

#include "core/base/result.h"
#include "core/catalog/supplier.h"
#include "core/db/database.h"

#include <optional>

namespace velora {

class Clock;

// The suppliers ("采购商"): list, code proposal and the editor's "确定".
class Suppliers
{
public:
    Suppliers(Database &db, const Clock &clock) : m_db(db), m_clock(clock) {}

    // Every supplier in the order they were added.
    Table list() const;
    std::optional<Supplier> load(qint64 id) const;
    // "C" + number; see ProposeCode.
    QString proposeCode() const;

    // Adds (id 0, dated today) or edits. Checks in order: empty code, empty
    // telephone, empty name, code taken by another supplier (when adding and
    // when an edit changes the code). A changed code takes the products
    // supplied along; stock lines keep the code they were written with.
    Result<qint64> save(const Supplier &supplier);
    Result<void> remove(qint64 id);

private:
    Database &m_db;
    const Clock &m_clock;
};

} // namespace velora
