#pragma once

#include "core/accounts/card_check.h"
#include "core/accounts/member.h"

#include <optional>

class QWidget;

namespace velora {

struct UiContext;

// "IC读卡(F12)" of the member windows: reads the card on the workstation's
// reader and finds its member. The database is the master of an own-shop
// card: when the card's balance or points differ from the member's, both are
// shown and the user says which is right. The card's values are taken as a
// logged correction; the database's are written back onto the card. A failed
// or unreadable read changes nothing and finds nobody (the reader has said
// why). Returns the member as the database holds it afterwards.
//
// A card whose number no member holds is refused with "此会员不存在", unless
// `otherShopCard` is given: the caller takes cards issued by another shop,
// and the card's reading comes back there instead (nothing is shown and no
// member returned).
std::optional<Member> ReadMemberCard(UiContext &ctx, QWidget *parent,
                                     std::optional<CardReading> *otherShopCard = nullptr);

// The hint shown when F12 is pressed at a desk without a chip-card reader.
QString NoCardReaderText();

} // namespace velora
