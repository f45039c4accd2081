/*
 * Carries out the deposit window's work on a member found by card number: finding the member with
 * its card type, commission rule and counted items, adding and deleting counted items, and saving
 * a deposit or a deposit onto another shop's card. A save checks its input outside any
 * transaction, resolves the sellers and asks the user. It then runs one Database::transact lambda
 * that stores every row through MemberLedger and, with a chip reader, writes the card last.
 * Because that lambda can run more than once, anything that must outlive a run stays outside it:
 * the first card image, whether the card was written, and the outcome. When the card was written
 * but the save ends refused or with a DbError, RestoreCardAfterFailure gives the card back its
 * first image.
 */
#include "core/accounts/member_deposit.h"

#include "core/accounts/card_receipt.h"
#include "core/accounts/member_ledger.h"
#include "core/accounts/member_service.h"
#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/base/interaction.h"
#include "core/cards/card_type_service.h"
#include "core/cards/chip_card_reader.h"
#include "core/db/sql_dialect.h"
#include "core/dictionary/dictionary.h"
#include "core/money/points.h"

#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

// A refusal inside Database::transact: rolls the transaction back; the
// outcome was put aside before it was thrown.
struct Refused
{
};

// Passes another result's refusal on under the caller's result type, so that a Result<void>
// refusal from the ledger can leave storeDeposit as a Result<DepositDone>.
template <typename T> Result<T> refusedAs(const Result<void> &other)
{
    return Result<T>::refusedAs(other);
}

const QString kNegativeReceived = u"实收金额不能小于0"_s;
const QString kNegativeDeposit = u"存款金额不能小于0"_s;

// The sellers' employee codes, whichever way each box named them.
Result<SellerCommissions::Sellers> resolveSellers(Database &db,
                                                  const SellerCommissions::Sellers &boxes)
{
    // Walks the four boxes in slot order and stops at the first name findSeller does not know; a
    // blank box stays empty and is not looked up.
    SellerCommissions::Sellers sellers;
    for (int i = 0; i < SellerCommissions::kSlots; ++i) {
        if (boxes.at(i).trimmed().isEmpty())
            continue;
        const std::optional<QString> seller = SellerCommissions::findSeller(db, boxes.at(i));
        // The refusal names the slot counted from 1 and the matching field: an unknown name in the
        // second box gives "员工2不存在" on SALE_MAN2.
        if (!seller)
            return Result<SellerCommissions::Sellers>::refuse(u"员工%1不存在"_s.arg(i + 1),
                                                              u"SALE_MAN%1"_s.arg(i + 1));
        sellers.at(i) = *seller;
    }
    return Result<SellerCommissions::Sellers>::success(sellers);
}

