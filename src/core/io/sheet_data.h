#pragma once

#include <QDateTime>
#include <QPair>
#include <QString>
#include <QVector>

#include <algorithm>

namespace velora {

// One cell as a spreadsheet file holds it, before any column gives it a meaning.
struct SheetCell
{
    enum class Kind { Empty, Text, Number, Boolean, DateTime };

    Kind kind = Kind::Empty;
    QString text;       // Text
    double number = 0;  // Number; Boolean as 1 or 0
    QDateTime dateTime; // DateTime (a number the file formats as a date or time)

    static SheetCell fromText(QString t)
    {
        SheetCell c;
        c.kind = Kind::Text;
        c.text = std::move(t);
        return c;
    }
    static SheetCell fromNumber(double n)
    {
        SheetCell c;
        c.kind = Kind::Number;
        c.number = n;
        return c;
    }
    static SheetCell fromBoolean(bool b)
    {
        SheetCell c;
        c.kind = Kind::Boolean;
        c.number = b ? 1 : 0;
        return c;
    }
    static SheetCell fromDateTime(QDateTime dt)
    {
        SheetCell c;
        c.kind = Kind::DateTime;
        c.dateTime = std::move(dt);
        return c;
    }

    // Nothing in it, or only blanks.
    bool isBlank() const
    {
        return kind == Kind::Empty || (kind == Kind::Text && text.trimmed().isEmpty());
    }
};

// One worksheet row: its 1-based number in the sheet and the cells that hold
// something, by zero-based column from left to right. Kept sparse: a single
// note far to the right must not cost a cell for every column before it.
struct SheetRow
{
    int number = 0;
    QVector<QPair<int, SheetCell>> cells;

    SheetCell cell(int column) const
    {
        const auto it =
            std::lower_bound(cells.cbegin(), cells.cend(), column,
                             [](const QPair<int, SheetCell> &c, int col) { return c.first < col; });
        return it != cells.cend() && it->first == column ? it->second : SheetCell();
    }

    // Sets the cell of a column; files list cells left to right, so this
    // usually appends.
    void setCell(int column, SheetCell value)
    {
        if (cells.isEmpty() || cells.constLast().first < column) {
            cells.append({column, std::move(value)});
            return;
        }
        const auto it =
            std::lower_bound(cells.begin(), cells.end(), column,
                             [](const QPair<int, SheetCell> &c, int col) { return c.first < col; });
        if (it != cells.end() && it->first == column)
            it->second = std::move(value);
        else
            cells.insert(it, {column, std::move(value)});
    }
};

// The rows of one worksheet that hold at least one cell, top to bottom.
struct SheetData
{
    QString name;
    QVector<SheetRow> rows;
};

// What a workbook may hold before it is refused: far above any real shop's
// sheet, far below what would exhaust the memory of the desk computer.
struct SheetLimits
{
    // The formats' own grid.
    static constexpr int XlsxRows = 1048576;
    static constexpr int XlsxColumns = 16384;
    static constexpr int XlsRows = 65536;
    static constexpr int XlsColumns = 256;

    qint64 maxUnpackedBytes = qint64(200) * 1024 * 1024; // all parts of an .xlsx, unpacked
    qint64 maxCells = 5000000;                           // cells holding something
};

// Why a workbook could not be read, in the words every reader uses.
namespace SheetMessages {

inline QString cannotOpen(const QString &reason)
{
    return QStringLiteral("无法打开文件：") + reason;
}
inline QString notWorkbook()
{
    return QStringLiteral("文件不是Excel工作簿（.xls或.xlsx格式）");
}
inline QString damaged(const QString &detail)
{
    return QStringLiteral("Excel文件已损坏，无法读取（%1）").arg(detail);
}
inline QString passwordProtected()
{
    return QStringLiteral("Excel文件设置了密码保护，无法读取");
}
inline QString tooLarge(const QString &limit)
{
    return QStringLiteral("Excel文件过大，无法读取（%1）").arg(limit);
}
inline QString tooManyCells(qint64 limit)
{
    return tooLarge(QStringLiteral("超过%1个单元格").arg(limit));
}
inline QString noSheet(const QString &sheetName)
{
    return QStringLiteral("文件中没有名为“%1”的工作表").arg(sheetName);
}

} // namespace SheetMessages

} // namespace velora
