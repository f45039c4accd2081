#include "core/cards/spending_points.h"

#include "core/base/interaction.h"
#include "core/money/rounding.h"
#include "core/settings/app_config.h"

#include <QLocale>
#include <QVector>

#include <cmath>
#include <tuple>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

// A positive finite number typed by a person, or 0.
double positiveAmount(const QString &text)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(v) || RoundMoney(v, 6) <= 0)
        return 0;
    return v;
}

} // namespace

Result<SpendingConversion> ConvertSpendingToPoints(Database &db, const QString &amountText,
                                                   Interaction &ui)
{
    const double n = positiveAmount(amountText);
    if (n <= 0)
        return Result<SpendingConversion>::refuse(u"转换金额必须是大于0的数字"_s, u"N"_s);
    if (!ui.ask(u"是否确定将总消费金额转换为积分,该操作确定后不能恢复，请慎重选择？"_s))
        return Result<SpendingConversion>::success({});

    SpendingConversion out;
    out.done = true;
    try {
        Transaction tx(db);
        QSqlQuery q = db.exec(u"SELECT ID, KJF, XFSUM FROM BASE_KH WHERE XFSUM IS NOT NULL"_s);
        QVector<std::tuple<qint64, double, double>> changes;
        while (q.next()) {
            const double xfsum = q.value(2).toDouble();
            const double points = TruncateTo(xfsum / n);
            if (points == 0)
                continue;
            const double kjf = q.value(1).toDouble() + points;
            const double rest = RoundMoney(xfsum - points * n, 2);
            changes.push_back({q.value(0).toLongLong(), kjf, rest});
        }
        for (const auto &[id, kjf, rest] : changes)
            db.change(u"UPDATE BASE_KH SET KJF = ?, XFSUM = ? WHERE ID = ?"_s, {kjf, rest, id});
        tx.commit();
        out.members = static_cast<int>(changes.size());
        return Result<SpendingConversion>::success(out);
    } catch (const DbError &e) {
        return Result<SpendingConversion>::refuse(u"转换失败：%1"_s.arg(e.message()));
    }
}

Result<void> SavePointsSettings(const QString &configPath, AppConfig &config, bool isJEJF,
                                const QString &JEJF)
{
    if (isJEJF && positiveAmount(JEJF) <= 0)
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
