#pragma once

#include "core/receipts/receipt_document.h"
#include "ui/widgets/base_form.h"

#include <functional>

QT_BEGIN_NAMESPACE
class QPrinter;
class QPrintPreviewWidget;
QT_END_NAMESPACE

namespace velora {

// "打印预览": a prepared receipt as it will come out of the printer. "打印"
// goes through the print dialog; "导出PDF" saves it as a PDF file.
class TReceiptPreviewForm : public TBaseForm
{
    Q_OBJECT
public:
    explicit TReceiptPreviewForm(ReceiptDocument doc, QWidget *parent = nullptr);
    ~TReceiptPreviewForm() override;

    // Shows the window modally (or hands it to the show hook).
    void run();

    void printWithDialog();
    void saveAsPdf();

    const ReceiptDocument &document() const { return m_doc; }
    QPrintPreviewWidget *previewWidget() const { return m_preview; }

    // Test hooks, each standing in for a dialog or for exec(); an empty
    // function restores it.
    // The print dialog: true when the user chose to print on `printer`.
    using PrintDialogRunner = std::function<bool(QPrinter &printer, QWidget *parent)>;
    // The save dialog: the chosen path, empty when cancelled.
    using PdfChooser = std::function<QString(QWidget *parent, const QString &proposedPath)>;
    using ShowHook = std::function<void(TReceiptPreviewForm &form)>;
    static void setPrintDialogRunner(PrintDialogRunner runner);
    static void setPdfChooser(PdfChooser chooser);
    static void setShowHook(ShowHook hook);

private:
    void paintPreview(QPrinter *printer);

    ReceiptDocument m_doc;
    QPrinter *m_previewPrinter = nullptr;
    QPrintPreviewWidget *m_preview = nullptr;
};

} // namespace velora
