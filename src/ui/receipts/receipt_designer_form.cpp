/*
 * Edits a receipt template page by page. A table lists every item of the current page, an editor
 * group edits the selected item, a list inserts variable tokens into text, and a preview lays the
 * page out with sample data. m_tmpl is changed in place, and m_page, m_band and m_item say what is
 * being edited; band and item are both -1 when nothing is selected. Each programmatic widget
 * update runs under m_loading so its change signals don't write back. Edits set m_modified, which
 * save clears and reject checks.
 */
#include "ui/receipts/receipt_designer_form.h"

#include "core/base/clock.h"
#include "core/db/database.h"
#include "core/receipts/receipt_fields.h"
#include "core/receipts/receipt_layout.h"
#include "core/receipts/receipt_template_store.h"
#include "ui/receipts/receipt_page_view.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/ui_context.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

// Item-table columns; the band column also stores its row's band and item indexes in user roles.
enum Column { BandColumn, KindColumn, XColumn, YColumn, WColumn, HColumn, SizeColumn, TextColumn };

QString bandCaption(const ReceiptBand &band)
{
    switch (band.kind) {
    case ReceiptBand::Kind::Header:
        return u"页头"_s;
    case ReceiptBand::Kind::Footer:
        return u"页脚"_s;
    case ReceiptBand::Kind::Data:
        break;
    }
    // Data bands are named after their dataset, compared case-insensitively with the two known
    // ones; any other dataset shows its raw name in brackets.
    if (band.dataset.compare(ServiceLinesDataset(), Qt::CaseInsensitive) == 0)
        return u"服务明细"_s;
    if (band.dataset.compare(ProductLinesDataset(), Qt::CaseInsensitive) == 0)
        return u"产品明细"_s;
    return u"明细（%1）"_s.arg(band.dataset);
}

QString number(double v)
{
    // Up to six significant digits with no trailing zeros, so 12.5 shows as "12.5" and 3.0 as "3".
    return QString::number(v, 'g', 6);
}

// A template to start from when the shop has none of that name.
ReceiptTemplate startingTemplate(const QString &name)
{
    if (const std::optional<ReceiptTemplate> shipped = ReceiptTemplateStore::defaultTemplate(name))
        return *shipped;
    // Fallback: one page "Page1" with one band of height 20, default kind and no items.
    ReceiptTemplate t;
    ReceiptPage page;
    page.name = u"Page1"_s;
    ReceiptBand header;
    header.height = 20;
    page.bands = {header};
    t.pages = {page};
    return t;
}

QDoubleSpinBox *spin(QWidget *parent, const QString &name, double min, double max, double step)
{
    auto *s = new QDoubleSpinBox(parent);
    s->setRange(min, max);
    s->setDecimals(2);
    s->setSingleStep(step);
    s->setAccessibleName(name);
    // Emits valueChanged on each keystroke, so the preview follows typing.
    s->setKeyboardTracking(true);
    return s;
}

} // namespace

TReceiptDesignerForm::TReceiptDesignerForm(UiContext &ctx, const QString &templateName,
                                           QWidget *parent)
    : TBaseForm(parent), m_ctx(ctx), m_name(templateName)
{
    const ReceiptTemplateStore store(ctx.folder);
    setWindowTitle(u"小票模板设计 - %1"_s.arg(QFileInfo(store.pathFor(templateName)).fileName()));

    // No stored file starts from the default. A file that loads is used. A file that fails to load
    // gives a warning and the default, which saving writes over that file.
    if (store.find(templateName).isEmpty()) {
        m_tmpl = startingTemplate(templateName);
    } else {
        const Result<ReceiptTemplate> loaded = store.load(templateName);
        if (loaded) {
            m_tmpl = *loaded;
        } else {
            MessageBox::warn(parent, loaded.message + u"\n将打开默认模板，保存后替换该文件。"_s);
            m_tmpl = startingTemplate(templateName);
        }
    }

    // The preview shows the shop as it is, around a made-up sale.
    m_sample = SampleReceiptData(ctx.clock.now());
    try {
        ReceiptData shop;
        AddShopVariables(ctx.db, shop);
        // Only non-empty shop values replace the sample's, so an unset shop field keeps its sample
        // text.
        for (const QString &name : shop.variableNames()) {
            if (!shop.value(name).isEmpty())
                m_sample.set(name, shop.value(name));
        }
        m_setup = ReceiptPageSetup::fromSettings(ctx.db);
    } catch (const DbError &e) {
        qWarning("receipt designer: %s", qUtf8Printable(e.message()));
    }

    // Widgets must exist before the list is filled; selectPage(0) then fills the table, editor and
    // preview.
    buildWindow();
    fillPageList();
    selectPage(0);
}

