/*
 * Builds the workstation's CardReader from the settings, choosing simulated or PC/SC backends; the
 * returned reader owns both backends.
 */
#include "devices/card_reader_factory.h"

#include "core/shell/shop_folder.h"
#include "devices/pcsc_mifare_reader.h"
#include "devices/pcsc_sle4442_reader.h"
#include "devices/simulated_card_file.h"
#include "devices/simulated_mifare_reader.h"
#include "devices/simulated_sle4442_reader.h"

namespace velora {

std::unique_ptr<CardReader> CreateCardReader(const CardReaderSettings &settings,
                                             const ShopFolder &folder)
{
    // Both simulated backends get the same card file path under the shop folder's root.
    if (settings.simulator) {
        const QString file = SimulatedCardFile::pathIn(folder.root());
        return std::make_unique<CardReader>(std::make_unique<SimulatedMifareReader>(file),
                                            std::make_unique<SimulatedSle4442Reader>(file),
                                            settings);
    }
    // Both PC/SC backends get the same reader name, and the settings pass on unchanged.
    return std::make_unique<CardReader>(std::make_unique<PcscMifareReader>(settings.readerName),
                                        std::make_unique<PcscSle4442Reader>(settings.readerName),
                                        settings);
}

} // namespace velora
