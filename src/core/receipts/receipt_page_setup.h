#pragma once

#include "core/receipts/receipt_template.h"

#include <optional>

namespace velora {

class Database;

// The receipt paper of the shop (BASE_SET PaperWidth, PaperHeight,
// LeftMargin, TopMargin, RightMargin, BottomMargin), in millimetres. A value
// the shop never saved leaves the template's own; one saved empty (or not a
// number) is 5, like a width or height that is not above 0.
struct ReceiptPageSetup
{
    std::optional<double> width;
    std::optional<double> height;
    std::optional<double> leftMargin;
    std::optional<double> topMargin;
    std::optional<double> rightMargin;
    std::optional<double> bottomMargin;

    static ReceiptPageSetup fromSettings(Database &db);
    // The page with the shop's values in place of its own.
    ReceiptPage applyTo(ReceiptPage page) const;
};

} // namespace velora
