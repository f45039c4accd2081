/*
 * Saves a member from the editor and, when asked, issues a card to it, optionally writing the card
 * to a chip. confirm picks the path: a plain add or save of details, or issue. issue runs
 * storeIssue inside TransactResult and writes the chip as the last step of the same transaction.
 * storeIssue checks the input, writes the customer, opens the card, puts the deposit, points and
 * uses on through MemberLedger and writes the issue log row. It returns the figures openingReceipt
 * prints. When the commit fails after the chip was written, the card is given back the image read
 * before writing.
 */
#include "core/accounts/card_issuance.h"

#include "core/accounts/card_receipt.h"
#include "core/accounts/member_ledger.h"
#include "core/accounts/member_photo.h"
#include "core/base/clock.h"
#include "core/cards/card_type_service.h"
#include "core/cards/chip_card_reader.h"
#include "core/db/transact_result.h"
#include "core/dictionary/dictionary.h"

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

using Mode = MemberService::EditorMode;

// Passes a refusal from a step of another result type on as T, so each early return below stays
// one line.
template <typename T, typename U> Result<T> refusedAs(const Result<U> &other)
{
    return Result<T>::refusedAs(other);
}

} // namespace

bool IssueCardType::isCounted() const
{
    return type.LB == CardTypeService::Counted;
}

qint64 IssueCardType::totalUses() const
{
    // The sum of YC over the type's counted items; for example, items of 10 and 5 uses give 15.
    qint64 total = 0;
    for (const CountedItem &item : items)
        total += item.YC;
    return total;
}

// reader may be null; every use checks m_reader first, and without it no card is read or written.
CardIssuance::CardIssuance(Database &db, const Clock &clock, ChipCardReader *reader)
    : m_db(db), m_clock(clock), m_reader(reader)
{
}

QString CardIssuance::cardReadFailedText()
{
    return u"读取IC卡失败，会员卡未办理"_s;
}

QString CardIssuance::cardWriteFailedText()
{
    return u"写入IC卡失败，会员卡未办理"_s;
}

QString CardIssuance::cardNoTooLongText(int capacity)
{
    // The capacity is filled into the message; for example, 16 gives "…最多可写16位".
    return u"会员卡号太长，IC卡最多可写%1位"_s.arg(capacity);
}

// Besides the type, this reads the opening commission method and value from BASE_CARD and the
// counted items from CardTypeService. A blank or unknown code gives nothing.
std::optional<IssueCardType> CardIssuance::cardType(const QString &code) const
{
    const QString bm = code.trimmed();
    if (bm.isEmpty())
        return std::nullopt;
    CardTypeService types(m_db);
    const std::optional<CardType> type = types.find(bm);
    if (!type)
        return std::nullopt;
    IssueCardType out;
    out.type = *type;
    out.kindName = Dictionary(m_db).name(Dict::CardCategory, type->LB);
    const Record r = m_db.row(u"SELECT KKTCFS, KKTC FROM BASE_CARD WHERE BM = ?"_s, {bm});
    out.commissionMethod = r.value(u"KKTCFS"_s).toString().trimmed();
    out.commissionValue = Rate::fromDb(r.value(u"KKTC"_s));
    out.items = types.countedItems(bm);
    return out;
}

Result<MemberEditorOutcome> CardIssuance::confirm(MemberService::EditorMode mode,
                                                  const MemberEditorInput &input, Interaction &ui,
                                                  const QString &operatorName)
{
    MemberService members(m_db, m_clock);
    // Without issueCard, and in Edit mode whatever issueCard says, only the member's details are
    // written: no card is opened, and the outcome carries no IssuedCard. A new member without a
    // photo gets the no-photo value.
    if (!input.issueCard || mode == Mode::Edit) {
        if (mode == Mode::New) {
            Member m = input.member;
            if (m.photo.trimmed().isEmpty())
                m.photo = MemberPhoto::noPhoto();
            const Result<qint64> added = members.addCustomer(m, operatorName);
            if (!added)
                return refusedAs<MemberEditorOutcome>(added);
            return Result<MemberEditorOutcome>::success({*added, std::nullopt});
        }
        const Result<void> saved = members.saveDetails(input.member, operatorName);
        if (!saved)
            return refusedAs<MemberEditorOutcome>(saved);
        return Result<MemberEditorOutcome>::success({input.member.id, std::nullopt});
    }
    // storeIssue fills id through the pointer; it stays 0 if the issue is refused before the
    // customer row is written.
    qint64 id = 0;
    const Result<IssuedCard> issued = issue(mode, input, ui, operatorName, &id);
    if (!issued)
        return refusedAs<MemberEditorOutcome>(issued);
    return Result<MemberEditorOutcome>::success({id, *issued});
}

