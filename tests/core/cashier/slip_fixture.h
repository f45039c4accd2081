#pragma once

#include "support/card_image_printer.h"
#include "support/money_printers.h"

#include "core/base/interaction.h"
#include "core/cards/chip_card_reader.h"
#include "core/cashier/sales_slip.h"
#include "core/cashier/settlement.h"
#include "core/db/database.h"
#include "core/settings/app_config.h"
#include "support/scripted_interaction.h"
#include "support/temp_shop.h"

#include <optional>
#include <QList>
#include <QString>
#include <QStringList>

namespace velora::test {

// A chip reader with one card on it (or none), counting what it was asked.
class FakeChipReader : public ChipCardReader
{
public:
    std::optional<TMemberInfo> card; // nothing: no card can be read
    bool failWrite = false;
    int reads = 0;
    QList<TMemberInfo> writes;

    bool hasChipReader() const override { return true; }
    int cardNoCapacity() const override { return 16; }
    std::optional<TMemberInfo> imageToRestore(Interaction &) override
    {
        ++reads;
        return card;
    }
    bool writeCard(Interaction &, const TMemberInfo &info) override
    {
        if (failWrite)
            return false;
        writes << info;
        card = info;
        return true;
    }
};

// One line of a slip as the cashier stored it.
struct FixtureLine
{
    QString kind; // SlipCode::ServiceLine or ProductLine
    QString item;
    const char16_t *price;
    qint64 quantity = 1;
    const char16_t *factor = u"1";
    bool counted = false;
};

// A shop for the settlement tests, every member issued as the program
// issues one so that the ledger check follows them:
//   services F1 洗发 30, F2 护理 80 (no points), F3 烫发 200 and F4 染发 150
//   (both take points); products P1 洗发水 68 (takes points, 20 in stock),
//   P2 发蜡 45 (10 in stock);
//   card types: H1 金卡 stored value at 5 % on services and 2 % on products,
//   H3 十次卡 counted;
//   M1 张三 C001 on H1: 500.00, 100 points, F1 with 5 uses, slot 1 F2 with 4;
//   M2 李四 C002 on H3: 200.00, F1 with 10 uses and F4 with 3;
//   M3 王五 C003 on H1: 40.00, no points.
struct CashierShop
{
    CashierShop();

    TempShop shop;
    Database &db;
    ScriptedInteraction ui;
    AppConfig config;
    const QString operatorName = QStringLiteral("前台小王");

    // An unsettled slip with its lines. `cardNo` empty: a walk-in; the slip
    // carries the member holding it, or another shop's card when no member
    // holds it. Its totals are those of the lines.
    void addSlip(const QString &dno, const QString &cardNo, const QList<FixtureLine> &lines);
    // The customer as the window attached it: the member's snapshot, another
    // shop's card with what it holds, or nothing for a walk-in slip.
    std::optional<MemberSnapshot> memberOf(const QString &dno, Money otherShopBalance = {},
                                           qint64 otherShopPoints = 0);
    SettleRequest request(const QString &dno, Money reduction = {});
    Money amountDue(const QString &dno, Money reduction = {});

    Result<SettlementDone> settle(const QString &dno, const Payment &payment,
                                  ChipCardReader *reader = nullptr);

    // Every member figure, counted item, stock and slip, as text: equal
    // texts mean nothing of these changed.
    QStringList balances();
    QStringList slips();
    Record member(const QString &code);
    Record slip(const QString &dno);
    qint64 itemUses(const QString &code, const QString &item);
    qint64 stock(const QString &product);
    void setSetting(const QString &item, const QString &value);
};

Payment CardPayment(Money card, Money cash = {});

} // namespace velora::test
