/*
 * Shows a prepared receipt document in a Qt print preview and lets the user zoom, print through a
 * dialog or save a PDF. The preview paints onto its own PDF-format printer, so no real printer is
 * needed to display it, and paintPreview hands that printer to ReceiptRenderer for one copy.
 * Printing and PDF export each set up a separate printer of their own. Three process-wide static
 * hooks can replace the print dialog, the file dialog and the modal exec. With no sheets, the
 * print and PDF buttons are disabled and every action returns early.
 */
#include "ui/receipts/receipt_preview_form.h"

#include "ui/receipts/receipt_printer.h"
#include "ui/receipts/receipt_renderer.h"
#include "ui/widgets/message_box.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QStandardPaths>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

// Function-local statics hold one hook of each kind per process, shared by every form and set
// through the static setters. An empty function means the real dialog is used.
TReceiptPreviewForm::PrintDialogRunner &printDialogRunner()
{
    static TReceiptPreviewForm::PrintDialogRunner runner;
    return runner;
}

TReceiptPreviewForm::PdfChooser &pdfChooser()
{
    static TReceiptPreviewForm::PdfChooser chooser;
    return chooser;
}

TReceiptPreviewForm::ShowHook &showHook()
{
    static TReceiptPreviewForm::ShowHook hook;
    return hook;
}

} // namespace

TReceiptPreviewForm::TReceiptPreviewForm(ReceiptDocument doc, QWidget *parent)
    : TBaseForm(parent), m_doc(std::move(doc))
{
    setWindowTitle(u"打印预览"_s);
    // Owned by the form through a plain pointer rather than as a child object, so the destructor
    // decides when it goes.
    m_previewPrinter = new QPrinter(QPrinter::HighResolution);
    // The preview needs no printer behind it.
    m_previewPrinter->setOutputFormat(QPrinter::PdfFormat);
    // The preview emits paintRequested whenever it needs its pages drawn, and paintPreview answers
    // it.
    m_preview = new QPrintPreviewWidget(m_previewPrinter, this);
    m_preview->setZoomMode(QPrintPreviewWidget::FitInView);
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this,
            &TReceiptPreviewForm::paintPreview);

    auto *pages = new QLabel(u"共%1页"_s.arg(m_doc.sheets.size()), this);
    pages->setObjectName(u"pageCountLabel"_s);
    auto *zoomIn = new QPushButton(u"放大"_s, this);
    auto *zoomOut = new QPushButton(u"缩小"_s, this);
    auto *print = new QPushButton(u"打印"_s, this);
    auto *pdf = new QPushButton(u"导出PDF"_s, this);
    auto *quit = new QPushButton(u"退出"_s, this);
    for (QPushButton *b : {zoomIn, zoomOut, print, pdf, quit}) {
        b->setAccessibleName(b->text());
        // No button becomes the default, so pressing Enter does not set off printing or export.
        b->setAutoDefault(false);
    }
    print->setEnabled(!m_doc.sheets.isEmpty());
    pdf->setEnabled(!m_doc.sheets.isEmpty());
    connect(zoomIn, &QPushButton::clicked, m_preview, [this] { m_preview->zoomIn(); });
    connect(zoomOut, &QPushButton::clicked, m_preview, [this] { m_preview->zoomOut(); });
    connect(print, &QPushButton::clicked, this, &TReceiptPreviewForm::printWithDialog);
    connect(pdf, &QPushButton::clicked, this, &TReceiptPreviewForm::saveAsPdf);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(pages);
    buttons->addStretch();
    for (QPushButton *b : {zoomIn, zoomOut, print, pdf, quit})
        buttons->addWidget(b);
    contentLayout()->addWidget(m_preview, 1);
    contentLayout()->addLayout(buttons);
    resize(520, 720);
}

// The printer is not a child object and has to be freed by hand here.
TReceiptPreviewForm::~TReceiptPreviewForm()
{
    delete m_preview; // before the printer it paints on
    m_preview = nullptr;
    delete m_previewPrinter;
}

// With a show hook set, the form is handed to it and run returns when the hook does. Otherwise run
// blocks in exec until the window closes.
void TReceiptPreviewForm::run()
{
    if (showHook())
        showHook()(*this);
    else
        exec();
}

void TReceiptPreviewForm::paintPreview(QPrinter *printer)
{
    if (m_doc.sheets.isEmpty())
        return;
    ReceiptRenderer::print(*printer, m_doc, 1);
}

// Each click builds a new high-resolution printer, and the dialog or the runner chooses the
// device. If the user accepts but the job then fails, the renderer's error text is shown.
void TReceiptPreviewForm::printWithDialog()
{
    if (m_doc.sheets.isEmpty())
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(u"小票"_s);
    bool accepted = false;
    if (printDialogRunner()) {
        accepted = printDialogRunner()(printer, this);
    } else {
        QPrintDialog dialog(&printer, this);
        accepted = dialog.exec() == QDialog::Accepted;
    }
    if (!accepted)
        return;
    QString error;
    if (!ReceiptRenderer::print(printer, m_doc, 1, &error))
        MessageBox::error(this, u"小票打印失败：%1"_s.arg(error));
}

void TReceiptPreviewForm::saveAsPdf()
{
    if (m_doc.sheets.isEmpty())
        return;
    // Proposes 小票.pdf in the user's documents folder. An empty path from either chooser counts as
    // cancelled.
    const QString proposed =
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
            .filePath(u"小票.pdf"_s);
    const QString path = pdfChooser() ? pdfChooser()(this, proposed)
                                      : QFileDialog::getSaveFileName(this, u"导出PDF"_s, proposed,
                                                                     u"PDF文件(*.pdf)"_s);
    if (path.isEmpty())
        return;
    // toPdf sets up a printer for the chosen path and prints one copy. Its refusal message is
    // shown as is.
    const Result<void> saved = ReceiptPrinter::toPdf(path).print(m_doc, 1);
    if (!saved.ok())
        MessageBox::error(this, saved.message);
    else
        MessageBox::info(this, u"导出成功"_s);
}

// Hooks are read when they are used, so a change also applies to forms that are already open.
void TReceiptPreviewForm::setPrintDialogRunner(PrintDialogRunner runner)
{
    printDialogRunner() = std::move(runner);
}

void TReceiptPreviewForm::setPdfChooser(PdfChooser chooser)
{
    pdfChooser() = std::move(chooser);
}

void TReceiptPreviewForm::setShowHook(ShowHook hook)
{
    showHook() = std::move(hook);
}

} // namespace velora