Result<IssuedCard> CardIssuance::issue(MemberService::EditorMode mode,
                                       const MemberEditorInput &input, Interaction &ui,
                                       const QString &operatorName, qint64 *memberId)
{
    // Whether a chip is written is decided once, before the transaction, so a rerun of the body
    // makes the same choice.
    const bool chip = m_reader && m_reader->hasChipReader();
    std::optional<TMemberInfo> previous;
    bool cardTouched = false;
    bool written = false;
    Result<IssuedCard> issued =
        TransactResult(m_db, u"保存失败：%1"_s, [&]() -> Result<IssuedCard> {
            // A busy database before the card is reached runs the whole issue
            // again. Once the card was read (its messages shown) and written,
            // only the commit is left: one that found the database busy is not
            // run again, the card gets its earlier image back below.
            if (cardTouched)
                return Result<IssuedCard>::refuse(Database::busyMessage());
            // Without a chip, the stored result is the whole issue, and the transaction commits
            // it.
            const Result<IssuedCard> stored = storeIssue(mode, input, operatorName, memberId);
            if (!stored || !chip)
                return stored;
            // The card last, once everything else is in place: a card that
            // cannot be written leaves nothing stored.
            cardTouched = true;
            // The card's present content is read before writing so it can be restored. A failed
            // read refuses the issue, and the refusal leaves nothing stored.
            previous = m_reader->imageToRestore(ui);
            if (!previous)
                return Result<IssuedCard>::refuse(cardReadFailedText());
            // The image holds the number, balance and points storeIssue read back after the
            // opening moves; the last member is left empty.
            const TMemberInfo image{stored->cardNo, stored->balance, stored->points, {}};
            if (!m_reader->writeCard(ui, image))
                return Result<IssuedCard>::refuse(cardWriteFailedText());
            // Set only after a successful write, so the restore below runs only when the card
            // really carries the new member.
            written = true;
            return stored;
        });
    // Only the commit can fail once the card is written: the card must not
    // show a member the database does not have.
    if (!issued && written)
        issued.message = RestoreCardAfterFailure(*m_reader, ui, *previous, issued.message);
    return issued;
}

