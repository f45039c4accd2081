/*
 * Shows the editable dictionary categories as children of one root in a tree, and edits the chosen
 * category's entries in a code/name grid stored through Dictionary. A cell edit marks its row
 * pending in InPlaceGridEdits. Pending rows are stored when the cursor leaves them, on 保存, before
 * switching category, adding a row or opening the department window, and through the close
 * confirmation. m_loading is raised around every programmatic grid change, so that change neither
 * marks rows pending nor triggers the leave-row store. The code item of each row carries the entry
 * id, which is 0 for a row not stored yet.
 */
#include "ui/dictionary/data_dictionary_form.h"

#include "ui/staff/dept_info_set_form.h"
#include "ui/widgets/form_fields.h"
#include "ui/widgets/in_place_grid_edits.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/ui_context.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

// Held on the code column's item: the entry id, 0 for a row not stored yet.
constexpr int IdRole = Qt::UserRole;
// Held on the tree's category nodes: the dlb value; the root has none, which is how nodeClicked
// ignores it.
constexpr int CategoryRole = Qt::UserRole;

} // namespace

TDataDictionaryForm::TDataDictionaryForm(UiContext &ctx, QWidget *parent)
    : TBaseForm(parent), m_dict(ctx.db)
{
    setWindowTitle(u"数据字典管理"_s);
    setObjectName(u"TDataDictionaryForm"_s);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(u"categoryTree"_s);
    m_tree->setAccessibleName(u"字典类别"_s);
    m_tree->setHeaderHidden(true);
    m_tree->setFixedWidth(170);
    auto *root = new QTreeWidgetItem(m_tree, {u"数据字典"_s});
    // One child node for each editable category, under the single root that markNode reads as
    // top-level item 0.
    for (const DictCategory &c : Dictionary::EditableCategories()) {
        auto *node = new QTreeWidgetItem(root, {c.caption});
        node->setData(0, CategoryRole, c.dlb);
    }
    m_tree->expandAll();

    m_grid = new QTableWidget(0, 2, this);
    m_grid->setObjectName(u"entryGrid"_s);
    m_grid->setAccessibleName(u"字典条目"_s);
    m_grid->setHorizontalHeaderLabels({u"编码"_s, u"名称"_s});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    m_grid->verticalHeader()->setDefaultSectionSize(24);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->horizontalHeader()->resizeSection(CodeColumn, 110);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_edits = new InPlaceGridEdits(m_grid);

    m_addButton = NamedButton(u"增加"_s, this, 80);
    m_deleteButton = NamedButton(u"删除"_s, this, 80);
    m_saveButton = NamedButton(u"保存"_s, this, 80);
    m_exitButton = NamedButton(u"退出"_s, this, 80);

    auto *body = new QHBoxLayout;
    body->addWidget(m_tree);
    body->addWidget(m_grid, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *b : {m_addButton, m_deleteButton, m_saveButton, m_exitButton})
        buttons->addWidget(b);
    contentLayout()->addLayout(body, 1);
    contentLayout()->addLayout(buttons);

    // Departments carry a function besides their name; their own list edits both.
    QPushButton *departments = NamedButton(u"部门设置"_s, this, 80);
    buttons->insertWidget(0, departments);
    // Pending edits are stored before the department window opens; a refusal keeps that window
    // from opening.
    connect(departments, &QPushButton::clicked, this, [this, &ctx] {
        m_edits->commitOpenEditor();
        if (!storePending())
            return;
        TDeptInfoSetForm form(ctx, this);
        form.exec();
        // The grid is read again only when it shows departments, the list that window may have
        // changed.
        if (m_dlb == Dict::Department)
            load();
    });
    resize(600, 440);

    connect(m_tree, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { nodeClicked(item); });
    connect(m_grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (!m_loading)
            m_edits->markPending(item->row());
    });
    // Only the row numbers are passed on, so moving between the cells of one row stores nothing.
    connect(m_grid, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int previousRow, int) { currentRowChanged(row, previousRow); });
    connect(m_addButton, &QPushButton::clicked, this, &TDataDictionaryForm::addEntry);
    connect(m_deleteButton, &QPushButton::clicked, this, &TDataDictionaryForm::deleteEntry);
    connect(m_saveButton, &QPushButton::clicked, this, [this] { saveCurrent(); });
    // close ends in done, so 退出 passes through the unsaved-edit check.
    connect(m_exitButton, &QPushButton::clicked, this, &QDialog::close);

    // The units of measure are the list a new shop edits first.
    selectCategory(Dict::Unit);
}

