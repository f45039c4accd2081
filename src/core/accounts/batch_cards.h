#pragma once

#include "core/base/result.h"
#include "core/cards/card_type.h"
#include "core/db/database.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

namespace velora {

class Clock;
class Interaction;

// A card type as the batch window shows it: its values and the older four
// counted slots (JCXM1..4 with the uses JCXMC1..4) that batch cards receive.
struct BatchCardType
{
    CardType type;
    QString kindName; // the dictionary name of LB
    std::array<QString, 4> slotServices;
    std::array<QString, 4> slotNames; // the services' names
    std::array<qint64, 4> slotUses{};

    bool isCounted() const;
    qint64 totalUses() const;
};

// A run of card numbers as the batch window collected it: the prefix and the
// first and last number as typed.
struct CardRun
{
    QString cardType; // issue only
    QString first;
    QString last;
    QString prefix;
};

// What a batch run did: whether it ran at all (the administrator password
// was given and the question answered Yes) and its progress lines in order.
struct BatchOutcome
{
    bool ran = false;
    QStringList lines;
    int changed = 0; // cards made or deleted
};

// Runs of anonymous cards with consecutive numbers, printed ahead and sold
// later ("会员卡批量发卡/删卡"). A card number is the trimmed prefix followed
// by the number without leading zeros.
//
// A batch card is a member row like any other, written by the member writers
// (MemberService) with its face value, opening points and slot uses put on
// through the ledger; it gets no counted items (BASE_KH_JC) and no card log
// row. Each run is one transaction: the whole run is stored, or, when the
// database fails part way, none of it.
class BatchCards
{
public:
    // Asked before a run; true when an administrator's password was given.
    using AdminCheck = std::function<bool()>;
    // Each progress line as the run makes it. The run is stored only at its
    // end: a run refused after some lines has stored none of them.
    using LineSink = std::function<void(const QString &line)>;

    BatchCards(Database &db, const Clock &clock) : m_db(db), m_clock(clock) {}

    // The types a batch may be made of: enabled ones, by code (BM, NAME).
    Table cardTypes() const;
    std::optional<BatchCardType> cardType(const QString &code) const;

    // "发卡", in order: no card type ("请选择会员卡类型"), a start or end
    // number missing or not a number, the administrator password, the
    // question "你要批量增加N个号码，你确定吗？"; then each number: a card
    // number a member holds gives "会员卡 c已存在" and is skipped, a new one
    // "会员卡c生成". Codes are "V" + k, k counting on from the largest member
    // ID + 1 and past codes already taken. "批量增加完成" once stored.
    Result<BatchOutcome> issue(const CardRun &run, Interaction &ui, const AdminCheck &admin,
                               const QString &operatorName, const LineSink &progress = {});
    // "删卡": the numbers, the administrator password, "你要批量删除N个号码，
    // 你确定吗？"; then each number: "会员卡c不存在", or the member holding it
    // (whatever its card status) is deleted with its counted items,
    // "会员卡c删除成功". "批量删除完成" once stored.
    Result<BatchOutcome> remove(const CardRun &run, Interaction &ui, const AdminCheck &admin,
                                const LineSink &progress = {});

    static QString cardNo(const QString &prefix, qint64 number);

private:
    struct Numbers
    {
        qint64 first = 0;
        qint64 last = 0;
        qint64 count() const { return last - first + 1; }
    };
    static Result<Numbers> parseNumbers(const CardRun &run);

    Database &m_db;
    const Clock &m_clock;
};

} // namespace velora
