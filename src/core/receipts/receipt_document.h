#pragma once

#include "core/receipts/receipt_template.h"

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVector>

namespace velora {

// One filled-in item placed on a sheet, in millimetres from the sheet's
// top-left corner. A line runs from rect.topLeft() to rect.bottomRight()
// (the rectangle may have a negative width or height).
struct ReceiptElement
{
    ReceiptItem::Kind kind = ReceiptItem::Kind::Text;
    QRectF rect;
    QString text;
    double fontSize = 9;
    bool bold = false;
    ReceiptItem::Align align = ReceiptItem::Align::Left;
    double thickness = 0.2;
    // Where it came from: indexes into the template (page, band, item) and
    // the dataset row (-1 outside a repeated band), so that a designer can
    // show which item it is.
    int page = -1;
    int band = -1;
    int item = -1;
    int row = -1;
};

// One sheet of paper: a template page, or the part of one that did not fit
// on the sheet before.
struct ReceiptSheet
{
    QString pageName;
    QSizeF size; // mm
    QVector<ReceiptElement> elements;
};

// A receipt ready to be painted: every sheet of one copy.
struct ReceiptDocument
{
    QVector<ReceiptSheet> sheets;
};

} // namespace velora
