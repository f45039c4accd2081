#pragma once

#include "core/base/result.h"

#include <QByteArray>
#include <QString>
#include <QVector>

namespace velora {

// A receipt template as kept in Report/ of the shop folder (docs/receipt-templates.md).
// All lengths are millimetres; font sizes are points.

// One thing printed on a band: a text (with ${...} fields) or a line.
struct ReceiptItem
{
    enum class Kind { Text, Line };
    enum class Align { Left, Center, Right };

    Kind kind = Kind::Text;
    // Position relative to the band's top-left corner of the printable area.
    double x = 0;
    double y = 0;
    // Text: the box the text is wrapped in; 0 width runs to the right margin,
    // 0 height is one line of the font. Line: from (x, y) to (x + w, y + h).
    double w = 0;
    double h = 0;
    QString text;
    double fontSize = 9;
    bool bold = false;
    Align align = Align::Left;
    double thickness = 0.2; // lines only

    bool operator==(const ReceiptItem &) const = default;
};

// A horizontal strip of the page. A band with a dataset is printed once per
// row of that dataset (none when it has no rows); the others once.
struct ReceiptBand
{
    enum class Kind { Header, Data, Footer };

    Kind kind = Kind::Header;
    QString dataset; // Data bands only, e.g. "frxdbdtstXS_CPS"
    double height = 5;
    QVector<ReceiptItem> items;

    bool operator==(const ReceiptBand &) const = default;
};

// One page of the template. The shop's page settings override the size and
// margins kept here; these apply when the shop never set them.
struct ReceiptPage
{
    // Customer pages print when the customer receipt is asked for, stub pages
    // when the serving staff's copy is.
    enum class Role { Customer, Stub };

    QString name;
    Role role = Role::Customer;
    double width = 58;
    double height = 140;
    double leftMargin = 2;
    double topMargin = 2;
    double rightMargin = 2;
    double bottomMargin = 2;
    QVector<ReceiptBand> bands;

    bool operator==(const ReceiptPage &) const = default;
};

class ReceiptTemplate
{
public:
    static constexpr int kVersion = 1;

    QVector<ReceiptPage> pages;

    // The template from its file text; refused with the reason (in the
    // user's words) when it is not one.
    static Result<ReceiptTemplate> parse(const QByteArray &json);
    // File text that parse() reads back to an equal template.
    QByteArray toJson() const;

    // The page of that name, or nullptr.
    const ReceiptPage *page(const QString &name) const;

    bool operator==(const ReceiptTemplate &) const = default;
};

} // namespace velora
