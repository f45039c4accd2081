/*
 * Reads the member card on the workstation's reader and finds its member. A missing chip reader
 * gives the hint and nothing more. CardCheck compares the card's number, balance and points with
 * the database. On a difference the user's answer either takes the card's values into the database
 * or writes the database's values onto the card. The member is then loaded again by card number.
 */
#include "ui/accounts/member_card_read.h"

#include "core/accounts/card_check.h"
#include "core/accounts/member_service.h"
#include "devices/card_reader.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/ui_context.h"
#include "ui/widgets/ui_interaction.h"

using namespace Qt::Literals::StringLiterals;

namespace velora {

QString NoCardReaderText()
{
    return u"未设置IC卡读写器，请先在IC卡参数设置中选择读写器"_s;
}

std::optional<Member> ReadMemberCard(UiContext &ctx, QWidget *parent,
                                     std::optional<CardReading> *otherShopCard)
{
    // Cleared first, so every return leaves the slot empty unless the other-shop branch below
    // fills it.
    if (otherShopCard)
        otherShopCard->reset();
    if (!ctx.cardReader || !ctx.cardReader->hasChipReader()) {
        MessageBox::info(parent, NoCardReaderText());
        return std::nullopt;
    }
    CardReader &reader = *ctx.cardReader;
    UiInteraction ui(parent);
    if (!reader.readCard(ui))
        return std::nullopt;
    const TMemberInfo read = reader.memberInfo();

    CardCheck check(ctx.db, ctx.clock);
    const CardReading card{read.cardNo, read.balance, read.points};
    const Result<CardCheck::Comparison> compared = check.compare(card);
    // Any failed comparison counts as another shop's card here, but only when a slot was given and
    // the number is not blank.
    if (!compared && otherShopCard && !card.cardNo.trimmed().isEmpty()) {
        *otherShopCard = CardReading{card.cardNo.trimmed(), card.balance, card.points};
        return std::nullopt;
    }
    if (!compared) {
        MessageBox::refusal(parent, compared);
        return std::nullopt;
    }
    if (!compared->agrees()) {
        if (MessageBox::ask(parent, CardCheck::differenceQuestion(*compared))) {
            // Yes keeps the card's figures, logged under the current user's name.
            const Result<void> taken = check.takeCardValues(compared->card, ctx.userName);
            if (!taken) {
                MessageBox::refusal(parent, taken);
                return std::nullopt;
            }
        } else {
            // The database stays as it is; the card is made to agree. A
            // failed write has been reported by the reader and changes nothing.
            const Member &m = compared->member;
            reader.writeCard(ui, TMemberInfo{m.CARDNO, m.KYE, m.KJF, read.extra});
        }
    }
    // Loaded after any correction, so the returned member carries the values just settled.
    return MemberService(ctx.db, ctx.clock).loadByCardNo(compared->card.cardNo);
}

} // namespace velora
