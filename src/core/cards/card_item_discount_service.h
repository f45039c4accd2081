#pragma once

#include "core/base/result.h"
#include "core/cards/card_item_discount.h"
#include "core/db/database.h"

#include <QVector>

namespace velora {

// Per-item discount overrides of the card types (BASE_CARD_ZK). The cashier
// takes a line's factor from the override of the member's card type when one
// exists, otherwise from the card type.
class CardItemDiscountService
{
public:
    static inline const QString ServiceItem = QStringLiteral("1001");
    static inline const QString Product = QStringLiteral("1002");

    explicit CardItemDiscountService(Database &db) : m_db(db) {}

    // The items of one class to choose from: BM and NAME, by code.
    Table items(const QString &xmlb) const;
    // The overrides of one item, newest first.
    QVector<CardItemDiscount> overrides(const QString &xmlb, const QString &xmbm) const;
    // A new override as "增加" starts it: factor 1, rate 0, no card type yet.
    static CardItemDiscount blank(const QString &xmlb, const QString &xmbm);

    // Stores one override (id 0 appends). Refuses a missing item or card
    // type, a factor of 0 or less, and a second override of the same card
    // type for the same item (the cashier could not tell which one counts).
    Result<qint64> save(const CardItemDiscount &discount);
    Result<void> remove(qint64 id);

private:
    Database &m_db;
};

} // namespace velora