void TDataDictionaryForm::markNode(int dlb)
{
    // Every child with a matching dlb is made current; with no match, the tree's current item is
    // left as it was.
    QTreeWidgetItem *root = m_tree->topLevelItem(0);
    for (int i = 0; i < root->childCount(); ++i) {
        if (root->child(i)->data(0, CategoryRole).toInt() == dlb)
            m_tree->setCurrentItem(root->child(i));
    }
}

void TDataDictionaryForm::selectCategory(int dlb)
{
    markNode(dlb);
    m_dlb = dlb;
    load();
}

void TDataDictionaryForm::nodeClicked(QTreeWidgetItem *item)
{
    const QVariant dlb = item ? item->data(0, CategoryRole) : QVariant();
    // Clicking the category already shown is ignored, so its grid and pending edits stay
    // untouched.
    if (!dlb.isValid() || dlb.toInt() == m_dlb)
        return; // the root holds no entries of its own
    m_edits->commitOpenEditor();
    if (!storePending()) {
        markNode(m_dlb); // stay with the list whose edit was refused
        return;
    }
    selectCategory(dlb.toInt());
}

void TDataDictionaryForm::load(qint64 currentId)
{
    // The flag covers the whole refill, including setCurrentCell, so the refill neither marks rows
    // pending nor stores the row left.
    m_loading = true;
    m_grid->setRowCount(0);
    // Pending marks are row numbers and would otherwise point into the new list.
    m_edits->clear();
    const QVector<DictEntry> entries = m_dict.entries(m_dlb);
    m_grid->setRowCount(static_cast<int>(entries.size()));
    // Row 0 is current unless an entry's id equals currentId; an empty list leaves no current
    // cell.
    int current = entries.isEmpty() ? -1 : 0;
    for (int r = 0; r < entries.size(); ++r) {
        const DictEntry &e = entries.at(r);
        auto *code = new QTableWidgetItem(e.code);
        code->setData(IdRole, e.id);
        m_grid->setItem(r, CodeColumn, code);
        m_grid->setItem(r, NameColumn, new QTableWidgetItem(e.name));
        if (e.id == currentId)
            current = r;
    }
    if (current >= 0)
        m_grid->setCurrentCell(current, CodeColumn);
    m_loading = false;
}

qint64 TDataDictionaryForm::rowId(int row) const
{
    // A missing item, as for row -1 or a row past the end, reads as id 0.
    const QTableWidgetItem *item = m_grid->item(row, CodeColumn);
    return item ? item->data(IdRole).toLongLong() : 0;
}

bool TDataDictionaryForm::storeRow(int row)
{
    const auto text = [this, row](int column) {
        const QTableWidgetItem *item = m_grid->item(row, column);
        return item ? item->text() : QString();
    };
    DictEntry entry;
    entry.id = rowId(row);
    entry.code = text(CodeColumn);
    entry.name = text(NameColumn);
    // The Result gives the stored id, or on a refusal a message and the field that caused it.
    const Result<qint64> saved = m_dict.save(m_dlb, entry);
    if (!saved) {
        MessageBox::error(this, saved.message);
        m_loading = true;
        // The cursor moves to the refused cell: NAME selects the name column, and any other field
        // selects the code. The flag keeps this move from storing again.
        m_grid->setCurrentCell(row, saved.field == u"NAME"_s ? NameColumn : CodeColumn);
        m_loading = false;
        return false;
    }
    m_loading = true;
    m_grid->item(row, CodeColumn)->setData(IdRole, *saved);
    // The grid shows the trimmed texts, and the id written back makes the next save of this row
    // carry that id instead of 0.
    m_grid->item(row, CodeColumn)->setText(entry.code.trimmed());
    if (QTableWidgetItem *name = m_grid->item(row, NameColumn))
        name->setText(entry.name.trimmed());
    m_loading = false;
    m_edits->markStored(row);
    return true;
}

