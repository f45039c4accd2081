/*
 * Lays a receipt template out on sheets of paper. For each chosen page, layOutPage applies the
 * page setup and walks the bands in order, placing a Data band once per row of its dataset and
 * every other band once. PageBuilder keeps a running y position and starts a new sheet of the same
 * page whenever the next band would cross the bottom margin. Every element is placed in
 * millimetres and carries its page, band, item and row indexes, so it can be traced back to the
 * template.
 */
#include "core/receipts/receipt_layout.h"

#include "core/receipts/receipt_data.h"

namespace velora {

namespace {

// A point is 1/72 inch and an inch is 25.4 mm, so 9 pt is 3.175 mm.
constexpr double kMmPerPoint = 25.4 / 72.0;

class PageBuilder
{
public:
    PageBuilder(const ReceiptPage &page, int pageIndex, ReceiptDocument &doc)
        : m_page(page), m_pageIndex(pageIndex), m_doc(doc)
    {
        // The page's first sheet is started here, so sheets.last() in place always exists.
        newSheet();
    }

    void place(const ReceiptBand &band, int bandIndex, const ReceiptData &data, int row)
    {
        const double bottom = m_page.height - m_page.bottomMargin;
        // A band taller than the sheet stays where it is rather than looping.
        if (m_y + band.height > bottom + 1e-9 && m_y > m_page.topMargin + 1e-9)
            newSheet();
        const double contentWidth = m_page.width - m_page.leftMargin - m_page.rightMargin;
        for (int i = 0; i < band.items.size(); ++i) {
            const ReceiptItem &item = band.items.at(i);
            ReceiptElement e;
            e.kind = item.kind;
            e.fontSize = item.fontSize;
            e.bold = item.bold;
            e.align = item.align;
            e.thickness = item.thickness;
            e.page = m_pageIndex;
            e.band = bandIndex;
            e.item = i;
            e.row = row;
            double w = item.w;
            double h = item.h;
            if (item.kind == ReceiptItem::Kind::Text) {
                // A text item with no width runs from its x to the right margin, and never below
                // 0; one with no height gets one line at its font size.
                if (w <= 0)
                    w = qMax(0.0, contentWidth - item.x);
                if (h <= 0)
                    h = ReceiptLayout::lineHeight(item.fontSize);
                // Only text items are filled; other kinds keep the template's w and h, which may
                // be negative for a line.
                e.text = data.fill(item.text, band.dataset, row);
            }
            e.rect = QRectF(m_page.leftMargin + item.x, m_y + item.y, w, h);
            m_doc.sheets.last().elements.append(e);
        }
        // y advances by the band's height, whatever its items' extents.
        m_y += band.height;
    }

private:
    void newSheet()
    {
        m_doc.sheets.append({m_page.name, QSizeF(m_page.width, m_page.height), {}});
        m_y = m_page.topMargin;
    }

    // A reference to the local page in layOutPage, which outlives the builder.
    const ReceiptPage &m_page;
    int m_pageIndex;
    ReceiptDocument &m_doc;
    double m_y = 0;
};

void layOutPage(const ReceiptTemplate &tmpl, int pageIndex, const ReceiptData &data,
                const ReceiptPageSetup &setup, ReceiptDocument &doc)
{
    // applyTo gives a copy with the shop's page settings applied, leaving the template unchanged.
    const ReceiptPage page = setup.applyTo(tmpl.pages.at(pageIndex));
    PageBuilder builder(page, pageIndex, doc);
    for (int b = 0; b < page.bands.size(); ++b) {
        const ReceiptBand &band = page.bands.at(b);
        if (band.kind != ReceiptBand::Kind::Data) {
            builder.place(band, b, data, -1);
            continue;
        }
        // A Data band over an unset or empty dataset is not placed at all.
        const qsizetype rows = data.dataset(band.dataset).rowCount();
        for (int r = 0; r < rows; ++r)
            builder.place(band, b, data, r);
    }
}

} // namespace

ReceiptDocument ReceiptLayout::build(const ReceiptTemplate &tmpl, const ReceiptData &data,
                                     const ReceiptPageSetup &setup, const ReceiptPageChoice &choice)
{
    ReceiptDocument doc;
    for (int p = 0; p < tmpl.pages.size(); ++p) {
        // Any page whose role is not Customer counts as a stub page.
        const bool wanted =
            tmpl.pages.at(p).role == ReceiptPage::Role::Customer ? choice.customer : choice.stub;
        if (wanted)
            layOutPage(tmpl, p, data, setup, doc);
    }
    return doc;
}

ReceiptDocument ReceiptLayout::buildPage(const ReceiptTemplate &tmpl, int pageIndex,
                                         const ReceiptData &data, const ReceiptPageSetup &setup)
{
    ReceiptDocument doc;
    // An index out of range gives a document with no sheets.
    if (pageIndex >= 0 && pageIndex < tmpl.pages.size())
        layOutPage(tmpl, pageIndex, data, setup, doc);
    return doc;
}

double ReceiptLayout::lineHeight(double fontSize)
{
    // One line is 1.25 times the font size: 9 pt gives about 3.97 mm.
    return fontSize * kMmPerPoint * 1.25;
}

} // namespace velora
