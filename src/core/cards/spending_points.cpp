#include "core/cards/spending_points.h"

#include "core/accounts/member_ledger.h"
#include "core/base/clock.h"
#include "core/base/interaction.h"
#include "core/db/sql_dialect.h"
#include "core/db/transact_result.h"
#include "core/money/money.h"
#include "core/settings/app_config.h"

#include <QVector>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

// An amount above zero typed by a person, or nothing. Below half a fen reads
// as zero and is refused like 0.
std::optional<Money> positiveAmount(const QString &text)
{
    const std::optional<Money> amount = Money::parse(text);
    if (!amount || amount->isZero() || amount->isNegative())
        return std::nullopt;
    return amount;
}

struct MemberChange
{
    QString memberCode;
    qint64 points = 0;
    Money converted;
};

} // namespace

Result<SpendingConversion> ConvertSpendingToPoints(Database &db, const QString &amountText,
                                                   Interaction &ui)
{
    const std::optional<Money> n = positiveAmount(amountText);
    if (!n)
        return Result<SpendingConversion>::refuse(u"转换金额必须是大于0的数字"_s, u"N"_s);
    if (!ui.ask(u"是否确定将总消费金额转换为积分,该操作确定后不能恢复，请慎重选择？"_s))
        return Result<SpendingConversion>::success({});

    // What is converted follows from the spending read here, so the rows are
    // held from the read on: the write lock since BEGIN IMMEDIATE on SQLite,
    // FOR UPDATE on a server. No other desk's sale lands between reading a
    // member's spending and the ledger taking the converted part off it.
    // Busy desks: the whole conversion is run again.
    return TransactResult(db, u"转换失败：%1"_s, [&]() -> Result<SpendingConversion> {
        QVector<MemberChange> changes;
        {
            Query q = db.exec(u"SELECT BM, XFSUM FROM BASE_KH WHERE XFSUM IS NOT NULL"_s +
                              SqlDialect::forUpdate(db.engine()));
            while (q.next()) {
                const Money spent = Money::fromDb(q.value(1));
                const qint64 points = spent.wholeUnits(*n);
                if (points == 0)
                    continue;
                changes.push_back(
                    {q.value(0).toString(), points, spent - spent.remainderAfter(*n)});
            }
        }
        SystemClock clock;
        MemberLedger ledger(db, clock);
        for (const MemberChange &c : changes) {
            Result<void> moved =
                ledger.movePointsLogged(c.memberCode, c.points, u"消费积分"_s, QString());
            if (moved)
                moved = ledger.addSpending(c.memberCode, -c.converted);
            // A refusal rolls the whole conversion back.
            if (!moved)
                return Result<SpendingConversion>::refuse(u"转换失败：%1"_s.arg(moved.message));
        }
        SpendingConversion out;
        out.done = true;
        out.members = static_cast<int>(changes.size());
        return Result<SpendingConversion>::success(out);
    });
}

Result<void> SavePointsSettings(const QString &configPath, AppConfig &config, bool isJEJF,
                                const QString &JEJF)
{
    if (isJEJF && !positiveAmount(JEJF))
        return Result<void>::refuse(u"每消费金额必须是大于0的数字"_s, u"JEJF"_s);
    AppConfig changed = config;
    changed.isJEJF = isJEJF;
    changed.JEJF = JEJF.trimmed();
    QString error;
    if (!SaveConfig(configPath, changed, &error))
        return Result<void>::refuse(u"设置保存失败：%1"_s.arg(error));
    config = changed;
    return Result<void>::success();
}

} // namespace velora
