#pragma once

#include "devices/card_reader.h"

#include <memory>

namespace velora {

class ShopFolder;

// The card reader of this workstation: the simulated reader over the shop
// folder's card file when the settings ask for it, else PC/SC (the named
// reader, or the first one listed).
std::unique_ptr<CardReader> CreateCardReader(const CardReaderSettings &settings,
                                             const ShopFolder &folder);

} // namespace velora