void TReceiptDesignerForm::buildWindow()
{
    m_pageCombo = new QComboBox(this);
    m_pageCombo->setAccessibleName(u"页面："_s);
    connect(m_pageCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Skips index changes made while the page list is filled or set in code; clearing the
        // combo gives -1.
        if (!m_loading && index >= 0)
            selectPage(index);
    });
    auto *pageRow = new QHBoxLayout;
    pageRow->addWidget(new QLabel(u"页面："_s, this));
    pageRow->addWidget(m_pageCombo, 1);

    m_table = new QTableWidget(0, 8, this);
    m_table->setHorizontalHeaderLabels(
        {u"区域"_s, u"类型"_s, u"X"_s, u"Y"_s, u"宽"_s, u"高"_s, u"字号"_s, u"内容"_s});
    m_table->setAccessibleName(u"项目列表"_s);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setColumnWidth(BandColumn, 72);
    m_table->setColumnWidth(KindColumn, 44);
    for (int c = XColumn; c <= SizeColumn; ++c)
        m_table->setColumnWidth(c, 44);
    connect(m_table, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (m_loading || row < 0)
            return;
        const QTableWidgetItem *cell = m_table->item(row, BandColumn);
        // Band and item come from the band cell's roles, not from the row number, since rows run
        // across all bands.
        selectItem(cell->data(Qt::UserRole).toInt(), cell->data(Qt::UserRole + 1).toInt());
    });

    // The selected item.
    auto *editor = new QGroupBox(u"项目属性"_s, this);
    auto *form = new QFormLayout(editor);
    m_textEdit = new QLineEdit(editor);
    m_textEdit->setAccessibleName(u"内容："_s);
    m_xSpin = spin(editor, u"X："_s, 0, 500, 0.5);
    m_ySpin = spin(editor, u"Y："_s, 0, 500, 0.5);
    // Width and height allow negatives for lines; loadEditor raises the minimum to 0 for text
    // items.
    m_wSpin = spin(editor, u"宽："_s, -500, 500, 0.5);
    m_hSpin = spin(editor, u"高："_s, -500, 500, 0.5);
    m_sizeSpin = spin(editor, u"字号："_s, 4, 72, 0.5);
    m_bandHeightSpin = spin(editor, u"区域高度："_s, 0, 500, 0.5);
    m_boldCheck = new QCheckBox(u"粗体"_s, editor);
    m_boldCheck->setAccessibleName(m_boldCheck->text());
    m_alignCombo = new QComboBox(editor);
    m_alignCombo->addItems({u"左对齐"_s, u"居中"_s, u"右对齐"_s});
    m_alignCombo->setAccessibleName(u"对齐："_s);
    auto *position = new QHBoxLayout;
    for (auto [label, box] : {std::pair{u"X："_s, m_xSpin}, std::pair{u"Y："_s, m_ySpin},
                              std::pair{u"宽："_s, m_wSpin}, std::pair{u"高："_s, m_hSpin}}) {
        position->addWidget(new QLabel(label, editor));
        position->addWidget(box, 1);
    }
    auto *font = new QHBoxLayout;
    font->addWidget(m_sizeSpin, 1);
    font->addWidget(m_boldCheck);
    font->addWidget(new QLabel(u"对齐："_s, editor));
    font->addWidget(m_alignCombo, 1);
    form->addRow(u"内容："_s, m_textEdit);
    form->addRow(u"位置(毫米)："_s, position);
    form->addRow(u"字号："_s, font);
    form->addRow(u"区域高度："_s, m_bandHeightSpin);
    connect(m_textEdit, &QLineEdit::textChanged, this, &TReceiptDesignerForm::applyEditor);
    // Every editor widget feeds applyEditor, which writes all fields back at once.
    for (QDoubleSpinBox *s : {m_xSpin, m_ySpin, m_wSpin, m_hSpin, m_sizeSpin, m_bandHeightSpin})
        connect(s, &QDoubleSpinBox::valueChanged, this, &TReceiptDesignerForm::applyEditor);
    connect(m_boldCheck, &QCheckBox::toggled, this, &TReceiptDesignerForm::applyEditor);
    connect(m_alignCombo, &QComboBox::currentIndexChanged, this,
            &TReceiptDesignerForm::applyEditor);

    // Variables and dataset columns to insert.
    auto *fields = new QGroupBox(u"变量和字段"_s, this);
    auto *fieldLayout = new QVBoxLayout(fields);
    m_fieldList = new QListWidget(fields);
    m_fieldList->setAccessibleName(u"变量和字段"_s);
    QVector<ReceiptField> all = ReceiptVariables();
    all += ReceiptDatasetFields();
    for (const ReceiptField &f : all) {
        // Shows the caption with its ${name} token; the bare name is kept in the user role for
        // insertField.
        auto *entry = new QListWidgetItem(f.caption + u"　${"_s + f.name + u'}', m_fieldList);
        entry->setData(Qt::UserRole, f.name);
    }
    m_insertButton = new QPushButton(u"插入字段"_s, fields);
    connect(m_fieldList, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *entry) { insertField(entry->data(Qt::UserRole).toString()); });
    connect(m_insertButton, &QPushButton::clicked, this, [this] {
        if (const QListWidgetItem *entry = m_fieldList->currentItem())
            insertField(entry->data(Qt::UserRole).toString());
    });
    fieldLayout->addWidget(m_fieldList);
    fieldLayout->addWidget(m_insertButton);

    auto *addText = new QPushButton(u"增加文本"_s, this);
    auto *addLine = new QPushButton(u"增加横线"_s, this);
    m_deleteButton = new QPushButton(u"删除项目"_s, this);
    auto *saveButton = new QPushButton(u"保存"_s, this);
    auto *quit = new QPushButton(u"退出"_s, this);
    for (QPushButton *b : {m_insertButton, addText, addLine, m_deleteButton, saveButton, quit}) {
        b->setAccessibleName(b->text());
        b->setAutoDefault(false);
    }
    connect(addText, &QPushButton::clicked, this, &TReceiptDesignerForm::addText);
    connect(addLine, &QPushButton::clicked, this, &TReceiptDesignerForm::addLine);
    connect(m_deleteButton, &QPushButton::clicked, this, &TReceiptDesignerForm::deleteItem);
    connect(saveButton, &QPushButton::clicked, this, &TReceiptDesignerForm::save);
    connect(quit, &QPushButton::clicked, this, &TReceiptDesignerForm::reject);

    auto *itemButtons = new QHBoxLayout;
    itemButtons->addWidget(addText);
    itemButtons->addWidget(addLine);
    itemButtons->addWidget(m_deleteButton);
    itemButtons->addStretch();

    auto *left = new QWidget(this);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addLayout(pageRow);
    leftLayout->addWidget(m_table, 3);
    leftLayout->addLayout(itemButtons);
    leftLayout->addWidget(editor);
    leftLayout->addWidget(fields, 2);

    m_view = new ReceiptPageView(this);
    connect(m_view, &ReceiptPageView::itemClicked, this, &TReceiptDesignerForm::selectItem);
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(m_view);
    scroll->setWidgetResizable(true);
    scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    auto *splitter = new QSplitter(this);
    splitter->addWidget(left);
    splitter->addWidget(scroll);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    // Room for a whole 58 mm receipt beside the list.
    scroll->setMinimumWidth(400);
    splitter->setSizes({660, 420});

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(
        new QLabel(u"预览为示例数据；页面大小和边距按系统参数中的打印页面设置。"_s, this));
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(quit);
    contentLayout()->addWidget(splitter, 1);
    contentLayout()->addLayout(buttons);
    resize(1100, 760);
}

