/*
 * Sends receipt documents to the system's default printer or to a PDF file without a dialog, and
 * wires up the prepare-then-print and prepare-then-preview flows. The static redirect path is
 * copied when a ReceiptPrinter is constructed, so changing it later leaves existing printers
 * alone. print picks the device, names the job and hands the whole document to ReceiptRenderer as
 * one job.
 */
#include "ui/receipts/receipt_printer.h"

#include "core/settings/app_config.h"
#include "ui/receipts/receipt_preview_form.h"
#include "ui/receipts/receipt_renderer.h"
#include "ui/widgets/ui_context.h"

#include <QDir>
#include <QPrinter>
#include <QPrinterInfo>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

QString &redirect()
{
    static QString path;
    return path;
}

} // namespace

// Copies the current redirect when the object is built; toPdf then overrides it.
ReceiptPrinter::ReceiptPrinter() : m_pdfPath(redirect()) {}

ReceiptPrinter ReceiptPrinter::toPdf(const QString &path)
{
    ReceiptPrinter p;
    p.m_pdfPath = path;
    return p;
}

void ReceiptPrinter::setRedirect(const QString &pdfPath)
{
    redirect() = pdfPath;
}

Result<void> ReceiptPrinter::print(const ReceiptDocument &doc, int copies) const
{
    if (doc.sheets.isEmpty())
        return Result<void>::success(); // no page chosen: nothing to print
    QPrinter printer(QPrinter::HighResolution);
    if (m_pdfPath.isEmpty()) {
        const QPrinterInfo target = QPrinterInfo::defaultPrinter();
        if (target.isNull())
            return Result<void>::refuse(u"没有设置默认打印机，小票未打印"_s);
        printer.setPrinterName(target.printerName());
        printer.setOutputFormat(QPrinter::NativeFormat);
    } else {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_pdfPath);
    }
    printer.setDocName(u"小票"_s);
    QString error;
    // A copy count below 1 is raised to 1, so a printNum of 0 still prints once. The failure
    // message names the printer, or the PDF path with native separators.
    if (!ReceiptRenderer::print(printer, doc, std::max(1, copies), &error)) {
        const QString target =
            m_pdfPath.isEmpty() ? printer.printerName() : QDir::toNativeSeparators(m_pdfPath);
        return Result<void>::refuse(u"小票打印失败（%1）：%2"_s.arg(target, error));
    }
    return Result<void>::success();
}

Result<void> PrintReceipt(UiContext &ctx, const ReceiptJob &job)
{
    const Result<ReceiptDocument> doc = PrepareReceipt(ctx.db, ctx.folder, job);
    if (!doc)
        return Result<void>::refuse(doc.message);
    // With no config loaded, one copy is printed.
    const int copies = ctx.config ? ctx.config->printNum : 1;
    return ReceiptPrinter().print(*doc, copies);
}

Result<void> PreviewReceipt(UiContext &ctx, const ReceiptJob &job, QWidget *parent)
{
    const Result<ReceiptDocument> doc = PrepareReceipt(ctx.db, ctx.folder, job);
    if (!doc)
        return Result<void>::refuse(doc.message);
    // The form lives on the stack and is destroyed as soon as run returns.
    TReceiptPreviewForm form(*doc, parent);
    form.run();
    return Result<void>::success();
}

} // namespace velora
