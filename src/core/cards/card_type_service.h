#pragma once

#include "core/base/result.h"
#include "core/cards/card_type.h"
#include "core/db/database.h"

#include <QStringList>
#include <QVector>

#include <optional>

namespace velora {

class Interaction;

// Card types (BASE_CARD) and their counted items (BASE_CARD_JC).
class CardTypeService
{
public:
    static inline const QString StoredValue = QStringLiteral("1001");
    static inline const QString Counted = QStringLiteral("1002");
    // A deposit divisor this large means deposits earn no points.
    static constexpr Money NoDepositPoints = Money::fromYuan(999999);

    explicit CardTypeService(Database &db) : m_db(db) {}

    // Every card type in the order they were created, with the kind's name as LB_C.
    Table list() const;
    // The types offered where a card type is chosen: enabled ones, by code.
    Table enabled() const;
    std::optional<CardType> find(const QString &code) const;

    // A new type as "新建" starts it: proposed code "H" + n, stored-value,
    // no discount, no points, no deposit points, enabled.
    CardType blank() const;

    // "保存". Checks in order: code, name, deposit divisor, discounts, and a
    // code another type has. A new type is always tested for a repeated code
    // (the proposal can name an existing one); a stored type only when its
    // code was changed from `referenceCode`, its code as loaded. The kind of a
    // stored type stays as it is. A changed code takes the counted items, the
    // per-item discounts and the members holding the type along. Returns the
    // stored code.
    Result<QString> save(const CardType &type, const QString &referenceCode, bool isNew);

    // "删除": refused while a member holds the type; otherwise asks
    // "是否删除这条记录" and on Yes deletes the type with its counted items and
    // per-item discounts. True when deleted, false when the answer was No.
    Result<bool> remove(const QString &code, Interaction &ui);

    QVector<CountedItem> countedItems(const QString &code) const;
    // Appends the services not yet counted items of the type (uses 0, price
    // from the service's list price); services already present are skipped.
    // Returns how many were added.
    Result<int> addCountedItems(const QString &code, const QStringList &serviceCodes);
    Result<void> saveCountedItem(qint64 id, int uses, Money price);
    Result<void> removeCountedItem(qint64 id);

    // What the counted-item chooser lists: service categories (newest code
    // first) and the services of one category ("" for all) whose pinyin code
    // contains `pinyin` anywhere, newest code first.
    Table serviceCategories() const;
    Table services(const QString &category, const QString &pinyin) const;

private:
    Database &m_db;
};

} // namespace velora