// The steps run in order, and any refusal returns before the later writes. Refusals tied to a box
// carry its field name so the window can point at it.
Result<IssuedCard> CardIssuance::storeIssue(MemberService::EditorMode mode,
                                            const MemberEditorInput &input,
                                            const QString &operatorName, qint64 *memberId)
{
    MemberService members(m_db, m_clock);
    MemberLedger ledger(m_db, m_clock);
    const Member &in = input.member;

    // Issuing to an existing member first checks that member's status, then runs the checks shared
    // with a new member.
    if (mode == Mode::IssueToExisting) {
        const Result<void> status = members.checkIssueToExisting(in.id);
        if (!status)
            return refusedAs<IssuedCard>(status);
    }
    const Result<void> checked = members.checkIssue(in, mode);
    if (!checked)
        return refusedAs<IssuedCard>(checked);
    const QString code = in.BM.trimmed();
    const QString cardNo = in.CARDNO.trimmed();
    if (m_reader && m_reader->hasChipReader()) {
        const int capacity = m_reader->cardNoCapacity();
        // Capacity is measured in UTF-8 bytes. With 16, a 17-character ASCII number is refused,
        // and so is a 6-character Chinese one (18 bytes).
        if (cardNo.toUtf8().size() > capacity)
            return Result<IssuedCard>::refuse(cardNoTooLongText(capacity), u"CARDNO"_s);
    }
    const std::optional<IssueCardType> type = cardType(in.HYCARD);
    // A type disabled or deleted since the window listed it is no longer sold.
    if (!type || !type->type.KCST)
        return Result<IssuedCard>::refuse(u"请选择会员卡类型"_s, u"HYCARD"_s);
    if (input.received.isNegative())
        return Result<IssuedCard>::refuse(u"实收金额不能小于0"_s, u"received"_s);
    // A counted card holds uses, not money, whatever the hidden box holds.
    const Money deposit = type->isCounted() ? Money() : input.deposit;
    if (deposit.isNegative())
        return Result<IssuedCard>::refuse(u"存款金额不能小于0"_s, u"deposit"_s);
    // The log keeps the employee's code, whichever way the box named him.
    SellerCommissions::Sellers sellers;
    // Empty seller boxes leave their slot empty. A filled one must resolve to an employee, or the
    // issue is refused naming slot i + 1.
    for (int i = 0; i < SellerCommissions::kSlots; ++i) {
        if (input.sellers.at(i).trimmed().isEmpty())
            continue;
        const std::optional<QString> seller =
            SellerCommissions::findSeller(m_db, input.sellers.at(i));
        if (!seller)
            return Result<IssuedCard>::refuse(u"员工%1不存在"_s.arg(i + 1),
                                              u"SALE_MAN%1"_s.arg(i + 1));
        sellers.at(i) = *seller;
    }

    // The customer row: a new one, or the existing one's details.
    qint64 id = in.id;
    // A new member is added with the no-photo value if none was given; other modes save the
    // details over the existing id.
    if (mode == Mode::New) {
        Member row = in;
        if (row.photo.trimmed().isEmpty())
            row.photo = MemberPhoto::noPhoto();
        const Result<qint64> added = members.addCustomer(row, operatorName);
        if (!added)
            return refusedAs<IssuedCard>(added);
        id = *added;
    } else {
        const Result<void> saved = members.saveDetails(in, operatorName);
        if (!saved)
            return refusedAs<IssuedCard>(saved);
    }
    *memberId = id;
    // The card opens at the clock's present time with the type's validity months.
    const Result<void> opened =
        members.openCard(id, cardNo, type->type.BM, m_clock.now(), type->type.VM, operatorName);
    if (!opened)
        return refusedAs<IssuedCard>(opened);
    const Result<void> password = members.setCardPassword(cardNo, input.cardPassword);
    if (!password)
        return refusedAs<IssuedCard>(password);

    // The opening values are added to what the customer holds (nothing,
    // for a customer who never had a card): a value shown by the window
    // earlier never overwrites a balance.
    Result<void> moved = Result<void>::success();
    if (!deposit.isZero())
        moved = ledger.moveBalance(code, deposit);
    if (moved && type->type.ZSJF != 0)
        moved = ledger.movePoints(code, type->type.ZSJF);
    if (moved && type->totalUses() != 0)
        moved = ledger.moveUses(code, type->totalUses());
    for (const CountedItem &item : type->items) {
        if (!moved)
            break;
        // Each counted item is put on with its uses YC and its price JG.
        moved = ledger.moveItemUses(code, item.JCXM, item.YC, item.JG);
    }
    if (!moved)
        return refusedAs<IssuedCard>(moved);

    IssuedCard out;
    out.cardNo = cardNo;
    out.cardTypeName = type->type.NAME;
    out.serviceDiscount = type->type.FWZK;
    out.credited = deposit;
    out.received = input.received;
    // Commissions are worked out from the amount received, not from the deposit.
    out.commissions = SellerCommissions::commissions(type->commissionMethod, type->commissionValue,
                                                     input.received, sellers);

    // The log row reads the member as it now stands.
    CardLogEntry entry;
    entry.operation = CardOperation::Issue;
    entry.cardNo = cardNo;
    entry.credited = deposit;
    entry.received = input.received;
    entry.sellers = sellers;
    entry.commissions = out.commissions;
    entry.operatorName = operatorName;
    // A failed log write refuses the issue, so no card is stored without its issue row.
    const Result<void> logged = ledger.writeCardLog(entry);
    if (!logged)
        return refusedAs<IssuedCard>(logged);

    // The figures are read back after all moves, so they include what the member held before. A
    // member with 50.00 and a deposit of 100.00 shows 150.00 on the receipt and on the chip.
    const Record r = m_db.row(u"SELECT NAME, TEL, KYE, KJF, KYC FROM BASE_KH WHERE ID = ?"_s, {id});
    out.memberName = r.value(u"NAME"_s).toString();
    out.phone = r.value(u"TEL"_s).toString();
    out.balance = Money::fromDb(r.value(u"KYE"_s));
    out.points = r.value(u"KJF"_s).toLongLong();
    out.uses = r.value(u"KYC"_s).toLongLong();
    return Result<IssuedCard>::success(out);
}

Result<ReceiptJob> CardIssuance::openingReceipt(const IssuedCard &card) const
{
    // The receipt is filled from the IssuedCard figures, in the order CardReceipt takes them,
    // under the opening-receipt title.
    return CardReceipt(m_db, m_clock,
                       {u"会员卡开卡单"_s, card.cardNo, card.memberName, card.cardTypeName,
                        card.balance, card.points, card.uses, card.credited});
}

} // namespace velora
