#pragma once

#include "core/accounts/treatment_record.h"
#include "core/base/result.h"
#include "core/db/database.h"

#include <QStringList>

#include <optional>

namespace velora {

class Clock;

// The perm and hair-dye records of the treatment record window: the list,
// "增加", "保存", "删除", "查询" and the "查" that fills a card holder's details.
class TreatmentRecords
{
public:
    enum class SearchKey {
        CardNo, // "顾客会员卡号" KH_CARDNO
        Name,   // "顾客姓名" KH_NAME
        Phone,  // "顾客手机号码" KH_TEL
    };

    // What "查" fills in from the member holding a card.
    struct MemberContact
    {
        QString name;
        QString tel;
        QString sex;
        QString qq;
    };

    TreatmentRecords(Database &db, const Clock &clock, TreatmentKind kind)
        : m_db(db), m_clock(clock), m_kind(kind)
    {
    }

    // KH_TF_ZL or KH_RF_ZL.
    QString table() const;
    // The columns only this kind has, in their order.
    QStringList detailColumns() const;

    // The rows in the order they were added, with the customer type's name as
    // KH_TYPE_C.
    TableCursor list() const;
    // "查询": the rows whose column contains the text in any letter case.
    TableCursor search(SearchKey key, const QString &text) const;
    std::optional<TreatmentRecord> load(qint64 id) const;

    // "增加": a row stored at once with the customer type, the time now and
    // the timings, price and ST at 0. Returns its ID.
    Result<qint64> add(const QString &customerType);
    // "保存": every field and detail of the record, the treatment time now.
    // A detail that is no column of this kind is refused.
    Result<void> save(const TreatmentRecord &record);
    Result<void> remove(qint64 id);

    // "查": the member holding the card, only while the card is in use. An
    // empty number, a number no card holder has and a lost card are refused
    // with what the window tells the user; nothing is filled then.
    Result<MemberContact> memberForCard(const QString &cardNo) const;
    // Whether the customer type is the one named "会员", which takes the
    // customer from a card number.
    bool isMemberType(const QString &customerType) const;

private:
    Database &m_db;
    const Clock &m_clock;
    TreatmentKind m_kind;
};

} // namespace velora
