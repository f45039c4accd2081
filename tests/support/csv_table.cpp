#include "support/csv_table.h"

#include <QLocale>

using namespace Qt::Literals::StringLiterals;

namespace velora::test {

namespace {

// A quote character doubles and the field is wrapped in quotes, so a"b is written as "a""b"; a
// field with none of the four characters goes out as it stands.
QString quoted(const QString &field)
{
    if (!field.contains(u',') && !field.contains(u'"') && !field.contains(u'\n') &&
        !field.contains(u'\r'))
        return field;
    QString out = field;
    out.replace(u"\""_s, u"\"\""_s);
    return u'"' + out + u'"';
}

// Every row ends in a bare LF, including the last, so WriteCsv output always ends with a newline.
QString line(const QStringList &fields)
{
    QStringList out;
    for (const QString &f : fields)
        out << quoted(f);
    return out.join(u',') + u'\n';
}

} // namespace

QString CsvCellText(const QVariant &value)
{
    // Missing and SQL NULL values both give an empty cell, which ReadCsv cannot tell apart from an
    // empty string.
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // This gives the shortest text that converts back to the same double, so 0.1 becomes "0.1"
        // and 2.0 becomes "2", not a fixed number of decimals.
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    default:
        return value.toString();
    }
}

QString WriteCsv(const Table &table, const CsvCellFormatter &cellText)
{
    QString out = line(table.columnNames());
    for (int r = 0; r < table.rowCount(); ++r) {
        QStringList fields;
        for (int c = 0; c < table.columnCount(); ++c) {
            const QVariant v = table.value(r, c);
            // A formatter takes over every cell, is told the column index, and must handle nulls
            // itself; without one, CsvCellText is used.
            fields << (cellText ? cellText(c, v) : CsvCellText(v));
        }
        out += line(fields);
    }
    return out;
}

QList<QStringList> ReadCsv(const QString &text)
{
    QList<QStringList> lines;
    QStringList fields;
    QString field;
    bool inQuotes = false;
    bool lineStarted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (inQuotes) {
            if (ch == u'"') {
                // Inside quotes, a doubled quote is one literal quote, and any other quote ends
                // the quoted part. Commas, CR and LF in quotes stay in the field.
                if (i + 1 < text.size() && text.at(i + 1) == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                field += ch;
            }
            continue;
        }
        if (ch == u'"') {
            inQuotes = true;
            lineStarted = true;
        } else if (ch == u',') {
            fields << field;
            field.clear();
            lineStarted = true;
        } else if (ch == u'\r') {
            // Outside quotes a CR is dropped, so CRLF rows read the same as LF rows.
            continue;
        } else if (ch == u'\n') {
            fields << field;
            lines << fields;
            fields.clear();
            field.clear();
            lineStarted = false;
        } else {
            field += ch;
            lineStarted = true;
        }
    }
    // A last row that lacks its newline still counts, but text ending in a newline adds no empty
    // row after it. A blank line in the middle reads as one empty field.
    if (lineStarted) {
        fields << field;
        lines << fields;
    }
    return lines;
}

QString CsvDifference(const QList<QStringList> &expected, const QList<QStringList> &actual)
{
    // Column names come from the first expected row, and later rows are matched by position.
    const QStringList header = !expected.isEmpty() ? expected.first() : QStringList();
    QStringList out;
    const qsizetype rows = qMax(expected.size(), actual.size());
    for (qsizetype r = 0; r < rows; ++r) {
        const QStringList want = expected.value(r);
        const QStringList got = actual.value(r);
        // For example, row 2 (A1), or row 1 (header) for the first row; the parenthesis is left
        // out when neither side has a first field.
        const QString where =
            u"row %1"_s.arg(r + 1) +
            (want.value(0).isEmpty() && got.value(0).isEmpty()
                 ? QString()
                 : u" (%1)"_s.arg(r == 0 ? u"header"_s : want.value(0, got.value(0))));
        // Surplus or missing rows are reported whole, on one line, without comparing their cells.
        if (r >= expected.size()) {
            out << where + u": not expected, got "_s + got.join(u',');
            continue;
        }
        if (r >= actual.size()) {
            out << where + u": missing, expected "_s + want.join(u',');
            continue;
        }
        const qsizetype columns = qMax(want.size(), got.size());
        for (qsizetype c = 0; c < columns; ++c) {
            if (c < want.size() && c < got.size() && want.at(c) == got.at(c))
                continue;
            // For example, with header code,qty a mismatch reads: row 2 (A1), qty: expected "3",
            // got "4". A cell present on only one side shows as nothing, and equal tables give an
            // empty string.
            const QString name = header.value(c, u"column %1"_s.arg(c + 1));
            const auto text = [](const QStringList &fields, qsizetype c) {
                return c < fields.size() ? u'"' + fields.at(c) + u'"' : u"nothing"_s;
            };
            out << where + u", "_s + name + u": expected "_s + text(want, c) + u", got "_s +
                       text(got, c);
        }
    }
    return out.join(u'\n');
}

} // namespace velora::test
