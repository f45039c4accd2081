/*
 * Turns the shop's saved paper size and margins into optional overrides and lays them over a
 * template page. fromSettings reads each of the six values once through setting(), and applyTo
 * replaces only the page fields whose override is present, so a value the shop never saved keeps
 * the template's own.
 */
#include "core/receipts/receipt_page_setup.h"

#include "core/db/database.h"

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

constexpr double kEmptySetting = 5;
// Millimetres; the templates refuse lengths beyond the same figure.
constexpr double kMaxLength = 1000;

std::optional<double> setting(Database &db, const QString &item, bool positive)
{
    // Whether the row exists matters: a shop that never saved its paper
    // settings prints on the template's own paper.
    const Record row = db.row(u"SELECT SVAL FROM BASE_SET WHERE ITEMS = ?"_s, {item});
    if (row.isEmpty())
        return std::nullopt;
    const QString text = row.value(u"SVAL"_s).toString().trimmed();
    if (text.isEmpty())
        return kEmptySetting;
    bool ok = false;
    const double value = text.toDouble(&ok);
    // The negated comparison also fails for a value that compares false with everything. A width
    // or height of 0, a negative margin and anything above 1000 all fall back to 5, e.g.
    // PaperWidth "0" gives 5.
    if (!ok || !(value >= 0) || (positive && value <= 0) || value > kMaxLength) {
        qWarning("settings: %s=%s 不在 0–%g 毫米之内，改用 %g", qUtf8Printable(item),
                 qUtf8Printable(text.left(40)), kMaxLength, kEmptySetting);
        return kEmptySetting;
    }
    return value;
}

} // namespace

ReceiptPageSetup ReceiptPageSetup::fromSettings(Database &db)
{
    ReceiptPageSetup s;
    s.width = setting(db, u"PaperWidth"_s, true);
    s.height = setting(db, u"PaperHeight"_s, true);
    s.leftMargin = setting(db, u"LeftMargin"_s, false);
    s.topMargin = setting(db, u"TopMargin"_s, false);
    s.rightMargin = setting(db, u"RightMargin"_s, false);
    s.bottomMargin = setting(db, u"BottomMargin"_s, false);
    return s;
}

ReceiptPage ReceiptPageSetup::applyTo(ReceiptPage page) const
{
    // value_or keeps the template's field when the shop has no row for it, e.g. no PaperHeight row
    // leaves the page's own height (140 unless the template says otherwise).
    page.width = width.value_or(page.width);
    page.height = height.value_or(page.height);
    page.leftMargin = leftMargin.value_or(page.leftMargin);
    page.topMargin = topMargin.value_or(page.topMargin);
    page.rightMargin = rightMargin.value_or(page.rightMargin);
    page.bottomMargin = bottomMargin.value_or(page.bottomMargin);
    return page;
}

} // namespace velora
