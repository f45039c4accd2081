/*
 * Turns laid-out receipt sheets, whose elements are placed in millimetres, into painted output.
 * paintSheet scales every element by a dots-per-millimetre factor and draws lines, text and an
 * optional highlight outline. print takes that factor from the printer's resolution and paints
 * every sheet of every copy as one job, changing the page layout when a sheet's paper size
 * differs. sheetImage takes the factor from the caller and paints onto a white image whose
 * resolution matches it, so fonts sized in points keep their proportion. Both paths go through
 * paintSheet, so the designer's preview and the paper show the same layout.
 */
#include "ui/receipts/receipt_renderer.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

// Starts from the application font. If the CJK family is installed, it is added as a fallback
// after the resolved primary family, or used alone when it already is the primary.
QFont receiptFont(double pointSize, bool bold)
{
    QFont f = QApplication::font();
    // Chinese comes from the CJK face; it stays second so that digits and
    // Latin letters keep real glyphs a PDF maps back to text.
    const QString cjk = u"Noto Sans CJK SC"_s;
    if (QFontDatabase::families().contains(cjk)) {
        const QString primary = QFontInfo(f).family();
        f.setFamilies(primary == cjk ? QStringList{cjk} : QStringList{primary, cjk});
    }
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    return f;
}

// Only horizontal alignment is mapped here; the caller adds top alignment. Left falls through to
// AlignLeft.
Qt::Alignment alignment(ReceiptItem::Align align)
{
    switch (align) {
    case ReceiptItem::Align::Center:
        return Qt::AlignHCenter;
    case ReceiptItem::Align::Right:
        return Qt::AlignRight;
    case ReceiptItem::Align::Left:
        break;
    }
    return Qt::AlignLeft;
}

// Scales position and size alike: a 10x5 mm rect at 6 dots per mm becomes 60x30.
QRectF scaled(const QRectF &mm, double dotsPerMm)
{
    return {mm.x() * dotsPerMm, mm.y() * dotsPerMm, mm.width() * dotsPerMm,
            mm.height() * dotsPerMm};
}

// Exact millimetre size with no margins, so sheet coordinates start at the corner of the paper.
// ExactMatch keeps Qt from snapping to a nearby standard size.
QPageLayout sheetLayout(const ReceiptSheet &sheet)
{
    const QPageSize size(sheet.size, QPageSize::Millimeter, u"Receipt"_s, QPageSize::ExactMatch);
    return QPageLayout(size, QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter);
}

} // namespace

void ReceiptRenderer::paintSheet(QPainter &painter, const ReceiptSheet &sheet, double dotsPerMm,
                                 ReceiptHighlight highlight)
{
    // The whole sheet is wrapped in save and restore so the pens and fonts set here do not carry
    // over to the caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const ReceiptElement &e : sheet.elements) {
        const QRectF r = scaled(e.rect, dotsPerMm);
        // The outline is drawn before the element so text and lines stay on top of it. It reaches
        // half a millimetre past the rect, with a pen of at least 1 px or 0.3 mm.
        if (e.band == highlight.band && e.item == highlight.item) {
            painter.save();
            painter.setPen(QPen(QColor(0x1E, 0x6F, 0xD9), std::max(1.0, 0.3 * dotsPerMm)));
            painter.setBrush(QColor(0x1E, 0x6F, 0xD9, 40));
            painter.drawRect(r.normalized().adjusted(-0.5 * dotsPerMm, -0.5 * dotsPerMm,
                                                     0.5 * dotsPerMm, 0.5 * dotsPerMm));
            painter.restore();
        }
        if (e.kind == ReceiptItem::Kind::Line) {
            // Thickness in millimetres is scaled but kept at one device pixel or more. The line
            // runs from the rect's top-left to its bottom-right corner, so a rect of zero height
            // gives a horizontal rule.
            painter.setPen(QPen(Qt::black, std::max(1.0, e.thickness * dotsPerMm)));
            painter.drawLine(r.topLeft(), r.bottomRight());
            continue;
        }
        // An empty text item draws nothing but its highlight.
        if (e.text.isEmpty())
            continue;
        painter.setPen(Qt::black);
        painter.setFont(receiptFont(e.fontSize, e.bold));
        // Text that outgrows its box still prints: better a crowded receipt
        // than a lost amount.
        painter.drawText(
            r, int(alignment(e.align) | Qt::AlignTop) | Qt::TextWordWrap | Qt::TextDontClip,
            e.text);
    }
    painter.restore();
}

bool ReceiptRenderer::print(QPrinter &printer, const ReceiptDocument &doc, int copies,
                            QString *error)
{
    if (doc.sheets.isEmpty() || copies < 1) {
        if (error)
            *error = u"没有可打印的内容"_s;
        return false;
    }
    // Full-page mode with a margin-free layout puts the painter's origin at the corner of the
    // paper, where sheet coordinates start.
    printer.setFullPage(true);
    printer.setPageLayout(sheetLayout(doc.sheets.first()));
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error)
            *error = u"打印机无法打开"_s;
        return false;
    }
    // Printer dots per inch divided by 25.4 mm per inch: 1200 dpi gives about 47.2 dots per mm.
    const double dotsPerMm = printer.resolution() / 25.4;
    bool first = true;
    QSizeF paper = doc.sheets.first().size;
    // Copies repeat the whole sheet sequence, so two copies of a two-sheet receipt come out A, B,
    // A, B. newPage is skipped only before the very first page. paper tracks the current layout so
    // the layout is set again only when the size changes.
    for (int copy = 0; copy < copies; ++copy) {
        for (const ReceiptSheet &sheet : doc.sheets) {
            if (!first) {
                // Only a PDF-based engine changes paper within a job; pages
                // of one receipt normally share it anyway.
                if (sheet.size != paper) {
                    printer.setPageLayout(sheetLayout(sheet));
                    paper = sheet.size;
                }
                printer.newPage();
            }
            first = false;
            paintSheet(painter, sheet, dotsPerMm);
        }
    }
    painter.end();
    return true;
}

QImage ReceiptRenderer::sheetImage(const ReceiptSheet &sheet, double dotsPerMm,
                                   ReceiptHighlight highlight)
{
    // Sizes round up so a fractional pixel is not cut off: 57.5 mm at 6 dots per mm gives 345
    // pixels.
    QImage image(int(std::ceil(sheet.size.width() * dotsPerMm)),
                 int(std::ceil(sheet.size.height() * dotsPerMm)), QImage::Format_RGB32);
    // Fonts are sized in points: the image's resolution makes them match the mm scale.
    const int dotsPerMeter = int(std::lround(dotsPerMm * 1000));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintSheet(painter, sheet, dotsPerMm, highlight);
    return image;
}

} // namespace velora
