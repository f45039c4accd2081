/*
 * Builds a test shop for the settlement tests and reads its state back. The constructor seeds card
 * types, services, products and three card holders into the temporary shop's database. addSlip
 * then writes unsettled slips whose totals come from the same line-total helpers the program uses.
 * memberOf and request rebuild what the cashier window passes to Settlement, so a slip must be
 * added before either is called. balances and slips dump tables as text, so a test can compare the
 * state before and after settling.
 */
#include "slip_fixture.h"

#include "core/base/date_time.h"
#include "core/money/line_totals.h"
#include "core/settings/shop_settings.h"
#include "support/card_holders.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace velora::test {

Payment CardPayment(Money card, Money cash)
{
    Payment p;
    p.cardPayment = card;
    p.cash = cash;
    return p;
}

// db is bound to shop.db() here, which works because shop is declared before db and so is
// constructed first.
CashierShop::CashierShop() : db(shop.db())
{
    AddCardTypes(db);
    // Runs after AddCardTypes because it updates the H1 row that call inserts.
    db.exec(u"UPDATE BASE_CARD SET FWJF = 5, CPJF = 2 WHERE BM = 'H1'"_s);
    // Gives services F1 and F2 the unit '1001', the same unit addSlip writes for every service
    // line.
    db.exec(u"UPDATE BASE_FW SET FDW = '1001' WHERE BM IN ('F1', 'F2')"_s);
    db.exec(u"INSERT INTO BASE_FW (BM, NAME, FJG, FDW, FJF, FDZ, FZT) VALUES "
            "('F3', '烫发', 200, '1001', 1, 1, 1), ('F4', '染发', 150, '1001', 1, 1, 1)"_s);
    db.exec(u"INSERT INTO BASE_CP (BM, NAME, FJG, FDW, FJF, FDZ, FZT, FKC) VALUES "
            "('P1', '洗发水', 68, '1003', 1, 1, 1, 20), ('P2', '发蜡', 45, '1003', 0, 1, 1, 10)"_s);
    AddCardHolder(
        db, shop.clock(),
        {u"M1"_s, u"C001"_s, u"张三"_s, u"H1"_s, Yuan(u"500"), 100, u"1"_s, {}, {{u"F1"_s, 5}}});
    AddCardHolder(db, shop.clock(),
                  {u"M2"_s,
                   u"C002"_s,
                   u"李四"_s,
                   u"H3"_s,
                   Yuan(u"200"),
                   0,
                   u"1"_s,
                   {},
                   {{u"F1"_s, 10}, {u"F4"_s, 3}}});
    AddCardHolder(db, shop.clock(), {u"M3"_s, u"C003"_s, u"王五"_s, u"H1"_s, Yuan(u"40")});
    // Sets slot 1 only after AddCardHolder, since the BASE_KH row for M1 must already exist.
    db.exec(u"UPDATE BASE_KH SET KJCXM1 = 'F2', KJCXMC1 = 4 WHERE BM = 'M1'"_s);
    // Clears what the setup recorded, so each test starts with an empty shown list.
    ui.shown.clear();
}

