#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

namespace velora {

// One column of a spreadsheet exchange: the sheet header, the table column
// under it and how its cells are read and written.
struct ExchangeColumn
{
    enum class Type {
        Text,     // written as text; a number typed in the sheet reads back as "1001"
        Int,      // flags and counts: written as numbers, whole numbers only on import
        Real,     // money and amounts
        DateTime, // stored "yyyy-MM-dd HH:mm:ss", written as that text
        Password, // stored as a salted hash; a plain password in the sheet is hashed on import
        // A commission method code 0 ... 3, written as its name ("固定提成");
        // read from that name, the dictionary's name ("固定") or the code.
        CommissionMethod,
    };

    QString header;
    QString column;
    Type type = Type::Text;
};

// What a table exchanges with a workbook: the sheet, the headers in their
// order, and the key by which rows already in the table are recognised.
struct ExchangeKind
{
    QString table;
    QString keyColumn;
    QString sheet = QStringLiteral("sheet2");
    QVector<ExchangeColumn> columns;
    // Further columns the table keeps unique: a row repeating one of their
    // values is skipped as a repeated key is (empty values repeat nothing).
    QStringList uniqueColumns;
    // The commission amount whose method is the kind's CommissionMethod
    // column, or empty. A row that gives an amount but no method is imported
    // with a fixed commission: sheets from before the method was exchanged
    // carry the amount alone, and a fixed amount is what such a number means.
    QString commissionAmountColumn;
    // A column the import fills with the pinyin initials (MemberPinyin) of
    // the imported value of another one: the member's PY of NAME. The sheet
    // never carries it. Both empty for none.
    QString initialsColumn;
    QString initialsOf;

    // The key's column entry; the kinds below always have one.
    const ExchangeColumn &key() const;
    // The entry for a table column, or nullptr.
    const ExchangeColumn *find(const QString &column) const;
};

// Service items (BASE_FW), products (BASE_CP) and members (BASE_KH).
const ExchangeKind &ServiceItemExchange();
const ExchangeKind &ProductExchange();
const ExchangeKind &MemberExchange();

// The proposed file name of an export: baseName + year_month_day_ + hour
// minute second, every part a plain number, + ".xlsx"
// ("服务资料" at 2026-12-11 09:30:05 gives "服务资料2026_12_11_9305.xlsx").
QString ExchangeFileName(const QString &baseName, const QDateTime &now);

} // namespace velora
