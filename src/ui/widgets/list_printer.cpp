/*
 * Lays out a model's chosen columns as an A4 table spread over pages. ListPrinter::print reads all
 * rows and measures column widths from the titles and up to kMeasuredRows rows, then scales them
 * to the page width. It works out rows per page from the space left by the header block, the title
 * row and the footer. Each page gets the caption, the header lines, a shaded title row, its data
 * rows and a footer with the page number. PrintList shows this in a print preview, or writes a PDF
 * when a redirect path is set; PrintListToPdf writes the PDF directly.
 */
#include "ui/widgets/list_printer.h"

#include "core/io/xlsx_model_export.h"
#include "ui/widgets/grid_export.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrintPreviewDialog>
#include <QTableView>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

QString &pdfRedirect()
{
    // Empty until SetPrintListPdfRedirect sets it; while empty, PrintList shows the preview.
    static QString path;
    return path;
}

// Rows whose widths decide the column widths; enough to be representative
// without measuring a list of a million rows.
constexpr int kMeasuredRows = 2000;

QFont printFont(qreal pointSize, bool bold = false)
{
    QFont f = QApplication::font();
    // Chinese glyphs come from the CJK face when the application font lacks
    // them. It stays second: its Latin digits are substituted glyphs that a
    // PDF cannot map back to text, so searching or copying would lose them.
    const QString cjk = u"Noto Sans CJK SC"_s;
    if (QFontDatabase::families().contains(cjk)) {
        // The resolved face, not an alias such as "Sans Serif", which a
        // list of families would skip.
        const QString primary = QFontInfo(f).family();
        // For example, an application font resolving to face X yields {X, Noto Sans CJK SC}; a
        // font that already resolves to the CJK face keeps it alone.
        f.setFamilies(primary == cjk ? QStringList{cjk} : QStringList{primary, cjk});
    }
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    return f;
}

Qt::Alignment cellAlignment(const QAbstractItemModel &model, const QModelIndex &index,
                            const QVariant &value)
{
    const QVariant a = model.data(index, Qt::TextAlignmentRole);
    if (a.isValid())
        return Qt::Alignment(a.toInt()) & Qt::AlignHorizontal_Mask;
    // Without one, numbers align right and everything else aligns left.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return Qt::AlignRight;
    default:
        return Qt::AlignLeft;
    }
}

void configure(QPrinter &printer, const QString &caption)
{
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
    printer.setDocName(caption);
}

} // namespace

ListPrinter::ListPrinter(QAbstractItemModel &model, QList<int> columns, QString caption,
                         PrintContext ctx)
    : m_model(model), m_columns(std::move(columns)), m_caption(std::move(caption)),
      m_ctx(std::move(ctx))
{
}

QStringList ListPrinter::headerLines() const
{
    return QStringList{m_caption, QString(), u"单位："_s + m_ctx.shopName} + m_ctx.extraHeaderLines;
}

QString ListPrinter::footerText(int page) const
{
    return u"制表人："_s + m_ctx.userName + u"  制表日期："_s +
           m_ctx.now.toString(u"yyyy-MM-dd HH:mm:ss"_s) + u"    第%1页"_s.arg(page);
}