void CashierShop::addSlip(const QString &dno, const QString &cardNo,
                          const QList<FixtureLine> &lines)
{
    Money services;
    Money products;
    for (const FixtureLine &l : lines) {
        const Money price = Yuan(l.price);
        // The factor text must parse as a Rate, because the result is dereferenced without a
        // check.
        const Rate factor = *Rate::parse(QString::fromUtf16(l.factor));
        // Every kind other than ServiceLine is summed as a product. For example, F3 at 200 with
        // quantity 1 and factor 1 adds ServiceLineTotal(1, 200, 1, "0") to services.
        if (l.kind == SlipCode::ServiceLine)
            services += ServiceLineTotal(l.quantity, price, factor, l.counted ? u"1"_s : u"0"_s);
        else
            products += SalesLineTotal(l.quantity, price, factor);
        // Each line gets the unit for its kind, the fixed TC_MAN1 'Y1' and the shop clock's
        // current time.
        db.insert(u"INSERT INTO XS_CPS (DNO, CP_LB, BM, CP_DW, CP_JG, CP_COU, CP_YH, JCXF, "
                  "TC_MAN1, RU_DATE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'Y1', ?)"_s,
                  {dno, l.kind, l.item, l.kind == SlipCode::ServiceLine ? u"1001"_s : u"1003"_s,
                   price.toDb(), l.quantity, factor.toDb(), l.counted ? u"1"_s : u"0"_s,
                   DateTimeText::toDb(shop.clock().now())});
    }
    const Money total = services + products;
    QString code, name, phone, category;
    // A walk-in slip leaves the code, name, phone and category empty.
    if (!cardNo.isEmpty()) {
        const Record m = db.row(u"SELECT K.BM, K.NAME, K.TEL, C.LB FROM BASE_KH K "
                                "LEFT JOIN BASE_CARD C ON C.BM = K.HYCARD WHERE K.CARDNO = ?"_s,
                                {cardNo});
        // An unknown card number gets the other-shop code and name, while phone and category stay
        // empty.
        code = m.isEmpty() ? SlipCode::OtherShopMemberCode : m.value(u"BM"_s).toString();
        name = m.isEmpty() ? SlipCode::OtherShopName : m.value(u"NAME"_s).toString();
        phone = m.value(u"TEL"_s).toString();
        category = m.value(u"LB"_s).toString();
    }
    // The reduction M_YH is 0 and the amount due M_YS equals the total. KH_QK is 1 only for card
    // slips, and JS_TYPE carries the card category.
    db.insert(u"INSERT INTO XS_DAN (DNO, DSTATUS, KH_TYPE, KH_ID, CARDNO, KH_NAME, KH_SEX, "
              "KH_TEL, JS_TYPE, KH_QK, M_FWS, M_CPS, M_HJ, M_YH, M_YS, RU_MAN) "
              "VALUES (?, '1001', ?, ?, ?, ?, '1001', ?, ?, ?, ?, ?, ?, 0, ?, ?)"_s,
              {dno, cardNo.isEmpty() ? SlipCode::WalkIn : SlipCode::Member, code, cardNo, name,
               phone, category, cardNo.isEmpty() ? 0 : 1, services.toDb(), products.toDb(),
               total.toDb(), total.toDb(), operatorName});
}

std::optional<MemberSnapshot> CashierShop::memberOf(const QString &dno, Money otherShopBalance,
                                                    qint64 otherShopPoints)
{
    const Record s = slip(dno);
    const QString cardNo = s.value(u"CARDNO"_s).toString();
    if (cardNo.isEmpty())
        return std::nullopt;
    MemberSnapshot m;
    m.cardNo = cardNo;
    // An other-shop slip is recognised only by the name stored on the slip.
    if (s.value(u"KH_NAME"_s).toString() == SlipCode::OtherShopName) {
        m.memberCode = SlipCode::OtherShopMemberCode;
        m.name = SlipCode::OtherShopName;
        m.otherShop = true;
        m.balance = otherShopBalance;
        m.points = otherShopPoints;
        return m;
    }
    // The inner join yields an empty record for a member whose card type has no BASE_CARD row.
    const Record r = db.row(u"SELECT K.*, C.LB, C.NAME AS CARDNAME, C.FWZK, C.CPZK, C.FWJF, "
                            "C.CPJF FROM BASE_KH K JOIN BASE_CARD C ON C.BM = K.HYCARD "
                            "WHERE K.CARDNO = ?"_s,
                            {cardNo});
    m.memberCode = r.value(u"BM"_s).toString();
    m.name = r.value(u"NAME"_s).toString();
    m.phone = r.value(u"TEL"_s).toString();
    m.cardCategory = r.value(u"LB"_s).toString();
    m.cardType = r.value(u"HYCARD"_s).toString();
    m.cardTypeName = r.value(u"CARDNAME"_s).toString();
    m.balance = Money::fromDb(r.value(u"KYE"_s));
    // Points are stored as a number and rounded to the nearest whole point.
    m.points = qRound64(r.value(u"KJF"_s).toDouble());
    m.uses = r.value(u"KYC"_s).toLongLong();
    m.spending = Money::fromDb(r.value(u"XFSUM"_s));
    m.serviceDiscount = Rate::fromDb(r.value(u"FWZK"_s));
    m.productDiscount = Rate::fromDb(r.value(u"CPZK"_s));
    m.servicePoints = Rate::fromDb(r.value(u"FWJF"_s));
    m.productPoints = Rate::fromDb(r.value(u"CPJF"_s));
    // Slot columns KJCXM1..KJCXM4 and KJCXMC1..KJCXMC4 fill indices 0 to 3.
    for (int i = 0; i < 4; ++i) {
        m.slotItems.at(i) = r.value(u"KJCXM%1"_s.arg(i + 1)).toString();
        m.slotUses.at(i) = r.value(u"KJCXMC%1"_s.arg(i + 1)).toLongLong();
    }
    return m;
}

