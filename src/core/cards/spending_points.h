#pragma once

#include "core/base/result.h"
#include "core/db/database.h"

#include <QString>

namespace velora {

class Interaction;
struct AppConfig;

struct SpendingConversion
{
    bool done = false; // false when the question was answered No
    int members = 0;   // members who gained points
};

// "转换": one point per whole N yuan of every member's accumulated spending
// XFSUM; the remainder below N stays. N must be a number above 0 (it divides).
// Asks "是否确定将总消费金额转换为积分,…" first; all members change in one
// transaction or none does.
Result<SpendingConversion> ConvertSpendingToPoints(Database &db, const QString &amountText,
                                                   Interaction &ui);

// "确定" on the points settings: switches the per-amount rule and its amount
// ([JFSet] isJEJF, JEJF) and writes config.ini. While the rule is on the
// amount must be a number above 0, since settlement divides by it. `config`
// changes only when the file was written.
Result<void> SavePointsSettings(const QString &configPath, AppConfig &config, bool isJEJF,
                                const QString &JEJF);

} // namespace velora
