#pragma once

#include "core/receipts/receipt_document.h"
#include "core/receipts/receipt_page_choice.h"
#include "core/receipts/receipt_page_setup.h"

namespace velora {

class ReceiptData;

// Places the items of a template on sheets: each chosen page with the shop's
// paper, its bands from top to bottom, a band with a dataset once per row,
// every text filled from the data. A band that no longer fits goes on to a
// new sheet of the same page. Needs no fonts: texts keep the boxes the
// template gives them.
class ReceiptLayout
{
public:
    static ReceiptDocument build(const ReceiptTemplate &tmpl, const ReceiptData &data,
                                 const ReceiptPageSetup &setup, const ReceiptPageChoice &choice);

    // One page only, whatever its role (the designer's preview).
    static ReceiptDocument buildPage(const ReceiptTemplate &tmpl, int pageIndex,
                                     const ReceiptData &data, const ReceiptPageSetup &setup);

    // Height of a text item given as 0: one line of its font.
    static double lineHeight(double fontSize);
};

} // namespace velora