void TReceiptDesignerForm::fillPageList()
{
    // Clearing and adding each fire currentIndexChanged; m_loading keeps that from reselecting a
    // page midway.
    m_loading = true;
    m_pageCombo->clear();
    for (const ReceiptPage &p : m_tmpl.pages)
        m_pageCombo->addItem(p.name + (p.role == ReceiptPage::Role::Stub ? u"（员工留底小票）"_s
                                                                         : u"（客户小票）"_s));
    m_loading = false;
}

void TReceiptDesignerForm::selectPage(int index)
{
    if (index < 0 || index >= m_tmpl.pages.size())
        return;
    m_page = index;
    // Setting the combo under m_loading keeps its signal from calling selectPage again.
    m_loading = true;
    m_pageCombo->setCurrentIndex(index);
    m_loading = false;
    // Cleared before fillTable so no index points into another page's bands.
    m_band = -1;
    m_item = -1;
    fillTable();
    // Start on the first item so that the editor has something to show.
    for (int b = 0; b < page().bands.size(); ++b) {
        if (!page().bands.at(b).items.isEmpty()) {
            selectItem(b, 0);
            return;
        }
    }
    // A page with no items leaves nothing selected and the editor disabled.
    selectItem(-1, -1);
}

void TReceiptDesignerForm::fillTable()
{
    m_loading = true;
    m_table->setRowCount(0);
    // Rows follow band, then item order: bands holding 2 and 1 items give rows 0–1 for band 0 and
    // row 2 for band 1.
    for (int b = 0; b < page().bands.size(); ++b) {
        for (int i = 0; i < page().bands.at(b).items.size(); ++i) {
            const int row = m_table->rowCount();
            m_table->insertRow(row);
            fillRow(row, b, i);
        }
    }
    m_loading = false;
}

