#include "ui/widgets/list_edit_form.h"

#include "core/base/date_time.h"
#include "core/money/money.h"
#include "core/money/rate.h"
#include "ui/widgets/list_printer.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/ui_context.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace velora {

TListEditForm::TListEditForm(UiContext &ctx, QWidget *parent) : TBaseForm(parent), m_ctx(ctx)
{
    m_buttonLayout = new QHBoxLayout;
    m_buttonLayout->addStretch(1);
    contentLayout()->addLayout(m_buttonLayout);

    m_bodyLayout = new QHBoxLayout;
    m_grid = new QTableView(this);
    m_model = new QStandardItemModel(this);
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
    m_columns = columns;
    m_model->setColumnCount(static_cast<int>(columns.size()));
    for (int i = 0; i < columns.size(); ++i)
        m_model->setHeaderData(i, Qt::Horizontal, columns.at(i).title);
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
    auto *b = new QPushButton(caption, this);
    b->setAccessibleName(caption);
    b->setObjectName(caption);
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [onClick = std::move(onClick)] { onClick(); });
    m_buttonLayout->insertWidget(m_buttonLayout->count() - 1, b);
    return b;
}

QPushButton *TListEditForm::button(const QString &caption) const
{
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

QString TListEditForm::cellText(const Column &column, const Row &row) const
{
    const QVariant v = row.value(column.key);
    if (v.isNull())
        return {};
    switch (column.format) {
    case Format::Text:
        return v.toString();
    case Format::Money:
        return Money::fromDb(v).toString();
    case Format::Number:
        return Rate::fromDb(v).toString();
    case Format::Integer:
        return QString::number(v.toLongLong());
    case Format::Flag:
        return v.toInt() == 1 ? QStringLiteral("是") : QStringLiteral("否");
    case Format::Date: {
        const QDate d = DateTimeText::dateFromDb(v);
        return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : v.toString();
    }
    case Format::DateTime: {
        const QDateTime dt = DateTimeText::fromDb(v);
        return dt.isValid() ? dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : v.toString();
    }
    }
    return v.toString();
}

void TListEditForm::reload()
{
    const QVariant keep = currentRow().value(keyColumn());
    m_rows.clear();
    try {
        m_rows = loadRows();
    } catch (const DbError &e) {
        MessageBox::error(this, e.message());
    }
    m_model->setRowCount(0);
    m_model->setRowCount(static_cast<int>(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r) {
        for (int c = 0; c < m_columns.size(); ++c) {
            const Column &col = m_columns.at(c);
            auto *item = new QStandardItem(cellText(col, m_rows.at(r)));
            if (col.format == Format::Money || col.format == Format::Number ||
                col.format == Format::Integer)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_model->setItem(r, c, item);
        }
    }
    for (int c = 0; c < m_columns.size(); ++c) {
        if (m_columns.at(c).width > 0)
            m_grid->setColumnWidth(c, m_columns.at(c).width);
        else
            m_grid->resizeColumnToContents(c);
    }
    if (!(keep.isValid() && selectKey(keep)) && !m_rows.isEmpty())
        m_grid->setCurrentIndex(m_model->index(0, 0));
    afterReload();
    emit currentRowChanged();
}

bool TListEditForm::selectKey(const QVariant &key)
{
    for (int r = 0; r < m_rows.size(); ++r) {
        if (m_rows.at(r).value(keyColumn()) == key) {
            m_grid->setCurrentIndex(m_model->index(r, 0));
            return true;
        }
    }
    return false;
}

Row TListEditForm::currentRow() const
{
    const QModelIndex idx = m_grid->currentIndex();
    if (!idx.isValid() || idx.row() >= m_rows.size())
        return {};
    return m_rows.at(idx.row());
}

int TListEditForm::rowCount() const
{
    return static_cast<int>(m_rows.size());
}

void TListEditForm::addRecord()
{
    if (openEditor(true, {}))
        reload();
}

void TListEditForm::editRecord()
{
    const Row row = currentRow();
    if (row.isEmpty())
        return;
    if (openEditor(false, row))
        reload();
}

void TListEditForm::deleteRecord()
{
    const Row row = currentRow();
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
