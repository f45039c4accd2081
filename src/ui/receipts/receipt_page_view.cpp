/*
 * Draws each sheet of a receipt document into an image at a fixed scale and stacks the images top
 * to bottom with a gap around each, so the designer sees the page to scale. setDocument and
 * setHighlight both redraw every image, and that redraw also resets the widget's minimum size.
 * sheetOrigin is the one place that turns a sheet index into widget coordinates, and toView,
 * itemAt and paintEvent all go through it. A mouse press is mapped back to millimetres and reports
 * the topmost element under it as a band and item.
 */
#include "ui/receipts/receipt_page_view.h"

#include <QMouseEvent>
#include <QPainter>

namespace velora {

namespace {
// 6 dots per mm: a 58 mm receipt is about as wide on screen as on paper.
constexpr double kDotsPerMm = 6;
// Pixels of grey kept above, below and between sheets and at the sides. sizeHint and sheetOrigin
// must use the same value, or clicks land away from the items drawn.
constexpr int kGap = 12;
} // namespace

ReceiptPageView::ReceiptPageView(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0x9A, 0xA3, 0xAD));
    setPalette(p);
}

void ReceiptPageView::setDocument(const ReceiptDocument &doc, ReceiptHighlight highlight)
{
    m_doc = doc;
    m_highlight = highlight;
    render();
}

void ReceiptPageView::setHighlight(ReceiptHighlight highlight)
{
    m_highlight = highlight;
    render();
}

// Rebuilds every image from scratch. The minimum size is raised to the hint so the layout cannot
// shrink the view below the stacked sheets.
void ReceiptPageView::render()
{
    m_images.clear();
    for (const ReceiptSheet &sheet : m_doc.sheets)
        m_images.append(ReceiptRenderer::sheetImage(sheet, kDotsPerMm, m_highlight));
    updateGeometry();
    setMinimumSize(sizeHint());
    update();
}

// Width is the widest sheet plus a gap on each side; height is one gap on top plus each sheet's
// height and the gap after it. For example, sheets of 348x600 and 348x300 give 372 by 12+612+312 =
// 936.
QSize ReceiptPageView::sizeHint() const
{
    int width = 0;
    int height = kGap;
    for (const QImage &image : m_images) {
        width = std::max(width, image.width());
        height += image.height() + kGap;
    }
    return {width + 2 * kGap, height};
}

// The top is the first gap plus every earlier sheet's height and gap. The left edge centres the
// sheet in the current width but never comes closer to the border than kGap. An index past the
// images gives the y below the last sheet and a width of zero.
QPoint ReceiptPageView::sheetOrigin(int sheet) const
{
    int y = kGap;
    for (int i = 0; i < sheet && i < m_images.size(); ++i)
        y += m_images.at(i).height() + kGap;
    const int width = sheet < m_images.size() ? m_images.at(sheet).width() : 0;
    return {std::max(kGap, (this->width() - width) / 2), y};
}

QPoint ReceiptPageView::toView(int sheet, const QPointF &mm) const
{
    return sheetOrigin(sheet) + (mm * kDotsPerMm).toPoint();
}

// Sheets are tried in order. The pixel offset from each sheet's origin is divided by kDotsPerMm,
// so a point 60 px right of the origin is at 10 mm.
ReceiptHighlight ReceiptPageView::itemAt(const QPoint &pos) const
{
    for (int s = 0; s < m_doc.sheets.size(); ++s) {
        const QPointF mm = QPointF(pos - sheetOrigin(s)) / kDotsPerMm;
        // The last item drawn is the one on top.
        const QVector<ReceiptElement> &elements = m_doc.sheets.at(s).elements;
        for (qsizetype i = elements.size() - 1; i >= 0; --i) {
            const ReceiptElement &e = elements.at(i);
            // Lines are thin: give them a millimetre either side.
            const QRectF area = e.rect.normalized().adjusted(-1, -1, 1, 1);
            if (area.contains(mm))
                return {e.band, e.item};
        }
    }
    return {};
}

// Each sheet first gets a translucent black rectangle offset 3 px down and right, then its image
// on top, so the rectangle shows as a shadow.
void ReceiptPageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    for (int s = 0; s < m_images.size(); ++s) {
        const QPoint origin = sheetOrigin(s);
        painter.fillRect(QRect(origin + QPoint(3, 3), m_images.at(s).size()), QColor(0, 0, 0, 60));
        painter.drawImage(origin, m_images.at(s));
    }
}

// A click outside every item emits nothing, so the current selection stays.
void ReceiptPageView::mousePressEvent(QMouseEvent *event)
{
    const ReceiptHighlight hit = itemAt(event->position().toPoint());
    if (hit.band >= 0)
        emit itemClicked(hit.band, hit.item);
}

} // namespace velora