// The deposit's rows, inside the caller's transaction: the member is taken
// under its lock as it stands now, and everything moves relative to that.
Result<DepositDone> storeDeposit(Database &db, const Clock &clock, const DepositInput &in,
                                 const SellerCommissions::Sellers &sellers,
                                 const QString &operatorName)
{
    const QString cardNo = in.cardNo.trimmed();
    // The row is read with the dialect's lock suffix, so the checks and every move below start
    // from the row as locked here.
    const Record member =
        db.row(u"SELECT BM, KST, HYCARD, NAME, TEL FROM BASE_KH WHERE CARDNO = ?"_s +
                   SqlDialect::forUpdate(db.engine()),
               {cardNo});
    // Lost, cancelled or handed to another member since the search.
    if (member.isEmpty() || member.value(u"KST"_s).toString().trimmed() != Member::CardInUse ||
        (!in.memberCode.trimmed().isEmpty() &&
         member.value(u"BM"_s).toString() != in.memberCode.trimmed()))
        return Result<DepositDone>::refuse(MemberDeposit::notFoundText());
    // Every ledger move goes by the code read here. The code the window sent only serves the check
    // above, and an empty one skips that check.
    const QString code = member.value(u"BM"_s).toString();

    DepositDone out;
    out.cardNo = cardNo;
    out.memberName = member.value(u"NAME"_s).toString();
    out.phone = member.value(u"TEL"_s).toString();
    out.credited = in.deposit;
    out.received = in.received;
    const QString typeCode = member.value(u"HYCARD"_s).toString();
    // A type code that no longer exists leaves the type name empty, pointsEarned at 0 and no
    // commissions, so the deposit is stored without either.
    const std::optional<CardType> type = CardTypeService(db).find(typeCode);
    if (type) {
        out.cardTypeName = type->NAME;
        out.serviceDiscount = type->FWZK;
        // Points come from the received amount, not the credited one.
        out.pointsEarned = MemberDeposit::depositPoints(in.received, type->CKJF);
        const Record rule =
            db.row(u"SELECT CKTCFS, CKTC FROM BASE_CARD WHERE BM = ?"_s, {typeCode});
        // Commissions are computed on the received amount, for the sellers resolved before the
        // transaction, by the trimmed CKTCFS method.
        out.commissions = SellerCommissions::commissions(
            rule.value(u"CKTCFS"_s).toString().trimmed(), Rate::fromDb(rule.value(u"CKTC"_s)),
            in.received, sellers);
    }

    MemberLedger ledger(db, clock);
    // Starts as success, so a step with nothing to move is passed over and the log row is still
    // reached.
    Result<void> moved = Result<void>::success();
    // A zero deposit leaves KYE untouched. save has already refused a negative one, and the
    // ledger's floor test applies only to negative amounts.
    if (!in.deposit.isZero())
        moved = ledger.moveBalance(code, in.deposit);
    // Points are moved only after the balance moved, and are logged in JF_LOG with the reason
    // "存款积分".
    if (moved && out.pointsEarned != 0)
        moved = ledger.movePointsLogged(code, out.pointsEarned, u"存款积分"_s, operatorName);
    qint64 usesAdded = 0;
    // Stops at the first refusal. The uses moved so far are rolled back with everything else when
    // the caller throws Refused.
    for (const CountedItemChange &c : in.items) {
        if (!moved)
            break;
        // An item with nothing added is left to the price loop below.
        if (c.addUses == 0)
            continue;
        // An item deleted by another desk since is made again, with the price
        // shown for it.
        moved = ledger.moveItemUses(code, c.item.trimmed(), c.addUses, c.price.value_or(Money()));
        usesAdded += c.addUses;
    }
    // KYC grows once by the total of all items. save refused negative additions, so the floor test
    // in moveUses is never reached here.
    if (moved && usesAdded != 0)
        moved = ledger.moveUses(code, usesAdded);
    // The caller turns this refusal into a thrown Refused, which undoes the moves already made.
    if (!moved)
        return refusedAs<DepositDone>(moved);
    // Every item that carries a price gets it, whether or not uses were added. The ID and BM pair
    // keeps an id from another member's list from changing anything. A row recreated above has a
    // new id and got its price when it was inserted.
    for (const CountedItemChange &c : in.items) {
        if (c.price)
            db.change(u"UPDATE BASE_KH_JC SET JG = ? WHERE ID = ? AND BM = ?"_s,
                      {c.price->toDb(), c.id, code});
    }

    // The log row reads the member as it now stands.
    CardLogEntry entry;
    entry.operation = CardOperation::Deposit;
    entry.cardNo = cardNo;
    entry.credited = in.deposit;
    entry.received = in.received;
    entry.sellers = sellers;
    entry.commissions = out.commissions;
    entry.operatorName = operatorName;
    // writeCardLog refuses when no member holds the card any more, and that refusal undoes the
    // whole deposit too.
    const Result<void> logged = ledger.writeCardLog(entry);
    if (!logged)
        return refusedAs<DepositDone>(logged);

    // Read after every move, these are the balance and points the card is written with. Uses are
    // the sum of YC over the member's counted items, not the KYC column.
    const Record after =
        db.row(u"SELECT KYE, KJF, (SELECT COALESCE(SUM(YC), 0) FROM BASE_KH_JC "
               "WHERE BASE_KH_JC.BM = BASE_KH.BM) AS USES FROM BASE_KH WHERE BM = ?"_s,
               {code});
    out.balance = Money::fromDb(after.value(u"KYE"_s));
    out.points = after.value(u"KJF"_s).toLongLong();
    out.uses = after.value(u"USES"_s).toLongLong();
    return Result<DepositDone>::success(out);
}

} // namespace

// Adds YC over the listed items; an empty list gives 0.
qint64 DepositMember::usesTotal() const
{
    qint64 total = 0;
    for (const CountedItem &item : items)
        total += item.YC;
    return total;
}

