/*
 * Builds and runs the per-item card discount page. Two read-only tabs list service items and
 * products, and the current row of the visible tab decides which item's overrides fill the
 * editable grid of card type, discount and points rate. m_shownKind and m_shownItem record that
 * item, so saves go to it even while the cursor moves. m_loading is raised around every
 * programmatic change, so the grids' signals neither reload nor mark rows pending, and
 * InPlaceGridEdits tracks which rows are pending. Moving to another item or tab stores the pending
 * rows first and, if that is refused, moves the cursor or tab back.
 */
#include "ui/cards/card_type_discount_page.h"

#include "core/cards/card_type_service.h"
#include "ui/widgets/commit_open_editor.h"
#include "ui/widgets/in_place_grid_edits.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/ui_context.h"
#include "ui/widgets/widget_amounts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

// CodeRole and IdRole share Qt::UserRole, but they are set on items of different grids: item codes
// in the two item grids and override ids in the override grid. So they never meet on one item.
constexpr int CodeRole = Qt::UserRole;
constexpr int IdRole = Qt::UserRole;

// The item lists are browse-only: whole-row single selection, no editing, and the last column
// stretched to fill the width.
QTableWidget *readOnlyGrid(const QStringList &titles, QWidget *parent)
{
    auto *g = new QTableWidget(0, static_cast<int>(titles.size()), parent);
    g->setHorizontalHeaderLabels(titles);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->setVisible(false);
    g->verticalHeader()->setDefaultSectionSize(24);
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

} // namespace

CardTypeDiscountPage::CardTypeDiscountPage(UiContext &ctx, QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_service(ctx.db)
{
    setObjectName(u"discountPage"_s);

    m_kinds = new QTabWidget(this);
    m_kinds->setObjectName(u"itemKinds"_s);
    m_serviceGrid = readOnlyGrid({u"编码"_s, u"服务项目"_s}, this);
    m_serviceGrid->setObjectName(u"serviceItems"_s);
    m_productGrid = readOnlyGrid({u"编码"_s, u"销售产品"_s}, this);
    m_productGrid->setObjectName(u"productItems"_s);
    m_kinds->addTab(m_serviceGrid, u"服务项目"_s);
    m_kinds->addTab(m_productGrid, u"销售产品"_s);
    m_kinds->setFixedWidth(300);

    m_overrides = new QTableWidget(0, 3, this);
    m_overrides->setObjectName(u"overrideGrid"_s);
    m_overrides->setAccessibleName(u"会员卡折扣"_s);
    m_overrides->setHorizontalHeaderLabels({u"会员卡类型"_s, u"折扣"_s, u"积分比率"_s});
    m_overrides->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_overrides->setSelectionMode(QAbstractItemView::SingleSelection);
    m_overrides->verticalHeader()->setVisible(false);
    m_overrides->verticalHeader()->setDefaultSectionSize(26);
    m_overrides->horizontalHeader()->resizeSection(CardTypeColumn, 180);
    m_overrides->horizontalHeader()->setStretchLastSection(true);
    // Tracks which rows of m_overrides are pending; saveOverrides() also asks it to commit the
    // open cell editor.
    m_edits = new InPlaceGridEdits(m_overrides);

    auto *buttons = new QHBoxLayout;
    const auto addButton = [this, buttons](const QString &caption, auto slot) {
        auto *b = new QPushButton(caption, this);
        b->setAccessibleName(caption);
        b->setAutoDefault(false);
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, slot);
    };
    addButton(u"增加"_s, [this] { addOverride(); });
    addButton(u"取消"_s, [this] { cancelEdits(); });
    addButton(u"删除"_s, [this] { deleteOverride(); });
    addButton(u"保存"_s, [this] { saveOverrides(); });
    buttons->addStretch(1);

    auto *note =
        new QLabel(u"注：选定服务项目或产品名称，可以对其设定不同的会员卡消费折扣"_s, this);
    note->setStyleSheet(u"color: red;"_s);
    note->setWordWrap(true);

    auto *right = new QVBoxLayout;
    right->addLayout(buttons);
    right->addWidget(m_overrides, 1);
    right->addWidget(note);
    auto *body = new QHBoxLayout(this);
    body->addWidget(m_kinds);
    body->addLayout(right, 1);

    // Both item grids report cursor moves; itemChanged() ignores the grid of the tab that is not
    // shown.
    for (QTableWidget *grid : {m_serviceGrid, m_productGrid}) {
        connect(grid, &QTableWidget::currentCellChanged, this,
                [this, grid](int row, int, int previousRow, int) {
                    itemChanged(grid, row, previousRow);
                });
    }
    connect(m_kinds, &QTabWidget::currentChanged, this, [this](int index) {
        if (m_loading)
            return;
        // Switching tabs with pending rows stores them first. If that is refused, the tab is set
        // back to the other of the two, with signals blocked so this handler does not run again,
        // and the override grid keeps its rows.
        if (m_edits->hasPending() && !saveOverrides()) {
            const QSignalBlocker block(m_kinds);
            m_kinds->setCurrentIndex(index == 0 ? 1 : 0);
            return;
        }
        loadOverrides();
    });
    // Any edit of a cell outside a load marks its row pending.
    connect(m_overrides, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (!m_loading)
            m_edits->markPending(item->row());
    });

    refresh();
}

