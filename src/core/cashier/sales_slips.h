#pragma once

#include "core/base/result.h"
#include "core/cashier/sales_slip.h"
#include "core/db/database.h"
#include "core/db/table.h"

#include <optional>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

namespace velora {

class Clock;
class Interaction;
struct AppConfig;
struct CardReading;

// "查询项目：" of the cashier's search.
enum class SlipSearchField { Number, CardNo, Name, Phone, HandNumber };

struct SlipSearch
{
    SlipSearchField field = SlipSearchField::Number;
    QString text; // "值：", found anywhere in the field; empty finds all
    QDate from;   // "查询日期："
    QDate to;     // "到：", inclusive
};

// One statement of the slip list with its bound values.
struct SlipQuery
{
    QString sql;
    QVariantList values;
};

// How a line came onto the slip: the counted-use rule is the same for both,
// but only a barcode looks at enabled items alone.
enum class LineSource { Picker, Barcode };

// Changes to one line as the grid edits it; nothing leaves a value alone.
struct LineEdit
{
    std::optional<Money> price;
    std::optional<qint64> quantity;
    std::optional<Rate> factor;
    // Employee columns 1..3: a code (or empty for none), kept as typed.
    std::array<std::optional<QString>, 3> employees{};
};

// What a line change left behind for the window to say.
struct LineChange
{
    // A counted item on the slip now needs more uses than the member has
    // left: the window shows shortageText() and save and settlement refuse.
    bool shortage = false;
};

// The sales slips of the cashier window (TFrontOfficeCashierForm): opening,
// the customer, the lines and their prices, holding, deleting and finding
// slips. Settlement and reversal are Settlement and SlipReversal.
//
// A slip is stored from the moment it is opened: its number is taken and the
// header row written in one transaction, so two desks opening slips at the
// same moment get different numbers, and lines are stored at once under a
// header that exists. A slip never held has no RU_DATE and is listed nowhere;
// "取消" removes it with its lines. Every change checks, in its own
// transaction, that the slip is still unsettled ("WHERE DSTATUS = '1001'"),
// so nothing changes a slip another desk has settled.
//
// Counted uses are never promised twice: an item's uses available on a slip
// are the member's remaining uses of it (BASE_KH_JC, or for an item only in
// one of the card's four older slots, that slot's count) less every counted
// line of the item already on the slip. Nothing is kept between calls: the
// window passes the attached member, or nothing for a walk-in.
class SalesSlips
{
public:
    SalesSlips(Database &db, const Clock &clock, const AppConfig &config);

    // The slip list: columns DNO, M_SDNO, DSTATUS, DSTATUS_C, KH_TYPE,
    // KH_TYPE_C, KH_SEX, KH_SEX_C, KH_NAME, M_HJ, M_YH, M_YS, M_XJ, M_HY,
    // M_XY, M_DJ, M_JF, M_DX, M_MD, RU_MAN, RU_DATE (and ID, CARDNO), in
    // ascending ID order; RU_DATE >= from and < to + 1 day.
    Result<Table> search(const SlipSearch &search) const;
    // The statement search() runs, for checking that it reads by RU_DATE.
    static SlipQuery listQuery(const SlipSearch &search);
    // "今日单据": today's slips.
    Result<Table> today() const;
    Result<SlipHeader> header(const QString &dno) const;

    // "开单": a new unsettled walk-in slip with the next cash-slip number,
    // stored at once (no RU_DATE yet). Lines left under that number by a
    // slip that no longer exists are removed in the same transaction.
    Result<SlipHeader> open(const QString &operatorName);
    // "取消": a slip that was never held goes with its lines; a held slip
    // stays as stored. Nothing for a settled slip.
    Result<void> cancel(const QString &dno);