// VM is taken as whole months, and empty or non-numeric text reads as 0 and shows "无期限". Otherwise
// an opening time that is not valid gives empty text, and a valid one gives, in yyyy-MM-dd form,
// the day AddMonths returns VM months after it.
QString DepositMember::validityText() const
{
    const int months = member.VM.trimmed().toInt();
    if (months == 0)
        return u"无期限"_s;
    if (!member.KKDATE.isValid())
        return {};
    return AddMonths(member.KKDATE.date(), months).toString(u"yyyy-MM-dd"_s);
}

// The database and clock are held by reference and must outlive this object. The reader is used
// only when it is not null.
MemberDeposit::MemberDeposit(Database &db, const Clock &clock, ChipCardReader *reader)
    : m_db(db), m_clock(clock), m_reader(reader)
{
}

QString MemberDeposit::confirmQuestion(Money received, Money deposit)
{
    return u"你确认实收金额是否为："_s + received.toString() + u"元\n确认存款为 "_s +
           deposit.toString() + u"元"_s;
}

QString MemberDeposit::notFoundText()
{
    return u"此会员不存在"_s;
}

QString MemberDeposit::wrongCardText()
{
    return u"IC卡号与充值卡号不是同一张卡，请确认后重试"_s;
}

QString MemberDeposit::cardReadFailedText()
{
    return u"读取IC卡失败，存款未保存"_s;
}

QString MemberDeposit::cardWriteFailedText()
{
    return u"充值失败！"_s;
}

QString MemberDeposit::doneText()
{
    return u"会员卡存款成功"_s;
}

QString MemberDeposit::otherShopDoneText()
{
    return u"充值成功！"_s;
}

QString MemberDeposit::otherShopName()
{
    return u"异店卡"_s;
}

// Received 99.90 is 9990 fen. 9990 / 100 * 100 gives 9900 fen, so 99 yuan go to PointsPerUnit. A
// negative amount has already returned 0, so the integer division always rounds down. A CKJF at or
// above NoDepositPoints gives no points at all.
qint64 MemberDeposit::depositPoints(Money received, Money yuanPerPoint)
{
    if (yuanPerPoint >= CardTypeService::NoDepositPoints || received.isNegative())
        return 0;
    const Money wholeYuan = Money::fromFen(received.fen() / 100 * 100);
    return PointsPerUnit(wholeYuan, yuanPerPoint);
}

// A blank number is refused before any query. A lost card, or one not in use, gets the same
// message as a missing member.
Result<DepositMember> MemberDeposit::find(const QString &cardNo) const
{
    const QString number = cardNo.trimmed();
    if (number.isEmpty())
        return Result<DepositMember>::refuse(notFoundText());
    MemberService members(m_db, m_clock);
    const std::optional<Member> m = members.loadByCardNo(number);
    if (!m || m->KST.trimmed() != Member::CardInUse)
        return Result<DepositMember>::refuse(notFoundText());
    DepositMember out;
    out.member = *m;
    // The dictionary gives the names shown for the stored sex code and for the card type's LB.
    const Dictionary dictionary(m_db);
    out.sexName = dictionary.name(Dict::Sex, m->SEX);
    out.cardType = CardTypeService(m_db).find(m->HYCARD);
    // Without a card type the kind name and commission rule stay empty; the counted items are
    // loaded either way.
    if (out.cardType) {
        out.kindName = dictionary.name(Dict::CardCategory, out.cardType->LB);
        const Record rule =
            m_db.row(u"SELECT CKTCFS, CKTC FROM BASE_CARD WHERE BM = ?"_s, {m->HYCARD});
        out.commissionMethod = rule.value(u"CKTCFS"_s).toString().trimmed();
        out.commissionValue = Rate::fromDb(rule.value(u"CKTC"_s));
    }
    out.items = members.countedItems(m->BM);
    return Result<DepositMember>::success(out);
}

