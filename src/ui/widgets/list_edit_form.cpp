/*
 * Base of the list windows: a button row above a grid backed by one TableModel, with an optional
 * footer below. Subclasses supply the columns, loadRows(), openEditor() and removeRow(). reload()
 * hands the rows to the model, sizes the columns, restores the current key and calls
 * afterReload(). Add, edit and delete reload only when the subclass reports a change. Buttons are
 * found by caption through button(), which is how a double click learns whether editing is
 * offered.
 */
#include "ui/widgets/list_edit_form.h"

#include "ui/widgets/list_printer.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/ui_context.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace velora {

TListEditForm::TListEditForm(UiContext &ctx, QWidget *parent) : TBaseForm(parent), m_ctx(ctx)
{
    m_buttonLayout = new QHBoxLayout;
    // The stretch stays the row's last item; addButton inserts before it.
    m_buttonLayout->addStretch(1);
    contentLayout()->addLayout(m_buttonLayout);

    m_bodyLayout = new QHBoxLayout;
    m_grid = new QTableView(this);
    m_model = new TableModel(this);
    m_model->setDictionary(&ctx.db);
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setAlternatingRowColors(true);
    m_grid->verticalHeader()->setDefaultSectionSize(24);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_bodyLayout->addWidget(m_grid, 1);
    contentLayout()->addLayout(m_bodyLayout, 1);

    m_footer = new QLabel(this);
    m_footer->hide();
    contentLayout()->addWidget(m_footer);

    // A double click edits only when a "修改" button exists; lists without one ignore it.
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] {
        if (button(QStringLiteral("修改")))
            editRecord();
    });
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TListEditForm::currentRowChanged);
    resize(860, 560);
}

void TListEditForm::setColumns(const QList<Column> &columns)
{
    m_model->setColumns(columns);
}

void TListEditForm::addStandardButtons(int which)
{
    if (which & Add)
        addButton(QStringLiteral("增加"), [this] { addRecord(); });
    if (which & Edit)
        addButton(QStringLiteral("修改"), [this] { editRecord(); });
    if (which & Delete)
        addButton(QStringLiteral("删除"), [this] { deleteRecord(); });
    if (which & Print)
        addButton(QStringLiteral("打印"), [this] { printList(); });
    if (which & Exit)
        addButton(QStringLiteral("退出"), [this] { reject(); });
}

QPushButton *TListEditForm::addButton(const QString &caption, std::function<void()> onClick)
{
    return addButton(m_buttonLayout, caption, std::move(onClick));
}

QHBoxLayout *TListEditForm::addButtonRow()
{
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    // Beneath the rows already there, above the grid.
    contentLayout()->insertLayout(contentLayout()->indexOf(m_bodyLayout), row);
    return row;
}

QPushButton *TListEditForm::addButton(QHBoxLayout *row, const QString &caption,
                                      std::function<void()> onClick)
{
    auto *b = new QPushButton(caption, this);
    b->setAccessibleName(caption);
    b->setObjectName(caption);
    b->setAutoDefault(false);
    // The callback is moved into the lambda, which the button's connection keeps alive.
    connect(b, &QPushButton::clicked, this, [onClick = std::move(onClick)] { onClick(); });
    // Left-aligned: the stretch stays last.
    row->insertWidget(row->count() - 1, b);
    return b;
}

QPushButton *TListEditForm::button(const QString &caption) const
{
    // Searches every QPushButton child, extra button rows included; with duplicate captions the
    // first one found wins.
    for (QPushButton *b : findChildren<QPushButton *>()) {
        if (b->text() == caption)
            return b;
    }
    return nullptr;
}

void TListEditForm::setFooterText(const QString &text)
{
    m_footer->setText(text);
    m_footer->setVisible(!text.isEmpty());
}

void TListEditForm::reload()
{
    // The key is read before the model's rows are replaced.
    const QVariant keep = currentRow().value(keyColumn());
    TableCursor rows;
    try {
        rows = loadRows();
    } catch (const DbError &e) {
        MessageBox::error(this, e.message());
    }
    m_model->setCursor(std::move(rows));
    const QList<Column> &columns = m_model->columns();
    for (int c = 0; c < columns.size(); ++c) {
        // A column with no set width is sized to its contents.
        if (columns.at(c).width > 0)
            m_grid->setColumnWidth(c, columns.at(c).width);
        else
            m_grid->resizeColumnToContents(c);
    }
    // Falls back to the first row when no key was kept or it is gone; an empty list gets no
    // current index.
    if (!(keep.isValid() && selectKey(keep)) && m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, 0));
    afterReload();
    // Emitted after every reload, even when the current row kept its key, so listeners always
    // refresh.
    emit currentRowChanged();
}

bool TListEditForm::selectKey(const QVariant &key)
{
    const int row = m_model->findRow(keyColumn(), key);
    // A negative row means the key is not in the list.
    if (row < 0)
        return false;
    m_grid->setCurrentIndex(m_model->index(row, 0));
    return true;
}

Record TListEditForm::currentRow() const
{
    const QModelIndex idx = m_grid->currentIndex();
    if (!idx.isValid())
        return {};
    return m_model->record(idx.row());
}

int TListEditForm::rowCount() const
{
    return m_model->rowCount();
}

void TListEditForm::addRecord()
{
    if (openEditor(true, {}))
        reload();
}

void TListEditForm::editRecord()
{
    const Record row = currentRow();
    // Nothing to edit on an empty list.
    if (row.isEmpty())
        return;
    if (openEditor(false, row))
        reload();
}

void TListEditForm::deleteRecord()
{
    const Record row = currentRow();
    // Nothing to delete on an empty list.
    if (row.isEmpty())
        return;
    if (!MessageBox::ask(this, QStringLiteral("是否删除这条记录")))
        return;
    const Result<void> st = removeRow(row);
    if (!st.ok()) {
        MessageBox::error(this, st.message);
        return;
    }
    reload();
}

void TListEditForm::printList()
{
    PrintList(m_grid, windowTitle(), m_ctx.printContext(), this);
}

} // namespace velora