QTableWidget *CardTypeDiscountPage::itemGrid(const QString &xmlb) const
{
    return xmlb == CardItemDiscountService::Product ? m_productGrid : m_serviceGrid;
}

QString CardTypeDiscountPage::currentKind() const
{
    return m_kinds->currentIndex() == 1 ? CardItemDiscountService::Product
                                        : CardItemDiscountService::ServiceItem;
}

QString CardTypeDiscountPage::currentItem() const
{
    const QTableWidget *grid = itemGrid(currentKind());
    const int row = grid->currentRow();
    const QTableWidgetItem *item = row >= 0 ? grid->item(row, 0) : nullptr;
    return item ? item->data(CodeRole).toString() : QString();
}

QComboBox *CardTypeDiscountPage::cardTypeBox(int row) const
{
    return qobject_cast<QComboBox *>(m_overrides->cellWidget(row, CardTypeColumn));
}

void CardTypeDiscountPage::refresh()
{
    // m_loading keeps the setCurrentCell calls in fillItems() from reaching itemChanged(), so the
    // overrides are loaded at most once, below.
    m_loading = true;
    try {
        m_cardTypes = CardTypeService(m_ctx.db).enabled();
        fillItems(m_serviceGrid, CardItemDiscountService::ServiceItem);
        fillItems(m_productGrid, CardItemDiscountService::Product);
    } catch (const DbError &e) {
        MessageBox::error(this, e.message());
    }
    m_loading = false;
    // Coming back to the page must not throw away what was typed on it.
    if (m_edits->hasPending() && m_shownKind == currentKind() && m_shownItem == currentItem())
        return;
    loadOverrides();
}

bool CardTypeDiscountPage::confirmClose()
{
    return m_edits->confirmClose([this] { return saveOverrides(); });
}

void CardTypeDiscountPage::fillItems(QTableWidget *grid, const QString &xmlb)
{
    // The code under the cursor before the refill. That item is made current again afterwards;
    // otherwise the first row becomes current, or none when the list is empty.
    const QString keep = grid->currentRow() >= 0 && grid->item(grid->currentRow(), 0)
                             ? grid->item(grid->currentRow(), 0)->data(CodeRole).toString()
                             : QString();
    const Table items = m_service.items(xmlb);
    grid->setRowCount(0);
    grid->setRowCount(items.rowCount());
    int current = items.isEmpty() ? -1 : 0;
    for (int r = 0; r < items.rowCount(); ++r) {
        const QString code = items.value(r, u"BM"_s).toString();
        auto *codeItem = new QTableWidgetItem(code);
        codeItem->setData(CodeRole, code);
        grid->setItem(r, 0, codeItem);
        grid->setItem(r, 1, new QTableWidgetItem(items.value(r, u"NAME"_s).toString()));
        if (code == keep)
            current = r;
    }
    if (current >= 0)
        grid->setCurrentCell(current, 1);
}

void CardTypeDiscountPage::itemChanged(QTableWidget *grid, int row, int previousRow)
{
    // Also ignored: loads, moves within the same row, and cursor moves in the grid of the tab not
    // shown.
    if (m_loading || row == previousRow || grid != itemGrid(currentKind()))
        return;
    // The overrides typed for one item are stored before another is shown.
    if (m_edits->hasPending() && !saveOverrides()) {
        // Blocked so that moving the cursor back does not call itemChanged() again.
        const QSignalBlocker block(grid);
        grid->setCurrentCell(previousRow, 1);
        return;
    }
    loadOverrides();
}

void CardTypeDiscountPage::loadOverrides()
{
    // Loaded rows start with nothing pending: m_edits is cleared together with the grid.
    m_loading = true;
    m_overrides->setRowCount(0);
    m_edits->clear();
    m_shownKind = currentKind();
    m_shownItem = currentItem();
    // With no current item, for instance when the list is empty, the grid stays empty and
    // addOverride() refuses.
    if (!m_shownItem.isEmpty()) {
        try {
            for (const CardItemDiscount &d : m_service.overrides(m_shownKind, m_shownItem))
                appendRow(d);
        } catch (const DbError &e) {
            MessageBox::error(this, e.message());
        }
    }
    if (m_overrides->rowCount() > 0)
        m_overrides->setCurrentCell(0, FactorColumn);
    m_loading = false;
}

