#pragma once

#include "core/base/result.h"
#include "core/receipts/receipt_document.h"
#include "core/receipts/receipt_job.h"

#include <QString>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace velora {

struct UiContext;

// Where receipts go without asking: the system's default printer, or a PDF
// file (tests, demos). Never opens a dialog.
class ReceiptPrinter
{
public:
    // The default printer; while a redirect is set, that PDF file instead.
    ReceiptPrinter();
    static ReceiptPrinter toPdf(const QString &path);

    // Every sheet `copies` times over as one job. Refused with the reason
    // when there is no default printer or the job cannot be started.
    Result<void> print(const ReceiptDocument &doc, int copies) const;

    // Test and demo hook: while set, ReceiptPrinter() writes this PDF file
    // (each print replaces it). An empty path restores the printer.
    static void setRedirect(const QString &pdfPath);

private:
    QString m_pdfPath;
};

// The receipt of a card issue, deposit, sale or gift exchange: the job's
// template from Report/ of the shop, on the shop's paper, printed [PrintSet]
// printNum times to the default printer without a dialog. A refusal says
// why nothing was printed (template missing or broken, no printer); the
// caller shows it and carries on with the sale.
Result<void> PrintReceipt(UiContext &ctx, const ReceiptJob &job);

// The same receipt in the preview window (modal), from which the user
// prints through the print dialog or saves a PDF. Refused like PrintReceipt
// when the template is missing or broken; the window does not open then.
Result<void> PreviewReceipt(UiContext &ctx, const ReceiptJob &job, QWidget *parent = nullptr);

} // namespace velora
