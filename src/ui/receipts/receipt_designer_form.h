#pragma once

#include "core/receipts/receipt_data.h"
#include "core/receipts/receipt_page_setup.h"
#include "core/receipts/receipt_template.h"
#include "ui/widgets/base_form.h"

QT_BEGIN_NAMESPACE
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;
QT_END_NAMESPACE

namespace velora {

class ReceiptPageView;
struct UiContext;

// "小票模板设计": edits one receipt template of the shop's Report/ folder
// ("充值小票修改" opens HYKK, "收银小票修改" sypt). The items of a page are
// listed with their position, size and text; the selected one is edited
// below the list and outlined in the live preview, which shows the page
// filled with a sample sale on the shop's paper. Fields are inserted from a
// list. "保存" writes the template file.
class TReceiptDesignerForm : public TBaseForm
{
    Q_OBJECT
public:
    // A missing template opens the shipped default of that name (or an empty
    // page); a damaged one is reported and the default opened in its place.
    TReceiptDesignerForm(UiContext &ctx, const QString &templateName, QWidget *parent = nullptr);

    const ReceiptTemplate &currentTemplate() const { return m_tmpl; }
    bool isModified() const { return m_modified; }
    int currentPage() const { return m_page; }
    // The selected item: band and item of the current page, -1 when none.
    int selectedBand() const { return m_band; }
    int selectedItem() const { return m_item; }

    void selectPage(int index);
    void selectItem(int band, int item);
    // "${name}" into the selected text item, at the cursor of "内容：".
    void insertField(const QString &name);
    void addText();
    void addLine();
    void deleteItem();
    // "保存": true when the file was written.
    bool save();

    QTableWidget *itemTable() const { return m_table; }
    ReceiptPageView *pageView() const { return m_view; }

public slots:
    // Asks to save unsaved changes before closing.
    void reject() override;

private:
    void buildWindow();
    void fillPageList();
    void fillTable();
    void fillRow(int row, int band, int item);
    void loadEditor();
    void applyEditor();
    void relayout();
    void markModified();
    int rowOf(int band, int item) const;
    ReceiptPage &page() { return m_tmpl.pages[m_page]; }
    ReceiptItem *selected();

    UiContext &m_ctx;
    QString m_name;
    ReceiptTemplate m_tmpl;
    ReceiptData m_sample;
    ReceiptPageSetup m_setup;
    int m_page = 0;
    int m_band = -1;
    int m_item = -1;
    bool m_modified = false;
    bool m_loading = false;

    QComboBox *m_pageCombo = nullptr;
    QTableWidget *m_table = nullptr;
    QLineEdit *m_textEdit = nullptr;
    QDoubleSpinBox *m_xSpin = nullptr;
    QDoubleSpinBox *m_ySpin = nullptr;
    QDoubleSpinBox *m_wSpin = nullptr;
    QDoubleSpinBox *m_hSpin = nullptr;
    QDoubleSpinBox *m_sizeSpin = nullptr;
    QDoubleSpinBox *m_bandHeightSpin = nullptr;
    QCheckBox *m_boldCheck = nullptr;
    QComboBox *m_alignCombo = nullptr;
    QListWidget *m_fieldList = nullptr;
    QPushButton *m_insertButton = nullptr;
    QPushButton *m_deleteButton = nullptr;
    ReceiptPageView *m_view = nullptr;
};

} // namespace velora