void TReceiptDesignerForm::fillRow(int row, int band, int item)
{
    const ReceiptBand &b = page().bands.at(band);
    const ReceiptItem &it = b.items.at(item);
    const bool text = it.kind == ReceiptItem::Kind::Text;
    const QStringList cells = {bandCaption(b),
                               text ? u"文本"_s : u"横线"_s,
                               number(it.x),
                               number(it.y),
                               number(it.w),
                               number(it.h),
                               text ? number(it.fontSize) : QString(),
                               text ? it.text : QString()};
    for (int c = 0; c < cells.size(); ++c) {
        QTableWidgetItem *cell = m_table->item(row, c);
        // Cells are created on the first fill and reused when applyEditor refreshes a row.
        if (!cell) {
            cell = new QTableWidgetItem;
            m_table->setItem(row, c, cell);
        }
        cell->setText(cells.at(c));
    }
    // The indexes ride on the band cell; rowOf and the currentCellChanged handler read them back.
    m_table->item(row, BandColumn)->setData(Qt::UserRole, band);
    m_table->item(row, BandColumn)->setData(Qt::UserRole + 1, item);
}

int TReceiptDesignerForm::rowOf(int band, int item) const
{
    // Linear search that returns -1 when the pair has no row, as for (-1, -1).
    for (int r = 0; r < m_table->rowCount(); ++r) {
        const QTableWidgetItem *cell = m_table->item(r, BandColumn);
        if (cell->data(Qt::UserRole).toInt() == band &&
            cell->data(Qt::UserRole + 1).toInt() == item)
            return r;
    }
    return -1;
}

ReceiptItem *TReceiptDesignerForm::selected()
{
    // Null for any out-of-range index, which covers the -1 of "nothing selected".
    if (m_band < 0 || m_band >= page().bands.size())
        return nullptr;
    ReceiptBand &band = page().bands[m_band];
    return m_item >= 0 && m_item < band.items.size() ? &band.items[m_item] : nullptr;
}

void TReceiptDesignerForm::selectItem(int band, int item)
{
    m_band = band;
    m_item = item;
    // A pair naming no item becomes (-1, -1), so the rest of the form sees a valid selection or
    // none.
    if (!selected()) {
        m_band = -1;
        m_item = -1;
    }
    m_loading = true;
    const int row = rowOf(m_band, m_item);
    if (row < 0)
        m_table->clearSelection();
    // Row -1 with column -1 leaves no current cell.
    m_table->setCurrentCell(row, row < 0 ? -1 : 0);
    m_loading = false;
    loadEditor();
    relayout();
}

void TReceiptDesignerForm::loadEditor()
{
    m_loading = true;
    const ReceiptItem *it = selected();
    const bool any = it != nullptr;
    const bool text = any && it->kind == ReceiptItem::Kind::Text;
    // Position, size, band height and delete need an item; text, font, bold, alignment and field
    // insertion need a text item.
    for (QWidget *w : std::initializer_list<QWidget *>{m_xSpin, m_ySpin, m_wSpin, m_hSpin,
                                                       m_bandHeightSpin, m_deleteButton})
        w->setEnabled(any);
    for (QWidget *w : std::initializer_list<QWidget *>{m_textEdit, m_sizeSpin, m_boldCheck,
                                                       m_alignCombo, m_insertButton})
        w->setEnabled(text);
    if (any) {
        m_xSpin->setValue(it->x);
        m_ySpin->setValue(it->y);
        // A text box has no negative size; a line may run up or left.
        m_wSpin->setMinimum(text ? 0 : -500);
        m_hSpin->setMinimum(text ? 0 : -500);
        // Values are set after the minimums; otherwise a negative line size would be clamped to 0
        // by a minimum left from a text item.
        m_wSpin->setValue(it->w);
        m_hSpin->setValue(it->h);
        m_bandHeightSpin->setValue(page().bands.at(m_band).height);
    }
    m_textEdit->setText(text ? it->text : QString());
    // Without a text item the editor shows size 9 and left alignment; these are never written
    // back, since applyEditor writes them only for text items.
    m_sizeSpin->setValue(text ? it->fontSize : 9);
    m_boldCheck->setChecked(text && it->bold);
    m_alignCombo->setCurrentIndex(text ? int(it->align) : 0);
    m_loading = false;
}

