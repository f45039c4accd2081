#pragma once

#include "core/base/result.h"
#include "ui/widgets/print_context.h"

#include <QList>
#include <QString>
#include <QStringList>

QT_BEGIN_NAMESPACE
class QAbstractItemModel;
class QPrinter;
class QTableView;
class QWidget;
QT_END_NAMESPACE

namespace velora {

// The one page layout of every printed list:
//   header, centred:  the caption, then an empty line
//   header, left:     "单位：" + shop name, then any extra lines
//   the table:        titles of the chosen columns, then the rows; the header
//                     and the column titles repeat on every page
//   footer, centred:  "制表人：" + user + "  制表日期：" + now + "    第N页"
class ListPrinter
{
public:
    // `columns`: the model's column numbers in the order they are printed.
    ListPrinter(QAbstractItemModel &model, QList<int> columns, QString caption, PrintContext ctx);

    // Lays out and paints every page on `printer`; returns the number of pages
    // (0 when the printer could not be opened).
    int print(QPrinter *printer);
    // Prints straight to a PDF file (A4).
    Result<void> printToPdf(const QString &path);

    QStringList headerLines() const;
    QString footerText(int page) const; // pages count from 1
    int pageCount() const { return m_pageCount; }
    int rowsPerPage() const { return m_rowsPerPage; }

private:
    QAbstractItemModel &m_model;
    QList<int> m_columns;
    QString m_caption;
    PrintContext m_ctx;
    int m_pageCount = 0;
    int m_rowsPerPage = 0;
};

// Prints a grid's rows and visible columns with the list layout through the
// print preview (from which the user prints). Does nothing and returns false
// when the grid has no rows.
bool PrintList(QTableView *grid, const QString &caption, const PrintContext &ctx,
               QWidget *parent = nullptr);
// The same straight into a PDF file. False (with *error) when nothing was written.
bool PrintListToPdf(QTableView *grid, const QString &caption, const PrintContext &ctx,
                    const QString &pdfPath, QString *error = nullptr);

// Test hook: while set, PrintList writes this PDF file instead of opening the
// preview. An empty path restores the preview.
void SetPrintListPdfRedirect(const QString &pdfPath);

} // namespace velora
