#pragma once

// The card image is shared with the card operations of core, which write it
// through ChipCardReader.
#include "core/cards/card_image.h"