void TReceiptDesignerForm::applyEditor()
{
    ReceiptItem *it = selected();
    // m_loading keeps loadEditor's own setValue calls from writing back, and with no selection
    // there is nothing to write.
    if (m_loading || !it)
        return;
    it->x = m_xSpin->value();
    it->y = m_ySpin->value();
    it->w = m_wSpin->value();
    it->h = m_hSpin->value();
    // Lines keep their text properties; only position and size change.
    if (it->kind == ReceiptItem::Kind::Text) {
        it->text = m_textEdit->text();
        it->fontSize = m_sizeSpin->value();
        it->bold = m_boldCheck->isChecked();
        it->align = ReceiptItem::Align(m_alignCombo->currentIndex());
    }
    // The band height is written with every edit, from the spin loaded for this item's band.
    page().bands[m_band].height = m_bandHeightSpin->value();
    // Only the edited row is redrawn rather than the whole table, so the current cell stays put.
    fillRow(rowOf(m_band, m_item), m_band, m_item);
    markModified();
    relayout();
}

void TReceiptDesignerForm::insertField(const QString &name)
{
    const ReceiptItem *it = selected();
    if (!it || it->kind != ReceiptItem::Kind::Text) {
        MessageBox::info(this, u"请先选择一个文本项目"_s);
        return;
    }
    // textChanged applies it.
    m_textEdit->insert(u"${"_s + name + u'}');
    m_textEdit->setFocus();
}

void TReceiptDesignerForm::addText()
{
    // An empty page first gets a band of height 20, so the item has somewhere to go.
    if (page().bands.isEmpty()) {
        ReceiptBand header;
        header.height = 20;
        page().bands.append(header);
    }
    // Goes into the selected band, or band 0 when nothing is selected.
    const int band = m_band >= 0 ? m_band : 0;
    ReceiptItem item;
    item.text = u"新文本"_s;
    item.h = 4;
    item.fontSize = 8;
    page().bands[band].items.append(item);
    // The table is rebuilt before selecting, so rowOf finds the new row.
    fillTable();
    markModified();
    selectItem(band, int(page().bands.at(band).items.size() - 1));
}

void TReceiptDesignerForm::addLine()
{
    if (page().bands.isEmpty()) {
        ReceiptBand header;
        header.height = 20;
        page().bands.append(header);
    }
    const int band = m_band >= 0 ? m_band : 0;
    // Spans the printable width after the system page setup: 58 wide with 2 and 2 margins gives
    // 54, and never less than 1.
    const ReceiptPage paper = m_setup.applyTo(page());
    ReceiptItem item;
    item.kind = ReceiptItem::Kind::Line;
    item.w = std::max(1.0, paper.width - paper.leftMargin - paper.rightMargin);
    page().bands[band].items.append(item);
    fillTable();
    markModified();
    selectItem(band, int(page().bands.at(band).items.size() - 1));
}

void TReceiptDesignerForm::deleteItem()
{
    // Needs a selection and a yes to the question.
    if (!selected() || !MessageBox::ask(this, u"是否删除这条记录"_s))
        return;
    const int band = m_band;
    page().bands[band].items.removeAt(m_item);
    // Picks the item that moved into the deleted slot, or the new last one. Deleting item 2 of 3
    // gives min(2, 1) = 1; deleting the only item gives -1, which selectItem turns into no
    // selection.
    const int next = std::min(m_item, int(page().bands.at(band).items.size()) - 1);
    fillTable();
    markModified();
    selectItem(band, next);
}

bool TReceiptDesignerForm::save()
{
    // The whole template is saved under its name, every page included.
    const Result<void> saved = ReceiptTemplateStore(m_ctx.folder).save(m_name, m_tmpl);
    if (!saved.ok()) {
        MessageBox::error(this, saved.message);
        return false;
    }
    // Only a successful save clears the flag.
    m_modified = false;
    MessageBox::info(this, u"操作成功"_s);
    return true;
}

void TReceiptDesignerForm::reject()
{
    // Closes when unmodified, when the user declines to save, or after a successful save; a failed
    // save keeps the window open.
    if (m_modified && MessageBox::ask(this, u"模板已修改，是否保存？"_s) && !save())
        return;
    TBaseForm::reject();
}

void TReceiptDesignerForm::markModified()
{
    m_modified = true;
}

void TReceiptDesignerForm::relayout()
{
    // The preview is rebuilt from the whole template each time: the current page laid out with the
    // sample data and page setup. The selected band and item go to the view with it.
    m_view->setDocument(ReceiptLayout::buildPage(m_tmpl, m_page, m_sample, m_setup),
                        {m_band, m_item});
}

} // namespace velora