Result<int> MemberDeposit::addCountedItems(const QString &memberCode, const QStringList &services)
{
    const QString code = memberCode.trimmed();
    int added = 0;
    try {
        m_db.transact([&] {
            // Reset inside the lambda because transact may run it again whole; a second run would
            // otherwise count on top of the first.
            added = 0;
            // The member row is locked before any item is looked for, so two desks adding the same
            // service cannot both find it missing.
            const Record member = m_db.row(u"SELECT KST FROM BASE_KH WHERE BM = ?"_s +
                                               SqlDialect::forUpdate(m_db.engine()),
                                           {code});
            // A blank code, a missing member and a card not in use all throw Refused, which rolls
            // back and reads as not found.
            if (code.isEmpty() || member.isEmpty() ||
                member.value(u"KST"_s).toString().trimmed() != Member::CardInUse)
                throw Refused{};
            MemberLedger ledger(m_db, m_clock);
            // Names are trimmed and each is handled once, so a name given twice, or once with
            // spaces around it, adds one item.
            QSet<QString> seen;
            for (const QString &s : services) {
                const QString service = s.trimmed();
                if (service.isEmpty() || seen.contains(service))
                    continue;
                seen.insert(service);
                // An item the member has is skipped here. moveItemUses with 0 uses would update
                // that row, succeed, and be counted as added.
                if (m_db.scalar(u"SELECT 1 FROM BASE_KH_JC WHERE BM = ? AND JCXM = ?"_s,
                                {code, service})
                        .isValid())
                    continue;
                // No uses yet: they are added by a deposit.
                const Result<void> made = ledger.moveItemUses(code, service, 0);
                // moveItemUses refuses only for a missing member. The throw undoes the items added
                // before it in this call.
                if (!made)
                    throw Refused{};
                ++added;
            }
        });
    } catch (const Refused &) {
        return Result<int>::refuse(notFoundText());
    } catch (const DbError &e) {
        return Result<int>::refuse(u"保存失败：%1"_s.arg(e.message()));
    }
    return Result<int>::success(added);
}

Result<bool> MemberDeposit::removeCountedItem(const QString &memberCode, qint64 itemId,
                                              Interaction &ui)
{
    const QString code = memberCode.trimmed();
    const QString holdsUses = u"该计次项目还有可用次数，不能删除"_s;
    try {
        // Read outside a transaction only to decide what to tell the user; the delete below tests
        // the uses again itself.
        const Record item =
            m_db.row(u"SELECT YC FROM BASE_KH_JC WHERE ID = ? AND BM = ?"_s, {itemId, code});
        // Gone already (another desk): the list only needs reading again.
        if (item.isEmpty())
            return Result<bool>::success(true);
        // Any non-zero YC, a negative one too, keeps the item.
        if (item.value(u"YC"_s).toLongLong() != 0)
            return Result<bool>::refuse(holdsUses);
        // A No returns false with no message: nothing was deleted, and the list need not be read
        // again.
        if (!ui.ask(u"是否删除这条记录"_s))
            return Result<bool>::success(false);
        // The condition is tested by the delete itself: uses added by
        // another desk since the question keep the item.
        int deleted = 0;
        m_db.transact([&] {
            deleted = m_db.change(
                u"DELETE FROM BASE_KH_JC WHERE ID = ? AND BM = ? AND COALESCE(YC, 0) = 0"_s,
                {itemId, code});
        });
        // Nothing deleted while the id still exists means uses arrived after the question. Nothing
        // deleted and the id gone means another desk deleted it, which counts as done.
        if (deleted == 0 &&
            m_db.scalar(u"SELECT 1 FROM BASE_KH_JC WHERE ID = ?"_s, {itemId}).isValid())
            return Result<bool>::refuse(holdsUses);
    } catch (const DbError &e) {
        return Result<bool>::refuse(u"删除失败：%1"_s.arg(e.message()));
    }
    return Result<bool>::success(true);
}

