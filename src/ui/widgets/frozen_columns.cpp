/*
 * Pins the first `m_count` columns of a QTableView in place. It lays a second, borderless view
 * over the grid's left edge that shares the grid's model and selection model and shows only those
 * columns. The constructor copies the grid's display settings, then keeps both views in step
 * through signals: frozen column widths and all row heights follow the grid's headers, the two
 * vertical scroll bars drive each other, and model changes call refresh() or matchRowHeights().
 * place() sizes the overlay to the frozen columns' total width and the grid's header-plus-viewport
 * height. The event filter makes it run again whenever the grid is resized or shown.
 */
#include "ui/widgets/frozen_columns.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

namespace velora {

FrozenColumns::FrozenColumns(QTableView *grid, int count)
    : QObject(grid), m_grid(grid), m_overlay(new QTableView(grid)), m_count(count)
{
    m_overlay->setObjectName(QStringLiteral("frozenColumns"));
    // Sharing the selection model makes a row picked in either view selected in both.
    m_overlay->setModel(grid->model());
    m_overlay->setSelectionModel(grid->selectionModel());
    m_overlay->setFocusPolicy(Qt::NoFocus);
    m_overlay->verticalHeader()->hide();
    m_overlay->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_overlay->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_overlay->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_overlay->setSelectionBehavior(grid->selectionBehavior());
    m_overlay->setSelectionMode(grid->selectionMode());
    // The overlay never opens an editor; its cells are display only.
    m_overlay->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_overlay->setAlternatingRowColors(grid->alternatingRowColors());
    m_overlay->setStyleSheet(QStringLiteral("QTableView { border: none; }"));
    m_overlay->setVerticalScrollMode(grid->verticalScrollMode());
    // Puts the grid's viewport beneath the overlay, so scrolled cells pass under the frozen ones
    // instead of drawing over them.
    grid->viewport()->stackUnder(m_overlay);

    connect(grid->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int section, int, int size) {
                // Only frozen columns are copied; a wider frozen column also widens the overlay,
                // hence place().
                if (section < m_count) {
                    m_overlay->setColumnWidth(section, size);
                    place();
                }
            });
    connect(grid->verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int section, int, int size) { m_overlay->setRowHeight(section, size); });
    // These two connections mirror each other; QAbstractSlider::setValue emits valueChanged only
    // when the value actually changes, so the echo stops after one round.
    connect(m_overlay->verticalScrollBar(), &QAbstractSlider::valueChanged,
            grid->verticalScrollBar(), &QAbstractSlider::setValue);
    connect(grid->verticalScrollBar(), &QAbstractSlider::valueChanged,
            m_overlay->verticalScrollBar(), &QAbstractSlider::setValue);
    // A double click on the frozen part acts on the grid's row too.
    connect(m_overlay, &QAbstractItemView::doubleClicked, grid, &QAbstractItemView::doubleClicked);
    // With no model at construction, no model signal is connected, and refresh() sees zero rows
    // and columns.
    if (grid->model()) {
        connect(grid->model(), &QAbstractItemModel::columnsInserted, this, &FrozenColumns::refresh);
        connect(grid->model(), &QAbstractItemModel::modelReset, this, &FrozenColumns::refresh);
        // Rows fetched as the grid scrolls: only the new ones need lining up.
        connect(grid->model(), &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex &, int first, int last) {
                    matchRowHeights(first, last);
                    place();
                });
        connect(grid->model(), &QAbstractItemModel::headerDataChanged, this,
                &FrozenColumns::refresh);
    }
    // The filter lets place() follow the grid's own resizes, which no header signal reports.
    grid->installEventFilter(this);
    refresh();
}

void FrozenColumns::refresh()
{
    // Same row heights as the grid, so the frozen cells line up with the rest.
    m_overlay->verticalHeader()->setMinimumSectionSize(
        m_grid->verticalHeader()->minimumSectionSize());
    m_overlay->verticalHeader()->setDefaultSectionSize(
        m_grid->verticalHeader()->defaultSectionSize());
    const int rows = m_grid->model() ? m_grid->model()->rowCount() : 0;
    // With no rows the range is 0..-1 and nothing is matched.
    matchRowHeights(0, rows - 1);
    const int columns = m_grid->model() ? m_grid->model()->columnCount() : 0;
    for (int c = 0; c < columns; ++c) {
        // Every column from m_count on is hidden. For example, with m_count 2 and 5 columns, 0–1
        // are shown at the grid's widths and 2–4 are hidden.
        m_overlay->setColumnHidden(c, c >= m_count);
        if (c < m_count)
            m_overlay->setColumnWidth(c, m_grid->columnWidth(c));
    }
    place();
    m_overlay->show();
}

void FrozenColumns::matchRowHeights(int first, int last)
{
    for (int r = first; r <= last; ++r) {
        const int height = m_grid->rowHeight(r);
        // Only changed heights are set, so rows that already match cost no header resize.
        if (m_overlay->rowHeight(r) != height)
            m_overlay->setRowHeight(r, height);
    }
}

void FrozenColumns::place()
{
    int width = 0;
    for (int c = 0; c < m_count; ++c)
        width += m_grid->columnWidth(c);
    m_overlay->horizontalHeader()->setFixedHeight(m_grid->horizontalHeader()->height());
    // x skips the grid's frame and vertical header, so the overlay starts exactly where the grid
    // draws its first column. For example, frame 1, header 30 and columns 80 and 60 give (31, 1,
    // 140, header height + viewport height).
    m_overlay->setGeometry(m_grid->verticalHeader()->width() + m_grid->frameWidth(),
                           m_grid->frameWidth(), width,
                           m_grid->viewport()->height() + m_grid->horizontalHeader()->height());
}

bool FrozenColumns::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        place();
    // The base result is returned, so the grid still receives every event.
    return QObject::eventFilter(watched, event);
}

} // namespace velora
