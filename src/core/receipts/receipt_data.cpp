/*
 * Holds what a receipt prints and expands the ${...} fields of template text. Variables and line
 * datasets are stored under trimmed, lower-cased keys; each variable's name is also kept as it was
 * set, for listing. fill scans the text for each ${ … } pair and hands what lies inside to field.
 * field splits off an optional ":format", looks up a variable or a DATASET.COLUMN value, turns a
 * column value into text through textOf, and rounds it through formatted when a format is given.
 */
#include "core/receipts/receipt_data.h"

#include "core/money/rate.h"
#include "core/money/scaled_decimal.h"

#include <QDateTime>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

QString key(const QString &name)
{
    // " D_Name" and "d_name" give the same key, so they are one entry.
    return name.trimmed().toLower();
}

// "0.00" → 2 decimals, "0" → 0; anything else is not a number format.
int decimalsOf(const QString &format)
{
    // Only '0' and '#' may appear on either side of the point: "#0.000" gives 3, while ".00", "0."
    // and "0.0a" give -1, and a -1 leaves the text unformatted.
    const qsizetype point = format.indexOf(u'.');
    const QString whole = point < 0 ? format : format.left(point);
    const QString fraction = point < 0 ? QString() : format.mid(point + 1);
    auto zeros = [](const QString &s) {
        for (QChar c : s) {
            if (c != u'0' && c != u'#')
                return false;
        }
        return true;
    };
    if (whole.isEmpty() || !zeros(whole) || !zeros(fraction) || (point >= 0 && fraction.isEmpty()))
        return -1;
    return int(fraction.size());
}

// The decimal the text holds, rounded once (half away from zero) at the
// places the format asks for: "1.049" with "0.0" is 1.0, not 1.05 then 1.1.
// Past a Rate's six places there is nothing left to round and zeros follow.
QString formatted(const QString &text, const QString &format)
{
    const int decimals = decimalsOf(format);
    if (decimals < 0)
        return text;
    // Rounding happens at no more than six places; a format with 8 decimals rounds at 6 and then
    // appends two zeros.
    const int places = std::min(decimals, 6);
    const std::optional<qint64> units =
        ParseScaledDecimal(text.trimmed(), places, DecimalSyntax::Stored);
    // Text that is not a stored decimal, such as a name or an empty value, is printed unchanged
    // rather than blanked.
    if (!units)
        return text;
    return FormatScaled(*units, places, false) + QString(decimals - places, u'0');
}

} // namespace

void ReceiptData::set(const QString &name, const QString &value)
{
    // Setting a name again, in any case, replaces both the value and the listed spelling with the
    // latest.
    m_variables.insert(key(name), value);
    m_variableNames.insert(key(name), name.trimmed());
}

QString ReceiptData::value(const QString &name) const
{
    return m_variables.value(key(name));
}

bool ReceiptData::contains(const QString &name) const
{
    return m_variables.contains(key(name));
}

QStringList ReceiptData::variableNames() const
{
    QStringList names = m_variableNames.values();
    // QHash order is arbitrary, so the names are sorted to give the designer a stable list.
    names.sort();
    return names;
}

void ReceiptData::setDataset(const QString &name, Table rows)
{
    m_datasets.insert(key(name), std::move(rows));
}

Table ReceiptData::dataset(const QString &name) const
{
    return m_datasets.value(key(name));
}

QString ReceiptData::textOf(const QVariant &value)
{
    // Missing and null column values print as empty text.
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Amounts, factors and rates alike: read as the decimal that was
        // stored, at a Rate's six places, and printed as short as it is
        // exact (38, 12.5, 0.85; 0.1 + 0.2 prints 0.3).
        return Rate::fromDb(value).toString();
    case QMetaType::QDateTime:
        return value.toDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
    case QMetaType::QDate:
        return value.toDate().toString(u"yyyy-MM-dd"_s);
    default:
        return value.toString();
    }
}

QString ReceiptData::field(const QString &expression, const QString &dataset, int row) const
{
    QString name = expression;
    QString format;
    // Everything before the first ':' is the name and everything after it is the format, both
    // trimmed.
    const qsizetype colon = expression.indexOf(u':');
    if (colon >= 0) {
        name = expression.left(colon);
        format = expression.mid(colon + 1).trimmed();
    }
    name = name.trimmed();

    QString text;
    // Only the first '.' separates the dataset from the column; a name without a dot is a
    // variable.
    const qsizetype dot = name.indexOf(u'.');
    if (dot < 0) {
        text = value(name);
    } else {
        const QString set = name.left(dot).trimmed();
        const QString columnName = name.mid(dot + 1).trimmed();
        const auto rows = m_datasets.constFind(key(set));
        // An unknown dataset or one with no rows gives empty text.
        if (rows != m_datasets.constEnd() && !rows->isEmpty()) {
            // The given row is used only inside a band repeated over this same dataset and only
            // while it is in range; anywhere else the first row is used, so a header band printing
            // ${frxdbdtstXS_CPS.CP_NAME} shows the first line.
            const bool inBand = key(set) == key(dataset) && row >= 0 && row < rows->rowCount();
            text = textOf(rows->value(inBand ? row : 0, columnName));
        }
    }
    return format.isEmpty() ? text : formatted(text, format);
}

QString ReceiptData::fill(const QString &text, const QString &dataset, int row) const
{
    QString out;
    out.reserve(text.size());
    qsizetype at = 0;
    // Text before each field is copied unchanged, and the scan resumes after the field's '}'; a
    // field therefore ends at the first '}' after its "${".
    while (at < text.size()) {
        const qsizetype open = text.indexOf(u"${"_s, at);
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(u'}', open + 2);
        if (close < 0)
            break;
        out += QStringView(text).mid(at, open - at);
        out += field(text.mid(open + 2, close - open - 2), dataset, row);
        at = close + 1;
    }
    // The rest after the last field is copied as written, including an unclosed "${" and
    // everything that follows it.
    out += QStringView(text).mid(at);
    return out;
}

} // namespace velora
