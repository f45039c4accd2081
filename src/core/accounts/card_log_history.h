#pragma once

#include "core/accounts/card_log_entry.h"
#include "core/base/result.h"
#include "core/db/database.h"
#include "core/reports/report_range.h"

#include <QString>
#include <QVector>

#include <optional>

namespace velora {

class Clock;
class Interaction;

// "修改会员卡历史数据": the card log rows of one operation code over whole
// days, and the correction or deletion of one of them. A correction changes
// the row only; balances, points and commissions derived from it elsewhere
// stay as they are.
class CardLogHistory
{
public:
    struct Category
    {
        QString name; // "开卡", "补卡", …
        int code;     // KHCARD_LOG.KST
    };
    // The codes "选择类别：" offers, in its order.
    static const QVector<Category> &categories();

    CardLogHistory(Database &db, const Clock &clock) : m_db(db), m_clock(clock) {}

    // "查询": "请选择类别" without a code; otherwise the rows with that code
    // whose MDATE lies from the first day 00:00 up to the day after the last,
    // oldest first. Columns: ID, CARDNO, KHNAME, DF_CARDNO, HYCARD_C (the
    // card type's name), KYE, KYC, KJF, KCK, SCK, KQKM, SALE_MAN … SALE_MAN4
    // (employee codes) with SALE_MAN_C … SALE_MAN4_C (their names), TC1 … TC4,
    // MDATE, OPT_MAN. A failed read is refused with its message.
    Result<Table> query(const ReportRange &range, std::optional<int> code) const;

    // The employees a seller may be chosen from (BM, NAME), by code.
    Table employees() const;

    // "保存" of one row, in one transaction. A seller is named by employee
    // code or staff card number and stored by code. Refused, in order: a
    // negative amount received, a negative or fractional debt, a negative
    // share, a seller who is no employee ("员工n不存在"), a row deleted
    // meanwhile.
    Result<void> save(const CardLogCorrection &correction, const QString &operatorName);

    // "删除": asks "是否删除这条记录" and on Yes deletes the row in one
    // transaction; true when deleted, false on No. A row that explains a
    // member's stored value is refused (MemberLedger::deleteCardLog).
    Result<bool> remove(qint64 id, Interaction &ui);

private:
    Database &m_db;
    const Clock &m_clock;
};

} // namespace velora
