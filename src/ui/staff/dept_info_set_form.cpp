/*
 * Grid editor for departments. load fills the rows, with each department's ID held in its
 * read-only code cell. An edit to a name or function cell stores that row at once, while a new row
 * gets a generated code and waits for a name. m_loading silences the itemChanged handler while the
 * code fills cells itself. InPlaceGridEdits tracks rows with unstored edits and stores them
 * through storeRow when the dialog closes.
 */
#include "ui/staff/dept_info_set_form.h"

#include "ui/widgets/in_place_grid_edits.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/ui_context.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

// The code cell keeps the department ID under this role; 0 marks a row not yet stored.
constexpr int IdRole = Qt::UserRole;

} // namespace

TDeptInfoSetForm::TDeptInfoSetForm(UiContext &ctx, QWidget *parent)
    : TBaseForm(parent), m_service(ctx.db)
{
    setWindowTitle(u"部门设置"_s);
    setObjectName(u"TDeptInfoSetForm"_s);

    m_grid = new QTableWidget(0, 3, this);
    m_grid->setObjectName(u"deptGrid"_s);
    m_grid->setAccessibleName(u"部门"_s);
    m_grid->setHorizontalHeaderLabels({u"编码"_s, u"部门名称"_s, u"部门职能"_s});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Typing into a selected cell starts editing without a double click first.
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->verticalHeader()->setDefaultSectionSize(24);
    m_grid->horizontalHeader()->resizeSection(CodeColumn, 90);
    m_grid->horizontalHeader()->resizeSection(NameColumn, 160);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_edits = new InPlaceGridEdits(m_grid);
    contentLayout()->addWidget(m_grid, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    const auto addButton = [this, buttons](const QString &caption, auto slot) {
        auto *b = new QPushButton(caption, this);
        b->setAccessibleName(caption);
        b->setAutoDefault(false);
        b->setMinimumWidth(80);
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, slot);
    };
    addButton(u"增加"_s, [this] { addDepartment(); });
    addButton(u"删除"_s, [this] { deleteDepartment(); });
    addButton(u"保存"_s, [this] { saveCurrent(); });
    addButton(u"退出"_s, [this] { close(); });
    contentLayout()->addLayout(buttons);

    connect(m_grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        // Skips code cells, which users cannot edit, and every change made while m_loading is set.
        if (m_loading || item->column() == CodeColumn)
            return;
        // Marked before the store, so a row whose store fails is still pending when the dialog
        // closes.
        m_edits->markPending(item->row());
        // Leaving a cell stores its row, as a data grid posts it; a new row
        // waits for its name.
        if (!isUnnamedNew(item->row()))
            storeRow(item->row());
    });

    load();
    resize(560, 420);
}

qint64 TDeptInfoSetForm::rowId(int row) const
{
    const QTableWidgetItem *item = m_grid->item(row, CodeColumn);
    // A missing code cell reads as ID 0, the same as a row never stored.
    return item ? item->data(IdRole).toLongLong() : 0;
}

QString TDeptInfoSetForm::cellText(int row, int column) const
{
    const QTableWidgetItem *item = m_grid->item(row, column);
    return item ? item->text() : QString();
}

bool TDeptInfoSetForm::isUnnamedNew(int row) const
{
    // Row -1, as on an empty grid, is never an unnamed new row; a name of only spaces counts as
    // empty.
    return row >= 0 && rowId(row) == 0 && cellText(row, NameColumn).trimmed().isEmpty();
}

void TDeptInfoSetForm::load(qint64 currentId)
{
    // Refilling fires itemChanged for every cell, which m_loading suppresses; the old rows'
    // pending marks are cleared with them.
    m_loading = true;
    m_grid->setRowCount(0);
    m_edits->clear();
    QVector<Department> list;
    try {
        list = m_service.list();
    } catch (const DbError &e) {
        MessageBox::error(this, e.message());
    }
    m_grid->setRowCount(static_cast<int>(list.size()));
    // The first row is current by default and a matching ID replaces it. load(7) puts the cursor
    // on the department with ID 7, while 0 or an unknown ID stays on row 0.
    int current = list.isEmpty() ? -1 : 0;
    for (int r = 0; r < list.size(); ++r) {
        const Department &d = list.at(r);
        auto *code = new QTableWidgetItem(d.code);
        code->setData(IdRole, d.id);
        code->setFlags(code->flags() & ~Qt::ItemIsEditable);
        m_grid->setItem(r, CodeColumn, code);
        m_grid->setItem(r, NameColumn, new QTableWidgetItem(d.name));
        m_grid->setItem(r, FunctionColumn, new QTableWidgetItem(d.function));
        if (d.id == currentId)
            current = r;
    }
    if (current >= 0)
        m_grid->setCurrentCell(current, NameColumn);
    m_loading = false;
}

