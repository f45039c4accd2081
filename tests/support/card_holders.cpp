#include "support/card_holders.h"

#include "core/accounts/card_password.h"
#include "core/accounts/member_ledger.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace velora::test {

void AddCardTypes(Database &db)
{
    db.exec(u"INSERT INTO BASE_FW (BM, NAME, FJG) VALUES ('F1', '洗发', 30), "
            "('F2', '护理', 80)"_s);
    db.exec(u"INSERT INTO BASE_DICT (DLB, BM, NAME) VALUES (17, '1003', '折扣卡')"_s);
    db.exec(u"INSERT INTO BASE_CARD (BM, NAME, LB, VM, MZ, ZSJF, FWZK, CPZK, FWJF, CPJF, CKJF, "
            "KCST) VALUES "
            "('H1', '金卡', '1001', 12, 1000, 0, 0.8, 0.9, 0, 0, 999999, 1), "
            "('H2', '钻石卡', '1001', 0, 5000, 0, 0.7, 0.8, 0, 0, 999999, 1), "
            "('H3', '十次卡', '1002', 6, 600, 0, 1, 1, 0, 0, 999999, 1), "
            "('H4', '折扣卡', '1003', 24, 0, 0, 0.9, 0.9, 0, 0, 999999, 1), "
            "('H5', '旧卡', '1001', 3, 100, 0, 1, 1, 0, 0, 999999, 0)"_s);
}

void AddCardHolder(Database &db, const Clock &clock, const NewCardHolder &holder)
{
    const QVariant months =
        db.scalar(u"SELECT VM FROM BASE_CARD WHERE BM = ?"_s, {holder.cardType});
    const QString password = CardPassword::toStore(holder.password);
    db.insert(u"INSERT INTO BASE_KH (BM, NAME, TEL, SEX, IDCARD, MDATE, CARDNO, CARDPWD, HYCARD, "
              "KST, KYE, KYC, KJF, KKDATE, VM, XFSUM, OPT_MAN, MOD_MAN) "
              "VALUES (?, ?, '13900139000', '1002', '330100199001011234', '2026-01-02 10:00:00', "
              "?, ?, ?, ?, 0, 0, 0, '2026-01-02 10:00:00', ?, 0, '店长', '店长')"_s,
              {holder.code, holder.name, holder.cardNo,
               password.isEmpty() ? QVariant() : QVariant(password), holder.cardType, holder.status,
               months.isValid() ? months.toString() : u"0"_s});
    Transaction tx(db);
    MemberLedger ledger(db, clock);
    qint64 uses = 0;
    for (const auto &[service, left] : holder.items) {
        ASSERT_TRUE(ledger.moveItemUses(holder.code, service, left, Money::fromYuan(30)).ok());
        uses += left;
    }
    ASSERT_TRUE(ledger.moveBalance(holder.code, holder.balance).ok());
    ASSERT_TRUE(ledger.movePoints(holder.code, holder.points).ok());
    ASSERT_TRUE(ledger.moveUses(holder.code, uses).ok());
    CardLogEntry issue;
    issue.operation = CardOperation::Issue;
    issue.cardNo = holder.cardNo;
    issue.credited = holder.balance;
    issue.received = holder.balance;
    issue.operatorName = u"店长"_s;
    ASSERT_TRUE(ledger.writeCardLog(issue).ok());
    tx.commit();
}

} // namespace velora::test
