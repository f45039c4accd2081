#pragma once

#include "core/base/result.h"
#include "core/db/database.h"
#include "core/points/gift.h"

#include <QString>
#include <QVector>

namespace velora {

// The gift catalogue ("礼品设置"): the gifts, their points price and stock.
// Stock also moves with every exchange and undo at the desks, so a change of
// it here is stored as the change the user made to what was shown, added to
// what the database holds by then: an exchange made at another desk in the
// meantime is never written over.
class GiftCatalogue
{
public:
    explicit GiftCatalogue(Database &db) : m_db(db) {}

    // Every gift in the order it was added.
    QVector<Gift> gifts() const;
    // The same as a table (ID, NAME, JG, JF, COU) for the exchange window's list.
    Table list() const;
    std::optional<Gift> find(qint64 id) const;

    // A grid row as typed: the name, and price, points and stock as text.
    // Checks in order: empty name, a price that is no amount or below 0,
    // points and stock that are no whole numbers or below 0.
    static Result<Gift> parse(const QString &name, const QString &price, const QString &points,
                              const QString &stock);

    // Appends a gift (id 0) or stores an edited one. `stockShown` is the
    // stock the row showed before it was edited (ignored when adding); the
    // stored stock moves by gift.stock - stockShown. Refused when the gift
    // has been deleted meanwhile or the move would leave less than nothing
    // (other desks gave gifts out meanwhile). The stored gift's id.
    Result<qint64> save(const Gift &gift, qint64 stockShown = 0);
    Result<void> remove(qint64 id);

private:
    Database &m_db;
};

} // namespace velora
