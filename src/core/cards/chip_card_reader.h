#pragma once

#include "core/cards/card_image.h"

#include <QString>

#include <optional>

namespace velora {

class Interaction;

// What a card operation needs of the workstation's chip-card reader; the card
// reader of the device layer implements it. Every message of the reader goes
// through the Interaction given, and a false or empty result means the reader
// has already said why.
class ChipCardReader
{
public:
    virtual ~ChipCardReader() = default;

    // [Card Setting] IcSet 2 or more: operations write the card.
    virtual bool hasChipReader() const = 0;
    // The longest card number the configured card holds, in bytes of UTF-8
    // (as it is written); 0 without a chip reader.
    virtual int cardNoCapacity() const = 0;
    // What the card on the reader holds now, for putting back when the
    // operation that writes it cannot be stored after all: its image, or a
    // blank image (card number " ", balance and points 0) when it holds no
    // image of ours. Nothing when the card cannot be read at all.
    virtual std::optional<TMemberInfo> imageToRestore(Interaction &ui) = 0;
    // Sets the image and writes it onto the card.
    virtual bool writeCard(Interaction &ui, const TMemberInfo &info) = 0;
};

// After an operation wrote the card and then could not be stored: puts the
// card's earlier image back and returns `message`, with a line asking for the
// card to be initialised when even that write fails.
QString RestoreCardAfterFailure(ChipCardReader &reader, Interaction &ui,
                                const TMemberInfo &previous, const QString &message);

} // namespace velora