bool TDataDictionaryForm::storePending()
{
    // The first refusal stops the loop; storeRow has already made that row current.
    for (int r : m_edits->pendingRows()) {
        if (!storeRow(r))
            return false;
    }
    return true;
}

void TDataDictionaryForm::dropUntouchedNewRows()
{
    m_loading = true;
    // The loop runs from the last row back, so removing a row does not shift the rows still to be
    // checked.
    for (int r = m_grid->rowCount() - 1; r >= 0; --r) {
        if (rowId(r) == 0 && !m_edits->isPending(r))
            m_grid->removeRow(r);
    }
    m_loading = false;
}

void TDataDictionaryForm::currentRowChanged(int row, int previousRow)
{
    // Nothing is stored during loads, for moves within one row, when there was no previous row, or
    // when the row left holds no edit.
    if (m_loading || row == previousRow || previousRow < 0 || !m_edits->isPending(previousRow))
        return;
    // Leaving an edited row stores it, as a data grid does; a refusal puts
    // the cursor back on it.
    storeRow(previousRow);
}

void TDataDictionaryForm::addEntry()
{
    m_edits->commitOpenEditor();
    if (!storePending())
        return;
    // Pending rows are stored first and then earlier appended rows left blank are removed, so only
    // the row added now is a blank new one.
    dropUntouchedNewRows();
    // Dictionary proposes the code of the new entry; a refusal adds no row.
    const Result<QString> code = m_dict.nextCode(m_dlb);
    if (!code) {
        MessageBox::error(this, code.message);
        return;
    }
    m_loading = true;
    const int row = m_grid->rowCount();
    m_grid->insertRow(row);
    auto *codeItem = new QTableWidgetItem(*code);
    // Id 0 marks a row that was never stored; it becomes pending only after the user edits one of
    // its cells.
    codeItem->setData(IdRole, 0);
    m_grid->setItem(row, CodeColumn, codeItem);
    // An empty text rather than none, so that closing an editor left empty
    // does not count as an edit.
    m_grid->setItem(row, NameColumn, new QTableWidgetItem(QString()));
    m_grid->setCurrentCell(row, NameColumn);
    m_loading = false;
    // The name is typed straight into the new row.
    m_grid->setFocus();
    m_grid->editItem(m_grid->item(row, NameColumn));
}

void TDataDictionaryForm::deleteEntry()
{
    // Nothing happens without a current row.
    const int row = m_grid->currentRow();
    if (row < 0)
        return;
    m_edits->commitOpenEditor();
    if (!MessageBox::ask(this, u"是否删除这条记录"_s))
        return;
    const qint64 id = rowId(row);
    if (id == 0) { // never stored: nothing to delete but the row itself
        m_loading = true;
        m_grid->removeRow(row);
        m_loading = false;
        return;
    }
    const Result<void> st = m_dict.remove(id);
    if (!st.ok()) {
        MessageBox::error(this, st.message);
        return;
    }
    // The row after the deleted one becomes current, or the row before it at the end. E.g.
    // deleting row 4 of rows 0–4 keeps row 3's entry. Deleting the only row reads row -1, which
    // gives id 0 and so row 0 of the new list.
    const qint64 nextId = rowId(row + 1 < m_grid->rowCount() ? row + 1 : row - 1);
    load(nextId);
}

bool TDataDictionaryForm::saveCurrent()
{
    m_edits->commitOpenEditor();
    const int row = m_grid->currentRow();
    // A stored row without an edit needs nothing; a new row with id 0 goes to Dictionary even when
    // untouched.
    if (row < 0 || (!m_edits->isPending(row) && rowId(row) != 0))
        return true; // nothing edited
    if (!storeRow(row))
        return false;
    // rowId is read after storeRow wrote the new id, so the reload selects the saved entry.
    load(rowId(row));
    return true;
}

void TDataDictionaryForm::done(int result)
{
    // When confirmClose returns false, as after a refused store, the window stays open.
    if (!m_edits->confirmClose([this] { return storePending(); }))
        return;
    TBaseForm::done(result);
}

} // namespace velora
