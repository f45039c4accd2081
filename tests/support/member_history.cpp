/*
 * Fills a fresh shop database with a fixed history of staff, items, card types, members, card
 * operations and sales, for tests that read it back. A small History helper holds the database and
 * a FixedClock. Before each step, at() sets the clock, so every row written in that step carries
 * that moment. The steps issue cards through CardIssuance, move balances and write card log rows
 * through MemberLedger, or insert slips and slip lines directly into XS_DAN and XS_CPS. Any
 * refused step throws std::runtime_error, so the build stops at its first failure.
 */
#include "support/member_history.h"

#include "core/accounts/card_issuance.h"
#include "core/accounts/member_ledger.h"
#include "core/accounts/member_service.h"
#include "core/base/date_time.h"
#include "support/scripted_interaction.h"

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace velora::test {

namespace {

// Every issued card, card log row and slip is signed by this one operator.
const QString kOperator = u"周静"_s;

struct History
{
    Database &db;
    FixedClock &clock;

    // The text has to match this format exactly; text in any other form parses to an invalid
    // QDateTime.
    void at(const QString &when)
    {
        clock.set(QDateTime::fromString(when, u"yyyy-MM-dd HH:mm:ss"_s));
    }

    // Turns a refused Result into an exception, so that the whole build stops at the first
    // refusal.
    static void check(const Result<void> &r)
    {
        if (!r)
            throw std::runtime_error(r.message.toStdString());
    }

    // Finds the member code from the card number; this is needed after a replacement, when the
    // code stays the same and the card number changes.
    QString codeOf(const QString &cardNo)
    {
        return db.scalar(u"SELECT BM FROM BASE_KH WHERE CARDNO = ?"_s, {cardNo}).toString();
    }

    // Goes through the same confirm step as the member editor, with deposit and received given in
    // whole yuan: 500 and 480 record a 500 credit against 480 taken. The phone and ID numbers end
    // in the card number, so for 8001 the phone is 13900008001.
    void issue(const QString &code, const QString &name, const QString &cardNo, const QString &type,
               qint64 deposit, qint64 received, SellerCommissions::Sellers sellers)
    {
        MemberEditorInput in;
        in.member.BM = code;
        in.member.NAME = name;
        in.member.SEX = u"1002"_s;
        in.member.TEL = u"1390000%1"_s.arg(cardNo);
        in.member.IDCARD = u"33010019900101%1"_s.arg(cardNo);
        in.member.CARDNO = cardNo;
        in.member.HYCARD = type;
        in.issueCard = true;
        in.deposit = Money::fromYuan(deposit);
        in.received = Money::fromYuan(received);
        in.sellers = sellers;
        ScriptedInteraction ui;
        const Result<MemberEditorOutcome> r =
            CardIssuance(db, clock).confirm(MemberService::EditorMode::New, in, ui, kOperator);
        if (!r)
            throw std::runtime_error(r.message.toStdString());
    }

    // Builds a log entry that carries no amounts, for operations that move no money.
    static CardLogEntry entry(CardOperation op, const QString &cardNo,
                              const QString &counterpart = {})
    {
        CardLogEntry e;
        e.operation = op;
        e.cardNo = cardNo;
        e.counterpartCardNo = counterpart;
        return e;
    }

    // One card operation as its window stores it: the member's change first,
    // then the log row, in one transaction.
    void operation(CardLogEntry entry, const std::function<void(MemberLedger &)> &change = {})
    {
        Transaction tx(db);
        MemberLedger ledger(db, clock);
        if (change)
            change(ledger);
        // The operator is set here, so callers leave it out of their entries.
        entry.operatorName = kOperator;
        check(ledger.writeCardLog(entry));
        tx.commit();
    }

    // The credited amount always equals the received amount. The seller slot and its commission
    // are optional, and the balance is moved before the log row, inside operation's transaction.
    void deposit(const QString &cardNo, qint64 amount, const QString &seller = {},
                 qint64 commission = 0)
    {
        CardLogEntry e;
        e.operation = CardOperation::Deposit;
        e.cardNo = cardNo;
        e.credited = Money::fromYuan(amount);
        e.received = Money::fromYuan(amount);
        e.sellers[0] = seller;
        e.commissions[0] = Money::fromYuan(commission);
        operation(e, [&](MemberLedger &l) { check(l.moveBalance(codeOf(cardNo), e.credited)); });
    }

    void slip(const QString &dno, const QString &when, const QString &state, const QString &cardNo,
              const QString &code, const QString &name, const QString &type, Money total,
              Money cash, Money card, const QString &memo)
    {
        // Copies the member's phone by code, which gives an empty text for a walk-in with no code.
        // M_SDNO becomes S- followed by the last three digits of dno (XS20261210001 gives S-001).
        // The total fills M_FWS, M_HJ and M_YS, cash fills M_XJ and card fills M_HY, and the other
        // amounts are zero.
        db.insert(u"INSERT INTO XS_DAN (DNO, RU_DATE, RU_MAN, RU_MEMO, DSTATUS, CARDNO, KH_ID, "
                  "KH_NAME, KH_SEX, KH_TEL, KH_TYPE, M_SDNO, M_FWS, M_CPS, M_HJ, M_YH, M_YS, "
                  "M_XJ, M_HY, M_XY, M_DJ, M_DX, M_JF, M_KQ, M_MD) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, '1002', "
                  "COALESCE((SELECT TEL FROM BASE_KH WHERE BM = ?), ''), ?, ?, ?, 0, ?, 0, ?, ?, "
                  "?, 0, 0, 0, 0, 0, 0)"_s,
                  {dno, when, kOperator, memo, state, cardNo, code, name, code, type,
                   u"S-"_s + dno.right(3), total.toDb(), total.toDb(), total.toDb(), cash.toDb(),
                   card.toDb()});
    }

    // Price and factor arrive as text, e.g. "38" and "0.8", and are parsed to Money and Rate.
    // Every line gets the same entry time, and TC_MAN3 is left empty.
    void line(const QString &dno, const QString &kind, const QString &item, const QString &unit,
              const char16_t *price, int count, const char16_t *factor, const QString &jcxf,
              const QString &man1, const QString &man2 = {})
    {
        db.insert(u"INSERT INTO XS_CPS (DNO, CP_LB, BM, CP_DW, CP_JG, CP_COU, CP_YH, RU_DATE, "
                  "TC_MAN1, TC_MAN2, TC_MAN3, JCXF) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', ?)"_s,
                  {dno, kind, item, unit, Money::parse(price)->toDb(), count,
                   Rate::parse(QString::fromUtf16(factor))->toDb(), u"2026-12-10 10:00:00"_s, man1,
                   man2, jcxf});
    }
};

} // namespace

// Inserts the staff Y1 to Y3, the services F1 and F2, the product P1 and the card types H1 to H3
// that the later steps refer to by code.
void BuildMemberHistory(Database &db, FixedClock &clock)
{
    History h{db, clock};
    db.exec(u"INSERT INTO BASE_YG (BM, NAME, KQK) VALUES ('Y1', '张三', 'K1'), "
            "('Y2', '李四', 'K2'), ('Y3', '王五', 'K3')"_s);
    db.exec(u"INSERT INTO BASE_FW (BM, NAME, FJG, FDW) VALUES ('F1', '护理', 120, '1001'), "
            "('F2', '洗剪吹', 38, '1001')"_s);
    db.exec(u"INSERT INTO BASE_CP (BM, NAME, FJG, FDW) VALUES ('P1', '洗发水', 89, '1003')"_s);
    // H3, of kind '1002', is the only card type with a BASE_CARD_JC row, which ties it to service
    // F1.
    db.exec(u"INSERT INTO BASE_CARD (BM, NAME, LB, VM, MZ, ZSJF, KKTCFS, KKTC, KCST) VALUES "
            "('H1', '金卡', '1001', 12, 1000, 100, '1', 30, 1), "
            "('H2', '银卡', '1001', 6, 500, 50, '1', 10, 1), "
            "('H3', '护理次卡', '1002', 12, 600, 0, '1', 20, 1)"_s);
    db.exec(u"INSERT INTO BASE_CARD_JC (BM, JCXM, YC, JG) VALUES ('H3', 'F1', 5, 120)"_s);

    h.at(u"2026-12-01 10:00:00"_s);
    h.issue(u"1"_s, u"王芳"_s, u"8001"_s, u"H1"_s, 1000, 1000, {u"Y1"_s, u"Y2"_s});
    h.at(u"2026-12-01 15:30:00"_s);
    h.issue(u"2"_s, u"李娜"_s, u"8002"_s, u"H2"_s, 500, 480, {u"Y3"_s});
    h.at(u"2026-12-02 09:00:00"_s);
    h.issue(u"3"_s, u"赵雪"_s, u"8003"_s, u"H3"_s, 0, 600, {u"Y2"_s});

    h.at(u"2026-12-03 11:00:00"_s);
    h.deposit(u"8001"_s, 500, u"Y1"_s, 5);
    // The timestamps 23:59:59 and the following 00:00:00 fall on either side of midnight, so a
    // report by day must put these two deposits on the 3rd and the 4th.
    h.at(u"2026-12-03 23:59:59"_s);
    h.deposit(u"8002"_s, 200);
    h.at(u"2026-12-04 00:00:00"_s);
    h.deposit(u"8001"_s, 100);

    // A transfer of 300 yuan from 8001 to 8002 is logged once, as a TransferIn on 8002 with 8001
    // as its counterpart, and both balances move in the same transaction.
    h.at(u"2026-12-04 14:00:00"_s);
    {
        CardLogEntry e;
        e.operation = CardOperation::TransferIn;
        e.cardNo = u"8002"_s;
        e.counterpartCardNo = u"8001"_s;
        e.credited = Money::fromYuan(300);
        h.operation(e, [&](MemberLedger &l) {
            History::check(l.moveBalance(h.codeOf(u"8001"_s), -e.credited));
            History::check(l.moveBalance(h.codeOf(u"8002"_s), e.credited));
        });
    }

    // Each change of card state writes KST outside the log's transaction and then logs it: a loss
    // sets '2' and an activation sets '1'.
    h.at(u"2026-12-05 10:00:00"_s);
    db.exec(u"UPDATE BASE_KH SET KST = '2' WHERE CARDNO = '8003'"_s);
    h.operation(History::entry(CardOperation::ReportLoss, u"8003"_s));
    h.at(u"2026-12-06 10:00:00"_s);
    db.exec(u"UPDATE BASE_KH SET KST = '1' WHERE CARDNO = '8003'"_s);
    h.operation(History::entry(CardOperation::Activate, u"8003"_s));
    h.at(u"2026-12-06 16:00:00"_s);
    // The member keeps its row but now answers to 8013. The log names 8013 with 8003 as its
    // counterpart, and the slip on the 10th uses 8013.
    db.exec(u"UPDATE BASE_KH SET CARDNO = '8013' WHERE CARDNO = '8003'"_s);
    h.operation(History::entry(CardOperation::Replace, u"8013"_s, u"8003"_s));

    h.at(u"2026-12-07 10:00:00"_s);
    {
        // Here the log row comes first, and the type change follows outside its transaction.
        CardLogEntry e;
        e.operation = CardOperation::ChangeType;
        e.cardNo = u"8002"_s;
        e.newCardType = u"H1"_s;
        h.operation(e);
        db.exec(u"UPDATE BASE_KH SET HYCARD = 'H1' WHERE CARDNO = '8002'"_s);
    }

    // Sets the open date to the clock's current time and the months in one statement, then logs
    // the renewal. Card 8001 is renewed on the 8th for 12 months and on the 9th for 24.
    const auto renew = [&](const QString &months) {
        db.change(u"UPDATE BASE_KH SET KKDATE = ?, VM = ? WHERE CARDNO = '8001'"_s,
                  {DateTimeText::toDb(clock.now()), months});
        CardLogEntry e;
        e.operation = CardOperation::Renew;
        e.cardNo = u"8001"_s;
        e.renewalMonths = months.toInt();
        h.operation(e);
    };
    h.at(u"2026-12-08 10:00:00"_s);
    renew(u"12"_s);

    h.at(u"2026-12-09 10:00:00"_s);
    h.issue(u"4"_s, u"周敏"_s, u"8004"_s, u"H1"_s, 800, 800, {});
    h.at(u"2026-12-09 12:00:00"_s);
    renew(u"24"_s);
    h.at(u"2026-12-09 18:00:00"_s);
    {
        // The cancel log row and the erasure of member 4's row by ID and code are committed
        // together.
        Transaction tx(db);
        MemberLedger ledger(db, clock);
        CardLogEntry e;
        e.operation = CardOperation::Cancel;
        e.cardNo = u"8004"_s;
        e.operatorName = kOperator;
        History::check(ledger.writeCardLog(e));
        const Record r = db.row(u"SELECT ID, BM FROM BASE_KH WHERE CARDNO = '8004'"_s);
        MemberService(db, clock).erase(r.value(u"ID"_s).toLongLong(), r.value(u"BM"_s).toString());
        tx.commit();
    }

    // A customer with no card, stored through addCustomer with only a code and a name.
    Member none;
    none.BM = u"5"_s;
    none.NAME = u"陈晨"_s;
    if (!MemberService(db, clock).addCustomer(none, kOperator))
        throw std::runtime_error("customer not stored");

    // All three slips fall at midnight on the 10th. The first totals 38 × 0.8 + 89 × 2 × 0.9 =
    // 30.40 + 160.20 = 190.60, paid all in cash. The second is a walk-in slip with no card or
    // code. The third belongs to member 3 on card 8013, with a total of zero and JCXF '1' on its
    // line.
    const QString day = u"2026-12-10 00:00:00"_s;
    h.slip(u"XS20261210001"_s, day, u"1002"_s, u"8001"_s, u"1"_s, u"王芳"_s, u"1001"_s,
           *Money::parse(u"190.60"), *Money::parse(u"190.60"), Money(), u"老顾客"_s);
    h.line(u"XS20261210001"_s, u"1001"_s, u"F2"_s, u"1001"_s, u"38", 1, u"0.8", u"0"_s, u"Y1"_s,
           u"Y2"_s);
    h.line(u"XS20261210001"_s, u"1002"_s, u"P1"_s, u"1003"_s, u"89", 2, u"0.9", u"0"_s, u"Y3"_s);
    h.slip(u"XS20261210002"_s, day, u"1001"_s, {}, {}, u"散客"_s, u"1002"_s, Money::fromYuan(38),
           Money(), Money(), {});
    h.line(u"XS20261210002"_s, u"1001"_s, u"F2"_s, u"1001"_s, u"38", 1, u"1", u"0"_s, u"Y2"_s);
    h.slip(u"XS20261210003"_s, day, u"1002"_s, u"8013"_s, u"3"_s, u"赵雪"_s, u"1001"_s, Money(),
           Money(), Money(), {});
    h.line(u"XS20261210003"_s, u"1001"_s, u"F1"_s, u"1001"_s, u"120", 1, u"1", u"1"_s, u"Y2"_s);

    // Leaves the clock at 2026-12-11 09:30:05, the same moment that desk_probe uses as its kNow.
    h.at(u"2026-12-11 09:30:05"_s);
}

} // namespace velora::test