int ListPrinter::print(QPrinter *printer)
{
    // The counters are reset first, so a painter that fails to begin reports 0 pages.
    m_pageCount = 0;
    m_rowsPerPage = 0;
    const int rows = FetchAllRows(m_model);

    QPainter p;
    if (!printer || !p.begin(printer))
        return 0;

    // Page coordinates start at the top-left of the printable area.
    const QRectF page(QPointF(0, 0),
                      printer->pageLayout().paintRectPixels(printer->resolution()).size());
    const QFont titleFont = printFont(16, true);
    const QFont bodyFont = printFont(10);
    const QFont boldFont = printFont(10, true);
    const QFont footFont = printFont(9);
    const QFontMetricsF titleFm(titleFont, printer);
    const QFontMetricsF bodyFm(bodyFont, printer);
    const QFontMetricsF boldFm(boldFont, printer);
    const QFontMetricsF footFm(footFont, printer);

    const qreal lineH = bodyFm.height() * 1.2;
    const qreal rowH = bodyFm.height() * 1.6;
    const qreal pad = bodyFm.averageCharWidth() * 0.8;
    const QStringList header = headerLines();
    // The caption takes 1.3 title heights, each further header line one lineH, plus a 0.3 lineH
    // gap before the table.
    const qreal headerH = titleFm.height() * 1.3 + lineH * (header.size() - 1) + lineH * 0.3;
    const qreal footerH = footFm.height() * 2;

    // Column widths follow their content, then stretch or shrink to the page width.
    QList<qreal> widths;
    qreal natural = 0;
    for (int column : m_columns) {
        qreal w = boldFm.horizontalAdvance(m_model.headerData(column, Qt::Horizontal).toString());
        for (int r = 0; r < qMin(rows, kMeasuredRows); ++r) {
            const QString text = ExportCellText(m_model.data(m_model.index(r, column)));
            w = qMax(w, bodyFm.horizontalAdvance(text));
        }
        // Each width includes the padding on both sides.
        widths << w + 2 * pad;
        natural += w + 2 * pad;
    }
    // Scales every column by page.width() / natural: a natural 1000 on a 2000-wide page doubles
    // them, a natural 3000 shrinks them to two thirds. natural is 0 only with no columns.
    if (natural > 0) {
        for (qreal &w : widths)
            w *= page.width() / natural;
    }

    // The extra rowH reserves the title row. For example, page height 3000, headerH 300, footerH
    // 100 and rowH 50 give floor(2550 / 50) = 51 rows; a page too small for one row still takes 1.
    m_rowsPerPage =
        qMax(1, static_cast<int>(std::floor((page.height() - headerH - footerH - rowH) / rowH)));
    // Ceiling division with at least one page: 120 rows at 51 per page give 3 pages, and 0 rows
    // give 1.
    m_pageCount = qMax(1, (rows + m_rowsPerPage - 1) / m_rowsPerPage);

    QPen gridPen(Qt::black);
    // The line width scales with resolution, so the grid lines look the same at any printer
    // resolution.
    gridPen.setWidthF(printer->resolution() / 150.0);

    const auto drawRow = [&](qreal y, const QStringList &texts, const QList<Qt::Alignment> &aligns,
                             const QFont &font, const QFontMetricsF &fm, bool shaded) {
        qreal x = 0;
        p.setFont(font);
        for (int c = 0; c < texts.size(); ++c) {
            const QRectF cell(x, y, widths.at(c), rowH);
            if (shaded)
                p.fillRect(cell, QColor(0xe8, 0xe8, 0xe8));
            p.setPen(gridPen);
            p.drawRect(cell);
            p.setPen(Qt::black);
            const QRectF inner = cell.adjusted(pad, 0, -pad, 0);
            // Text wider than its cell ends in an ellipsis instead of spilling into the next cell.
            p.drawText(inner, aligns.at(c) | Qt::AlignVCenter,
                       fm.elidedText(texts.at(c), Qt::ElideRight, inner.width()));
            x += widths.at(c);
        }
    };

    QStringList titles;
    QList<Qt::Alignment> titleAligns;
    for (int column : m_columns) {
        titles << m_model.headerData(column, Qt::Horizontal).toString();
        titleAligns << Qt::AlignHCenter;
    }

    for (int pageNo = 1; pageNo <= m_pageCount; ++pageNo) {
        // A new page only between pages avoids a blank first page.
        if (pageNo > 1)
            printer->newPage();

        qreal y = 0;
        p.setFont(titleFont);
        p.drawText(QRectF(0, y, page.width(), titleFm.height() * 1.3), Qt::AlignCenter,
                   header.at(0));
        y += titleFm.height() * 1.3;
        p.setFont(bodyFont);
        for (qsizetype i = 1; i < header.size(); ++i) {
            p.drawText(QRectF(0, y, page.width(), lineH), Qt::AlignLeft | Qt::AlignVCenter,
                       header.at(i));
            y += lineH;
        }
        y += lineH * 0.3;

        drawRow(y, titles, titleAligns, boldFont, boldFm, true);
        y += rowH;
        // Page 2 at 51 rows per page starts at row 51 and stops before row 102, or at `rows`.
        const int first = (pageNo - 1) * m_rowsPerPage;
        for (int r = first; r < qMin(rows, first + m_rowsPerPage); ++r) {
            QStringList texts;
            QList<Qt::Alignment> aligns;
            for (int column : m_columns) {
                const QModelIndex index = m_model.index(r, column);
                const QVariant value = m_model.data(index);
                texts << ExportCellText(value);
                aligns << cellAlignment(m_model, index, value);
            }
            drawRow(y, texts, aligns, bodyFont, bodyFm, false);
            y += rowH;
        }

        p.setFont(footFont);
        // The footer fills the bottom footerH band of every page.
        p.drawText(QRectF(0, page.height() - footerH, page.width(), footerH), Qt::AlignCenter,
                   footerText(pageNo));
    }
    p.end();
    return m_pageCount;
}

Result<void> ListPrinter::printToPdf(const QString &path)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    configure(printer, m_caption);
    // Fails when no page was painted or no file exists at the path afterwards.
    if (print(&printer) == 0 || !QFileInfo::exists(path))
        return Result<void>::refuse(u"无法写入文件“%1”"_s.arg(path));
    return Result<void>::success();
}

bool PrintListToPdf(QTableView *grid, const QString &caption, const PrintContext &ctx,
                    const QString &pdfPath, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // An empty list is reported as a failure with its own message.
    if (!grid || !grid->model() || FetchAllRows(*grid->model()) == 0)
        return fail(u"没有可打印的记录"_s);
    ListPrinter printer(*grid->model(), VisibleColumns(grid), caption, ctx);
    const Result<void> st = printer.printToPdf(pdfPath);
    // fail() returns false, so the result reads as st.ok() with the message set on failure.
    return st.ok() || fail(st.message);
}

bool PrintList(QTableView *grid, const QString &caption, const PrintContext &ctx, QWidget *parent)
{
    if (!grid || !grid->model() || FetchAllRows(*grid->model()) == 0)
        return false;
    if (!pdfRedirect().isEmpty())
        return PrintListToPdf(grid, caption, ctx, pdfRedirect());

    ListPrinter list(*grid->model(), VisibleColumns(grid), caption, ctx);
    QPrinter printer(QPrinter::HighResolution);
    configure(printer, caption);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(u"打印预览"_s);
    // The preview can ask for painting more than once; each call repaints from scratch, which is
    // why print() resets its counters.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&list](QPrinter *target) { list.print(target); });
    preview.exec();
    // True once the preview has been shown, whatever the user did in it.
    return true;
}

void SetPrintListPdfRedirect(const QString &pdfPath)
{
    // An empty path turns the redirect off again.
    pdfRedirect() = pdfPath;
}

} // namespace velora