    // "会员消费": the member holding `cardNo`, checked in order: unknown card
    // (taken as another shop's card when a chip reader is configured, cross-
    // shop cards are allowed ([JFSet] isYD) and `lastRead` is the card just
    // read with that number: its balance and points, member code "0"),
    // "会员卡号不存在", "该会员卡号已挂失", and with `checkExpiry`
    // "该会员卡号已到期" (a card is valid through its expiry date).
    Result<MemberSnapshot> findMember(const QString &cardNo, const CardReading *lastRead,
                                      bool checkExpiry = true) const;
    // The member snapshot of a listed slip (no expiry check), or the other
    // shop placeholder for a "异店卡" slip; nothing for a walk-in slip.
    Result<std::optional<MemberSnapshot>> memberOf(const SlipHeader &slip) const;
    // Puts the member on an unsettled slip (KH_ID, KH_SEX, KH_TEL, KH_TYPE
    // "1001", JS_TYPE, RU_MAN, CARDNO, KH_NAME, KH_QK 1) and re-prices every
    // line with the member's discounts, in one transaction. Counted flags of
    // the lines stay as they are.
    Result<SlipHeader> attachMember(const QString &dno, const MemberSnapshot &member,
                                    const QString &operatorName);
    // "散客消费": the customer columns emptied, KH_TYPE "1002", KH_QK 0,
    // RU_MAN, and every line back to factor 1.
    Result<SlipHeader> makeWalkIn(const QString &dno, const QString &operatorName);

    // The lines of a slip, services then products, each in the order added.
    Result<QVector<SlipLine>> lines(const QString &dno) const;
    SlipTotals totals(const QVector<SlipLine> &lines) const;
    // Adds one line per item code, in order, priced for the customer (walk-
    // in 1; a stored-value member: 1 for an item not taking discounts, else
    // the card type's factor for the item, else its general FWZK/CPZK; a
    // counted-card member the same as a stored-value member) and counted
    // when uses are available. "对应单据已结算，不能操作" on a settled slip.
    Result<QVector<SlipLine>> addItems(const QString &dno, LineKind kind, const QStringList &codes,
                                       const MemberSnapshot *member,
                                       LineSource source = LineSource::Picker);
    // "条码：" Enter: "请输入条码" for an empty box; the first enabled item
    // with the barcode becomes a line; nothing found: no line, no message.
    Result<std::optional<SlipLine>> addByBarcode(const QString &dno, LineKind kind,
                                                 const QString &barcode,
                                                 const MemberSnapshot *member);
    // Stores a grid edit. A quantity below 1 is refused ("数量必须大于0");
    // a counted line whose item then needs more uses than are left reports
    // the shortage (the line is stored as typed, as the grid shows it).
    Result<LineChange> updateLine(qint64 lineId, const LineEdit &edit,
                                  const MemberSnapshot *member);
    // "删除" of a grid: the line goes; a counted line's uses are free again.
    Result<void> removeLine(qint64 lineId);
    // Whether any counted item of the slip needs more uses than the member
    // has left.
    Result<bool> hasShortage(const QString &dno, const MemberSnapshot *member) const;
    // Uses of `item` still free for another counted line on the slip.
    Result<qint64> availableUses(const QString &dno, const MemberSnapshot &member,
                                 const QString &item) const;

    // Writes the totals of the lines (M_FWS, M_CPS, M_HJ) and the window's
    // edits to an unsettled slip without holding it (no RU_DATE).
    Result<SlipHeader> storeEdits(const HeaderEdits &edits);
    // "保存" answered No: "消费明细为空" without lines, shortageText() when
    // counted uses run short; otherwise the edits, RU_MAN and RU_DATE today
    // are stored.
    Result<SlipHeader> hold(const HeaderEdits &edits, const MemberSnapshot *member,
                            const QString &operatorName);
    // The checks of "保存" before its question "是否进行此单据结算".
    Result<void> checkHold(const QString &dno, const MemberSnapshot *member) const;
    // "删除": "单据已结算，不能删除" for a settled slip; asks
    // "您是否确定删除此单据" and deletes header and lines on Yes. True when
    // deleted.
    Result<bool> remove(const QString &dno, Interaction &ui);

    // "计次项目余次查询": the member's counted items, columns JCXM, JCXM_C
    // ("服务项目"), JG ("价格"), YC ("剩余次数").
    Result<Table> countedItems(const QString &memberCode) const;

    static QString settledLineText(); // "对应单据已结算，不能操作"
    static QString shortageText();    // "计次余额不足，请重新输入！"
    static QString holdQuestion();    // "是否进行此单据结算"

private:
    Database &m_db;
    const Clock &m_clock;
    const AppConfig &m_config;
};

} // namespace velora