bool TDeptInfoSetForm::storeRow(int row)
{
    Department d;
    d.id = rowId(row);
    d.code = cellText(row, CodeColumn);
    d.name = cellText(row, NameColumn);
    d.function = cellText(row, FunctionColumn);
    const Result<qint64> saved = m_service.save(d);
    if (!saved) {
        MessageBox::error(this, saved.message);
        // A refusal on the BM field puts the cursor on the code column; any other refusal puts it
        // on the name.
        m_grid->setCurrentCell(row, saved.field == u"BM"_s ? CodeColumn : NameColumn);
        return false;
    }
    m_loading = true;
    m_grid->item(row, CodeColumn)->setData(IdRole, *saved);
    m_loading = false;
    m_edits->markStored(row);
    return true;
}

void TDeptInfoSetForm::addDepartment()
{
    // Commits a cell still being typed into first, which may store or mark its row before the
    // check below.
    m_edits->commitOpenEditor();
    const int last = m_grid->rowCount() - 1;
    // Only the last row is checked, because new rows are always appended.
    if (isUnnamedNew(last)) {
        // The previous new row is still waiting for its name.
        MessageBox::error(this, u"名称不能为空"_s);
        m_grid->setCurrentCell(last, NameColumn);
        m_grid->setFocus();
        m_grid->editItem(m_grid->item(last, NameColumn));
        return;
    }
    Result<QString> code = m_service.nextCode();
    // When no code can be had, no row is added.
    if (!code) {
        MessageBox::error(this, code.message);
        return;
    }
    m_loading = true;
    const int row = m_grid->rowCount();
    m_grid->insertRow(row);
    auto *codeItem = new QTableWidgetItem(*code);
    codeItem->setData(IdRole, 0);
    codeItem->setFlags(codeItem->flags() & ~Qt::ItemIsEditable);
    m_grid->setItem(row, CodeColumn, codeItem);
    m_grid->setItem(row, NameColumn, new QTableWidgetItem(QString()));
    m_grid->setItem(row, FunctionColumn, new QTableWidgetItem(QString()));
    m_grid->setCurrentCell(row, NameColumn);
    m_loading = false;
    m_grid->setFocus();
    m_grid->editItem(m_grid->item(row, NameColumn));
}

void TDeptInfoSetForm::deleteDepartment()
{
    m_edits->commitOpenEditor();
    const int row = m_grid->currentRow();
    if (row < 0)
        return;
    if (!MessageBox::ask(this, u"是否删除这条记录"_s))
        return;
    // A row that was never stored is only dropped from the grid; the service is not called.
    const qint64 id = rowId(row);
    if (id == 0) {
        m_loading = true;
        m_grid->removeRow(row);
        m_loading = false;
        return;
    }
    const Result<void> st = m_service.remove(id);
    if (!st.ok()) {
        MessageBox::error(this, st.message);
        return;
    }
    // Keeps the cursor near the deleted row: deleting row 2 of 5 reloads with the old row 3's ID
    // as current. Deleting the only row gives -1, so load(0) is used. rowId is read before the
    // reload empties the grid.
    const int next = row + 1 < m_grid->rowCount() ? row + 1 : row - 1;
    load(next >= 0 ? rowId(next) : 0);
}

bool TDeptInfoSetForm::saveCurrent()
{
    m_edits->commitOpenEditor();
    const int row = m_grid->currentRow();
    // With no current row there is nothing to store, which counts as saved.
    if (row < 0)
        return true;
    return storeRow(row);
}

void TDeptInfoSetForm::done(int result)
{
    // A new row nobody typed into is no edit: it just goes.
    const auto storePending = [this] {
        // Stops at the first row that fails to store; its error has already been shown, and
        // confirmClose gets false.
        for (int r : m_edits->pendingRows()) {
            if (!storeRow(r))
                return false;
        }
        return true;
    };
    // When confirmClose returns false, the dialog stays open with its rows as they are.
    if (!m_edits->confirmClose(storePending))
        return;
    TBaseForm::done(result);
}

} // namespace velora
