#pragma once

#include "core/receipts/receipt_document.h"

#include <QString>

QT_BEGIN_NAMESPACE
class QImage;
class QPainter;
class QPrinter;
QT_END_NAMESPACE

namespace velora {

// A band item to outline: the designer's selection (band -1: none).
struct ReceiptHighlight
{
    int band = -1;
    int item = -1;
};

// Paints laid-out receipts: on a printer (or PDF) page by page, or one sheet
// into an image for the designer.
class ReceiptRenderer
{
public:
    // One sheet with its top-left corner at the painter's origin; the
    // painter's device decides the size of a point.
    static void paintSheet(QPainter &painter, const ReceiptSheet &sheet, double dotsPerMm,
                           ReceiptHighlight highlight = {});

    // Every sheet, `copies` times over, as one job on a printer already set
    // up (default printer, PDF file, or what a print dialog chose). The
    // paper follows each sheet. False with *error when nothing was printed.
    static bool print(QPrinter &printer, const ReceiptDocument &doc, int copies,
                      QString *error = nullptr);

    // A sheet drawn on white paper at `dotsPerMm` (fonts at the matching dpi).
    static QImage sheetImage(const ReceiptSheet &sheet, double dotsPerMm,
                             ReceiptHighlight highlight = {});
};

} // namespace velora