void CardTypeDiscountPage::appendRow(const CardItemDiscount &d)
{
    // appendRow() runs both inside loadOverrides(), where m_loading is already set, and from
    // addOverride(). Restoring the earlier value keeps a load's flag raised until loadOverrides()
    // ends.
    const bool wasLoading = m_loading;
    m_loading = true;
    const int row = m_overrides->rowCount();
    m_overrides->insertRow(row);

    auto *box = new QComboBox(m_overrides);
    box->setAccessibleName(u"会员卡类型"_s);
    // Index 0 is a blank choice with empty data; a row whose KBM is empty shows it.
    box->addItem(QString(), QString());
    for (const Record &t : m_cardTypes)
        box->addItem(t.value(u"NAME"_s).toString(), t.value(u"BM"_s).toString());
    if (!d.KBM.isEmpty() && box->findData(d.KBM) < 0) // a type disabled since
        box->addItem(d.KBM_C.isEmpty() ? d.KBM : d.KBM_C, d.KBM);
    // findData() returns -1 for a code not in the box; std::max turns that into the blank entry.
    box->setCurrentIndex(std::max(0, box->findData(d.KBM)));
    PlaceCellWidget(m_overrides, m_overrides->model()->index(row, CardTypeColumn), box);
    // A plain item sits under the combo box in the card type cell only to carry the record id; 0
    // marks a row that was never stored.
    auto *anchor = new QTableWidgetItem;
    anchor->setData(IdRole, d.id);
    anchor->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    m_overrides->setItem(row, CardTypeColumn, anchor);

    auto *factor = new QTableWidgetItem;
    factor->setData(Qt::EditRole, WidgetValue(d.FWZK));
    m_overrides->setItem(row, FactorColumn, factor);
    auto *rate = new QTableWidgetItem;
    rate->setData(Qt::EditRole, WidgetValue(d.FWJF));
    m_overrides->setItem(row, RateColumn, rate);

    // The card type is chosen in an editor of its own, which the grid's
    // model does not see.
    connect(box, &QComboBox::currentIndexChanged, this, [this, box] {
        // The box's row is looked up when the change happens, since deleting rows above it shifts
        // its index.
        for (int r = 0; r < m_overrides->rowCount(); ++r) {
            if (cardTypeBox(r) == box && !m_loading)
                m_edits->markPending(r);
        }
    });
    m_loading = wasLoading;
}

void CardTypeDiscountPage::addOverride()
{
    if (m_shownItem.isEmpty()) {
        MessageBox::warn(this, u"请先选定服务项目或产品"_s);
        return;
    }
    appendRow(CardItemDiscountService::blank(m_shownKind, m_shownItem));
    const int row = m_overrides->rowCount() - 1;
    // An added row already carries values (discount 1, rate 0) to be stored.
    m_edits->markPending(row);
    // The cursor goes to the new row's discount cell and focus goes to its card type chooser.
    m_overrides->setCurrentCell(row, FactorColumn);
    if (QComboBox *box = cardTypeBox(row))
        box->setFocus();
}

void CardTypeDiscountPage::cancelEdits()
{
    loadOverrides();
}

void CardTypeDiscountPage::deleteOverride()
{
    const int row = m_overrides->currentRow();
    if (row < 0)
        return;
    if (!MessageBox::ask(this, u"是否删除这条记录"_s))
        return;
    const qint64 id = m_overrides->item(row, CardTypeColumn)->data(IdRole).toLongLong();
    // A row with id 0 was never stored, so it is only removed from the grid.
    if (id != 0) {
        const Result<void> st = m_service.remove(id);
        if (!st.ok()) {
            MessageBox::error(this, st.message);
            return;
        }
    }
    // m_loading is raised around the removal so it is not treated as an edit.
    m_loading = true;
    m_overrides->removeRow(row);
    m_loading = false;
}

bool CardTypeDiscountPage::saveOverrides()
{
    // An open cell editor is committed first, so a value still being typed counts as a change.
    m_edits->commitOpenEditor();
    // Rows are stored one by one. At the first refusal the loop stops: the earlier rows stay
    // stored, and the refused row and the later ones remain pending. The cursor goes to the
    // refused row's discount cell when the refusal names FWZK, otherwise to its card type.
    for (int r : m_edits->pendingRows()) {
        CardItemDiscount d;
        d.id = m_overrides->item(r, CardTypeColumn)->data(IdRole).toLongLong();
        // The rows belong to the item they were listed for, even while the
        // cursor is already moving to another one.
        d.XMLB = m_shownKind;
        d.XMBM = m_shownItem;
        d.KBM = cardTypeBox(r) ? cardTypeBox(r)->currentData().toString() : QString();
        d.FWZK = RateOfWidget(m_overrides->item(r, FactorColumn)->data(Qt::EditRole).toDouble());
        d.FWJF = RateOfWidget(m_overrides->item(r, RateColumn)->data(Qt::EditRole).toDouble());
        const Result<qint64> saved = m_service.save(d);
        if (!saved) {
            MessageBox::warn(this, saved.message);
            m_overrides->setCurrentCell(r,
                                        saved.field == u"FWZK"_s ? FactorColumn : CardTypeColumn);
            return false;
        }
        m_loading = true;
        // The returned id is written back so a later save of this row carries it. m_loading keeps
        // this setData call from marking the row pending again.
        m_overrides->item(r, CardTypeColumn)->setData(IdRole, *saved);
        m_loading = false;
        m_edits->markStored(r);
    }
    return true;
}

} // namespace velora
