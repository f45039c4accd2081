/*
 * Writes a card's earlier image back after a failed store, adding an initialise-the-card request
 * when that write also fails.
 */
#include "core/cards/chip_card_reader.h"

namespace velora {

QString RestoreCardAfterFailure(ChipCardReader &reader, Interaction &ui,
                                const TMemberInfo &previous, const QString &message)
{
    if (reader.writeCard(ui, previous))
        return message;
    return message + QStringLiteral("\nIC卡已写入，但未能恢复原有内容，请将此卡初始化");
}

} // namespace velora