Result<DepositDone> MemberDeposit::save(const DepositInput &in, Interaction &ui,
                                        const QString &operatorName)
{
    // These checks run before the database is touched. The first that fails is returned, with the
    // field it concerns where there is one.
    if (in.cardNo.trimmed().isEmpty())
        return Result<DepositDone>::refuse(notFoundText());
    if (in.received.isNegative())
        return Result<DepositDone>::refuse(kNegativeReceived, u"received"_s);
    if (in.deposit.isNegative())
        return Result<DepositDone>::refuse(kNegativeDeposit, u"deposit"_s);
    qint64 usesAdded = 0;
    // Each item is checked for negative uses and for a negative changed price; usesAdded serves
    // only the all-zero test below.
    for (const CountedItemChange &c : in.items) {
        if (c.addUses < 0)
            return Result<DepositDone>::refuse(u"加次不能小于0"_s, u"items"_s);
        if (c.price && c.price->isNegative())
            return Result<DepositDone>::refuse(u"单次价格不能小于0"_s, u"items"_s);
        usesAdded += c.addUses;
    }
    // A received amount with no deposit, or a deposit with nothing received, is allowed; only all
    // three at zero is refused.
    if (in.deposit.isZero() && in.received.isZero() && usesAdded == 0)
        return Result<DepositDone>::refuse(u"存款金额、实收金额和加次不能都为0"_s, u"deposit"_s);

    // Both live outside the lambda so they outlive reruns. original keeps the card image read on
    // the first run, which is what the card gets back after a failure. written stays true once any
    // run wrote the card.
    std::optional<TMemberInfo> original;
    bool written = false;
    try {
        // Sellers are resolved before the question, so an unknown seller is reported without
        // asking. A database error here reaches the outer catch with nothing written.
        const Result<SellerCommissions::Sellers> sellers = resolveSellers(m_db, in.sellers);
        if (!sellers)
            return Result<DepositDone>::refusedAs(sellers);
        if (!ui.ask(confirmQuestion(in.received, in.deposit)))
            return Result<DepositDone>::refuse(QString());

        // Without a reader, or with one that has no chip reader, only the database is written.
        const bool chip = m_reader && m_reader->hasChipReader();
        // Every run of the lambda sets this, so after the transaction it holds the last run's
        // result.
        Result<DepositDone> outcome = Result<DepositDone>::refuse(QString());
        try {
            // Run again whole when another desk keeps the database busy; the
            // card then holds this deposit's image already and gets it again.
            m_db.transact([&] {
                // storeDeposit has already put its refusal in outcome; throwing Refused rolls its
                // rows back.
                outcome = storeDeposit(m_db, m_clock, in, *sellers, operatorName);
                if (!outcome)
                    throw Refused{};
                if (!chip)
                    return;
                // The card last, once everything else is in place: a card
                // that cannot be written leaves nothing stored.
                const std::optional<TMemberInfo> current = m_reader->imageToRestore(ui);
                if (!current) {
                    outcome = Result<DepositDone>::refuse(cardReadFailedText());
                    throw Refused{};
                }
                // Taken from the first run only. On a rerun the card already holds this deposit,
                // and restoring that image would leave the deposit on the card.
                if (!original)
                    original = current;
                // The card on the reader must carry the number the deposit was stored under; a
                // different card is refused before anything is written to it.
                if (current->cardNo.trimmed() != outcome->cardNo) {
                    outcome = Result<DepositDone>::refuse(wrongCardText());
                    throw Refused{};
                }
                // The card gets the balance and points as the database now holds them, not the old
                // card values plus the deposit, and keeps the rest of what was just read from it.
                if (!m_reader->writeCard(ui, TMemberInfo{outcome->cardNo, outcome->balance,
                                                         outcome->points, current->extra})) {
                    outcome = Result<DepositDone>::refuse(cardWriteFailedText());
                    throw Refused{};
                }
                // Set before the commit, so a DbError from the commit itself still leads the outer
                // catch to restore the card.
                written = true;
            });
        } catch (const Refused &) {
        }
        // Success, or a refusal with no card written, is returned as it is, since nothing on the
        // card needs undoing.
        if (outcome || !written)
            return outcome;
        // Refused on a second run after the card was written on the first.
        QString text = outcome.message;
        // The text RestoreCardAfterFailure returns replaces the refusal message.
        text = RestoreCardAfterFailure(*m_reader, ui, *original, text);
        return Result<DepositDone>::refuse(text);
    } catch (const DbError &e) {
        // This covers a failed commit as well as an error inside a run; the rows are already
        // rolled back by then.
        QString text = u"保存失败：%1"_s.arg(e.message());
        // The card must not show a deposit the database does not have.
        if (written)
            text = RestoreCardAfterFailure(*m_reader, ui, *original, text);
        return Result<DepositDone>::refuse(text);
    }
}