Money CashierShop::amountDue(const QString &dno, Money reduction)
{
    // The amount due is M_HJ less the reduction. For example, a total of 230 with a reduction of
    // 30 gives 200.
    return Money::fromDb(slip(dno).value(u"M_HJ"_s)) - reduction;
}

// Guest counts, memo and hand number are fixed. The member comes from memberOf with a zero
// other-shop balance and zero points.
SettleRequest CashierShop::request(const QString &dno, Money reduction)
{
    SettleRequest r;
    r.edits.dno = dno;
    r.edits.maleGuests = 1;
    r.edits.femaleGuests = 2;
    r.edits.reduction = reduction;
    r.edits.amountDue = amountDue(dno, reduction);
    r.edits.memo = u"老顾客"_s;
    r.edits.handNumber = u"S-1"_s;
    r.member = memberOf(dno);
    r.operatorName = operatorName;
    return r;
}

Result<SettlementDone> CashierShop::settle(const QString &dno, const Payment &payment,
                                           ChipCardReader *reader)
{
    // Each call builds a new Settlement on the fixture's database, clock, config and reader, and
    // settles with no reduction.
    Settlement settlement(db, shop.clock(), config, reader);
    return settlement.settle(request(dno), payment, ui);
}

namespace {

// Turns each row into its cells joined by '|', in column order.
QStringList rowsAsText(Database &db, const QString &sql)
{
    QStringList out;
    for (const Record &r : db.table(sql)) {
        QStringList cells;
        for (int i = 0; i < r.count(); ++i)
            cells << r.value(i).toString();
        out << cells.join(u'|');
    }
    return out;
}

} // namespace

// Member figures, counted items, stock and the two log row counts, in a fixed order so equal lists
// mean equal state.
QStringList CashierShop::balances()
{
    QStringList out;
    out << rowsAsText(db, u"SELECT BM, KYE, KJF, KYC, XFSUM, KJCXMC1, KJCXMC2, KJCXMC3, KJCXMC4 "
                          "FROM BASE_KH ORDER BY BM"_s);
    out << rowsAsText(db, u"SELECT BM, JCXM, YC FROM BASE_KH_JC ORDER BY BM, JCXM"_s);
    out << rowsAsText(db, u"SELECT BM, FKC FROM BASE_CP ORDER BY BM"_s);
    out << rowsAsText(db, u"SELECT COUNT(*) FROM JF_LOG"_s);
    out << rowsAsText(db, u"SELECT COUNT(*) FROM KHCARD_LOG"_s);
    return out;
}

QStringList CashierShop::slips()
{
    // Slips, slip lines and each member's LDATE, each ordered so the text is stable.
    return rowsAsText(db, u"SELECT * FROM XS_DAN ORDER BY ID"_s) +
           rowsAsText(db, u"SELECT * FROM XS_CPS ORDER BY ID"_s) +
           rowsAsText(db, u"SELECT BM, LDATE FROM BASE_KH ORDER BY BM"_s);
}

Record CashierShop::member(const QString &code)
{
    return db.row(u"SELECT * FROM BASE_KH WHERE BM = ?"_s, {code});
}

Record CashierShop::slip(const QString &dno)
{
    return db.row(u"SELECT * FROM XS_DAN WHERE DNO = ?"_s, {dno});
}

qint64 CashierShop::itemUses(const QString &code, const QString &item)
{
    // Reads the remaining uses of one counted item for one member.
    return db.scalar(u"SELECT YC FROM BASE_KH_JC WHERE BM = ? AND JCXM = ?"_s, {code, item})
        .toLongLong();
}

qint64 CashierShop::stock(const QString &product)
{
    return db.scalar(u"SELECT FKC FROM BASE_CP WHERE BM = ?"_s, {product}).toLongLong();
}

void CashierShop::setSetting(const QString &item, const QString &value)
{
    SetSetting(db, item, value);
}

} // namespace velora::test
