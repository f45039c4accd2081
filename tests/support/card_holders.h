#pragma once

#include "core/base/clock.h"
#include "core/db/database.h"
#include "core/money/money.h"

#include <QList>
#include <QString>

#include <utility>

namespace velora::test {

// The card types the card operation tests work with:
//   H1 金卡     stored value, valid 12 months
//   H2 钻石卡   stored value, never expires
//   H3 十次卡   counted card
//   H4 折扣卡   a kind the shop added ("1003"), which holds money like stored value
//   H5 旧卡     stored value, no longer offered
// and the services F1 洗发 and F2 护理.
void AddCardTypes(Database &db);

struct NewCardHolder
{
    NewCardHolder(QString code, QString cardNo, QString name,
                  QString cardType = QStringLiteral("H1"), Money balance = {}, qint64 points = 0,
                  QString status = QStringLiteral("1"), QString password = {},
                  QList<std::pair<QString, int>> items = {})
        : code(std::move(code)), cardNo(std::move(cardNo)), name(std::move(name)),
          cardType(std::move(cardType)), balance(balance), points(points),
          status(std::move(status)), password(std::move(password)), items(std::move(items))
    {
    }
    QString code; // BM
    QString cardNo;
    QString name;
    QString cardType;
    Money balance;
    qint64 points;
    QString status;
    QString password;                     // as typed; stored as the program stores it
    QList<std::pair<QString, int>> items; // counted items: service, uses left
};

// A member whose card was issued on 2 January 2026 as the program issues one:
// the opening balance, points and uses moved through the ledger with the
// card log row of the issue, so that the member ledger check follows it.
void AddCardHolder(Database &db, const Clock &clock, const NewCardHolder &holder);

} // namespace velora::test
