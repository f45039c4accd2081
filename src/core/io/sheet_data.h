#pragma once

#include <QDateTime>
#include <QString>
#include <QVector>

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

// One worksheet row: its 1-based number in the sheet and its cells from
// column A on (missing cells at the end are left out).
struct SheetRow
{
    int number = 0;
    QVector<SheetCell> cells;

    SheetCell cell(int column) const
    {
        return column < cells.size() ? cells.at(column) : SheetCell();
    }
};

// The rows of one worksheet that hold at least one cell, top to bottom.
struct SheetData
{
    QString name;
    QVector<SheetRow> rows;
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
inline QString noSheet(const QString &sheetName)
{
    return QStringLiteral("文件中没有名为“%1”的工作表").arg(sheetName);
}

} // namespace SheetMessages

} // namespace velora
