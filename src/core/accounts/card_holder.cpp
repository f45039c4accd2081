/*
 * Builds the card windows' view of a member found by card number. It takes the member row from
 * MemberService, dictionary names for sex, card state and card category, and the card type's name
 * and kind. The expiry is computed from the opening date and the validity months, and expiryText
 * turns it into the window's text.
 */
#include "core/accounts/card_holder.h"

#include "core/accounts/member_service.h"
#include "core/base/date_time.h"
#include "core/cards/card_type_service.h"
#include "core/dictionary/dictionary.h"

using namespace Qt::Literals::StringLiterals;

namespace velora {

QString CardHolder::expiryText() const
{
    // Never-expiring is checked first, so VM 0 shows its text even though expiry is invalid. A
    // card with validity months but no opening date gives an empty text.
    if (neverExpires())
        return u"无限期"_s;
    return expiry.isValid() ? expiry.toString(u"yyyy-MM-dd"_s) : QString();
}

std::optional<CardHolder> FindCardHolder(Database &db, const Clock &clock, const QString &cardNo)
{
    const std::optional<Member> member = MemberService(db, clock).loadByCardNo(cardNo);
    if (!member)
        return std::nullopt;
    CardHolder h;
    h.member = *member;
    const Dictionary names(db);
    h.sexName = names.name(Dict::Sex, member->SEX);
    h.statusName = names.name(Dict::CardState, member->KST);
    // An unknown card type leaves the type name, kind and kind name empty, but the holder is still
    // returned.
    if (const std::optional<CardType> type = CardTypeService(db).find(member->HYCARD)) {
        h.cardTypeName = type->NAME;
        h.kind = type->LB;
        h.kindName = names.name(Dict::CardCategory, type->LB);
    }
    // VM is text: it is trimmed and parsed, and a blank or non-numeric value gives 0, which means
    // the card never expires.
    h.validityMonths = member->VM.trimmed().toInt();
    if (!h.neverExpires() && member->KKDATE.isValid())
        h.expiry = AddMonths(member->KKDATE.date(), h.validityMonths);
    return h;
}

} // namespace velora