Result<OtherShopDepositDone> MemberDeposit::saveOtherShop(const OtherShopDepositInput &in,
                                                          Interaction &ui,
                                                          const QString &operatorName)
{
    // The checks follow save, without counted items or sellers. The chip reader is required
    // because the card holds the only balance there is.
    const QString cardNo = in.cardNo.trimmed();
    if (cardNo.isEmpty())
        return Result<OtherShopDepositDone>::refuse(notFoundText());
    if (in.received.isNegative())
        return Result<OtherShopDepositDone>::refuse(kNegativeReceived, u"received"_s);
    if (in.deposit.isNegative())
        return Result<OtherShopDepositDone>::refuse(kNegativeDeposit, u"deposit"_s);
    if (in.deposit.isZero() && in.received.isZero())
        return Result<OtherShopDepositDone>::refuse(u"存款金额和实收金额不能都为0"_s, u"deposit"_s);
    if (!m_reader || !m_reader->hasChipReader())
        return Result<OtherShopDepositDone>::refuse(u"异店卡只能在设置了IC卡读写器时充值"_s);

    std::optional<TMemberInfo> original;
    bool written = false;
    Result<OtherShopDepositDone> outcome = Result<OtherShopDepositDone>::refuse(QString());
    // Sets the outcome and throws, so the log row is rolled back and the lambda ends at once.
    const auto refuse = [&outcome](const QString &text) {
        outcome = Result<OtherShopDepositDone>::refuse(text);
        throw Refused{};
    };
    try {
        try {
            m_db.transact([&] {
                // The card is read on every run, so a rerun still checks that the same card is on
                // the reader.
                const std::optional<TMemberInfo> current = m_reader->imageToRestore(ui);
                if (!current)
                    refuse(cardReadFailedText());
                // The balance grows from what the card held before this
                // deposit: a run again after a busy database finds the card
                // written already and must not add it twice.
                if (!original)
                    original = current;
                if (current->cardNo.trimmed() != cardNo)
                    refuse(wrongCardText());
                // A card that belongs to a member of this shop is refused here; its deposit goes
                // through save.
                if (m_db.scalar(u"SELECT 1 FROM BASE_KH WHERE CARDNO = ?"_s, {cardNo}).isValid())
                    refuse(u"此卡已是本店会员卡，请重新读卡"_s);
                // The balance is the first run's card balance plus the deposit. A card holding
                // 50.00 that gets 100.00 is written 150.00, and a rerun that reads 150.00 off the
                // card written before still computes 150.00. Points pass through unchanged, and no
                // deposit points are earned.
                OtherShopDepositDone done{cardNo, in.deposit, in.received,
                                          original->balance + in.deposit, original->points};
                CardLogEntry entry;
                entry.operation = CardOperation::Deposit;
                entry.cardNo = cardNo;
                entry.credited = in.deposit;
                entry.received = in.received;
                entry.operatorName = operatorName;
                // The log row carries the new balance and the card's points, since there is no
                // member row to copy them from.
                const Result<void> logged =
                    MemberLedger(m_db, m_clock)
                        .writeOtherShopDeposit(entry, done.balance, done.points);
                if (!logged)
                    refuse(logged.message);
                // The card is written after the log row, keeping the rest of what this run read
                // from it.
                if (!m_reader->writeCard(
                        ui, TMemberInfo{cardNo, done.balance, done.points, current->extra}))
                    refuse(cardWriteFailedText());
                written = true;
                outcome = Result<OtherShopDepositDone>::success(done);
            });
        } catch (const Refused &) {
        }
        // Ends as save does: the card is restored only when a run wrote it and the result is a
        // refusal.
        if (outcome || !written)
            return outcome;
        QString text = outcome.message;
        text = RestoreCardAfterFailure(*m_reader, ui, *original, text);
        return Result<OtherShopDepositDone>::refuse(text);
    } catch (const DbError &e) {
        QString text = u"保存失败：%1"_s.arg(e.message());
        if (written)
            text = RestoreCardAfterFailure(*m_reader, ui, *original, text);
        return Result<OtherShopDepositDone>::refuse(text);
    }
}

Result<ReceiptJob> MemberDeposit::receipt(const DepositDone &done) const
{
    // The receipt shows the balance, points and uses as stored, and the credited amount rather
    // than the received one.
    return CardReceipt(m_db, m_clock,
                       {u"会员卡存款单"_s, done.cardNo, done.memberName, done.cardTypeName,
                        done.balance, done.points, done.uses, done.credited});
}

Result<ReceiptJob> MemberDeposit::receipt(const OtherShopDepositDone &done) const
{
    // With no member row, the name is the fixed "会员", the type is otherShopName(), and uses are 0.
    return CardReceipt(m_db, m_clock,
                       {u"会员卡存款单"_s, done.cardNo, u"会员"_s, otherShopName(), done.balance,
                        done.points, 0, done.credited});
}

} // namespace velora
