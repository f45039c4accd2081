#pragma once

#include "core/base/result.h"
#include "core/db/table.h"
#include "core/reports/report_column.h"
#include "core/reports/report_range.h"

#include <QString>
#include <QVector>

#include <optional>

namespace velora {

class Database;

// "顾客消费查询": settled and open sales slips found by one of their fields,
// and the service and product lines of one slip.
class ConsumerEnquiry
{
public:
    enum class Item {
        SlipNo,       // "消费单据号码": DNO
        CardNo,       // "顾客会员卡号码": CARDNO
        CustomerName, // "顾客姓名": KH_NAME
        Phone,        // "顾客手机号码": KH_TEL
        WalkIn,       // "散客": walk-in slips, no value
        HandNo,       // "手工单号": M_SDNO
    };
    struct Choice
    {
        QString name;
        Item item;
    };
    // "查询项目：" in its order.
    static const QVector<Choice> &items();

    explicit ConsumerEnquiry(Database &db) : m_db(db) {}

    // "查询": "查询条件为空" without an item, or without a value for any item
    // but "散客"; otherwise the slips whose field contains the value (walk-in
    // slips for "散客") and whose RU_DATE falls on one of the days, in the
    // order they were opened. Columns as slipColumns(), plus DNO. A failed
    // read is refused with its message.
    Result<Table> slips(std::optional<Item> item, const QString &value,
                        const ReportRange &range) const;
    static const QVector<ReportColumn> &slipColumns();

    // The lines of one slip: services ("项目消费明细") or products ("购买产品明细"),
    // each with its total as the slip counts it (a service paid from counted
    // uses totals 0). May throw DbError.
    Table serviceLines(const QString &slipNo) const;
    Table productLines(const QString &slipNo) const;
    static const QVector<ReportColumn> &serviceLineColumns();
    static const QVector<ReportColumn> &productLineColumns();

private:
    Table lines(const QString &slipNo, bool products) const;

    Database &m_db;
};

} // namespace velora
