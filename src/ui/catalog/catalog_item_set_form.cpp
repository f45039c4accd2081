/*
 * Builds the catalogue window shared by services and products. It has a category tree on the left
 * that filters the item list, the list itself with its standard buttons plus 导入 and 导出, and a
 * read-only grid showing the card-type discounts of the current row. A click on a tree node sets
 * m_filter to that category's code, or clears it for the root, and then reloads the list, whose
 * rows come from CatalogItems::list through loadRows. Category and item editing are handed to the
 * subclass's runCategoryEditor and runItemEditor. After any category action, showAfresh rebuilds
 * the tree and goes back to listing every item.
 */
#include "ui/catalog/catalog_item_set_form.h"

#include "core/io/exchange_kind.h"
#include "core/money/rate.h"
#include "ui/widgets/exchange_dialogs.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/ui_context.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

// Data stored on each tree node: IdRole holds the category id (-1 on the root "全部类别"), and
// CodeRole holds the category code that becomes the list filter.
constexpr int IdRole = Qt::UserRole;
constexpr int CodeRole = Qt::UserRole + 1;

} // namespace

// The one ItemKind chooses both the item table and the matching CategoryKind, so the tree and the
// list always show the same kind.
TCatalogItemSetForm::TCatalogItemSetForm(UiContext &ctx, ItemKind kind, const Texts &texts,
                                         const QList<Column> &columns, QWidget *parent)
    : TListEditForm(ctx, parent), m_items(ctx.db, kind),
      m_categories(ctx.db,
                   kind == ItemKind::Service ? CategoryKind::Service : CategoryKind::Product),
      m_texts(texts)
{
    setWindowTitle(texts.caption);
    setColumns(columns);
    // The list's own buttons first, so that they are the ones found by caption.
    addStandardButtons(Add | Edit | Delete | Print);
    addButton(u"导入"_s, [this] { importItems(); });
    addButton(u"导出"_s, [this] { exportItems(); });
    addStandardButtons(Exit);

    m_treeBox = new QGroupBox(texts.treeTitle, this);
    m_tree = new QTreeWidget(m_treeBox);
    m_tree->setObjectName(u"categoryTree"_s);
    m_tree->setAccessibleName(texts.treeTitle);
    m_tree->setHeaderHidden(true);
    auto *treeButtons = new QHBoxLayout;
    for (const QString &caption : {u"增加"_s, u"修改"_s, u"删除"_s}) {
        auto *b = new QPushButton(caption, m_treeBox);
        b->setAccessibleName(caption);
        // The "category" prefix makes these object names differ from the list's own buttons, which
        // share the captions 增加, 修改 and 删除; categoryButton relies on it to find the tree's
        // buttons.
        b->setObjectName(u"category"_s + caption);
        // With auto-default off, a focused tree button does not become the dialog's default
        // button, so Enter does not trigger a category action.
        b->setAutoDefault(false);
        treeButtons->addWidget(b);
    }
    // The buttons are looked up by object name, so these connections must come after the loop that
    // creates them.
    connect(categoryButton(u"增加"_s), &QPushButton::clicked, this,
            &TCatalogItemSetForm::addCategory);
    connect(categoryButton(u"修改"_s), &QPushButton::clicked, this,
            &TCatalogItemSetForm::editCategory);
    connect(categoryButton(u"删除"_s), &QPushButton::clicked, this,
            &TCatalogItemSetForm::deleteCategory);
    auto *treeLayout = new QVBoxLayout(m_treeBox);
    treeLayout->addWidget(m_tree, 1);
    treeLayout->addLayout(treeButtons);
    m_treeBox->setFixedWidth(250);
    // Only itemClicked refilters the list; moving the current node by keyboard leaves the filter
    // as it was.
    connect(m_tree, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *node) { showCategory(node); });

    // The list and, below it, the card-type discounts of its current item.
    auto *listBox = new QGroupBox(texts.listTitle, this);
    auto *listLayout = new QVBoxLayout(listBox);
    // The base form's grid is taken out of the body layout and placed in listBox, above the
    // discount grid, with a 3 to 1 stretch.
    bodyLayout()->removeWidget(grid());
    grid()->setAccessibleName(texts.listTitle);
    listLayout->addWidget(grid(), 3);
    auto *discountBox = new QGroupBox(u"会员卡折扣|积分比率"_s, listBox);
    auto *discountLayout = new QVBoxLayout(discountBox);
    // Three columns (card name, discount, points ratio), read-only, with whole-row selection.
    m_discounts = new QTableWidget(0, 3, discountBox);
    m_discounts->setObjectName(u"discountGrid"_s);
    m_discounts->setAccessibleName(u"会员卡折扣|积分比率"_s);
    m_discounts->setHorizontalHeaderLabels({u"会员卡名称"_s, u"折扣"_s, u"积分比率"_s});
    m_discounts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_discounts->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_discounts->verticalHeader()->setVisible(false);
    m_discounts->horizontalHeader()->setStretchLastSection(true);
    m_discounts->setColumnWidth(0, 160);
    discountLayout->addWidget(m_discounts);
    listLayout->addWidget(discountBox, 1);

    // The tree box is added first so it sits on the left; only listBox takes the extra width.
    bodyLayout()->addWidget(m_treeBox);
    bodyLayout()->addWidget(listBox, 1);

    // The discount grid follows the list: it is refilled each time the current row changes.
    connect(this, &TListEditForm::currentRowChanged, this, &TCatalogItemSetForm::showDiscounts);
    resize(1100, 640);
    showAfresh();
}

// Returns null for any caption other than the three created in the constructor.
QPushButton *TCatalogItemSetForm::categoryButton(const QString &caption) const
{
    return m_treeBox->findChild<QPushButton *>(u"category"_s + caption);
}

// The root is created before the query, so when list() throws a DbError the tree still has its
// root and is only missing the categories. A category with code "01" and name "A" shows as "编码：01
// A". This method does not touch m_filter.
void TCatalogItemSetForm::rebuildTree()
{
    m_tree->clear();
    auto *root = new QTreeWidgetItem(m_tree, {u"全部类别"_s});
    root->setData(0, IdRole, qint64(-1));
    try {
        for (const Category &c : m_categories.list()) {
            auto *node = new QTreeWidgetItem(root, {u"编码："_s + c.code + u" "_s + c.name});
            node->setData(0, IdRole, c.id);
            node->setData(0, CodeRole, c.code);
        }
    } catch (const DbError &e) {
        MessageBox::error(this, e.message());
    }
    root->setExpanded(true);
    m_tree->setCurrentItem(root);
}

void TCatalogItemSetForm::showAfresh()
{
    rebuildTree();
    // The filter is cleared together with selecting the root, so the list matches the selected
    // node.
    m_filter.reset();
    reload();
}

void TCatalogItemSetForm::showCategory(QTreeWidgetItem *node)
{
    // A null node or a negative id (the root's -1) lists every item; any other node filters by its
    // CodeRole code, not by its id.
    if (!node || node->data(0, IdRole).toLongLong() < 0)
        m_filter.reset();
    else
        m_filter = node->data(0, CodeRole).toString();
    reload();
}

// Returns -1 when no node is current, the same value as the root.
qint64 TCatalogItemSetForm::currentCategoryId() const
{
    const QTreeWidgetItem *node = m_tree->currentItem();
    return node ? node->data(0, IdRole).toLongLong() : -1;
}

// Id 0 tells the editor to add a category. The tree is rebuilt whether or not anything was stored,
// and this also resets the list to every item.
void TCatalogItemSetForm::addCategory()
{
    runCategoryEditor(0);
    showAfresh();
}

// canEdit rules on the current id, including the root's -1. Its refusal message is shown as
// information and no editor opens.
void TCatalogItemSetForm::editCategory()
{
    const qint64 id = currentCategoryId();
    const Result<void> st = m_categories.canEdit(id);
    if (!st.ok()) {
        MessageBox::info(this, st.message);
        return;
    }
    runCategoryEditor(id);
    showAfresh();
}

// An id of zero or below (the root or no node) returns silently, before the confirmation question.
void TCatalogItemSetForm::deleteCategory()
{
    const qint64 id = currentCategoryId();
    if (id <= 0)
        return;
    if (!MessageBox::ask(this, u"是否删除这条记录"_s))
        return;
    const Result<void> st = m_categories.remove(id);
    // The tree is refreshed even after a failed removal.
    if (!st.ok())
        MessageBox::error(this, st.message);
    // Its items stay, listed under the root without a category name.
    showAfresh();
}

// Called by the base form's reload; an empty m_filter lists every item.
TableCursor TCatalogItemSetForm::loadRows()
{
    return m_items.list(m_filter);
}

// Id 0 adds an item, otherwise the ID column of the current row is edited; returns whatever the
// subclass's editor reports.
bool TCatalogItemSetForm::openEditor(bool isAdd, const Record &current)
{
    return runItemEditor(isAdd ? 0 : current.value(u"ID"_s).toLongLong());
}

// Removes by the row's ID column; the Result goes back to the base form unchanged.
Result<void> TCatalogItemSetForm::removeRow(const Record &current)
{
    return m_items.remove(current.value(u"ID"_s).toLongLong());
}

// The grid is cleared first, so with no current row, or after a DbError, it stays empty.
void TCatalogItemSetForm::showDiscounts()
{
    m_discounts->setRowCount(0);
    const Record row = currentRow();
    if (row.isEmpty())
        return;
    Table rows;
    try {
        // Discounts are looked up by the item code in the BM column, not by ID.
        rows = m_items.cardDiscounts(row.value(u"BM"_s).toString());
    } catch (const DbError &e) {
        MessageBox::error(this, e.message());
        return;
    }
    m_discounts->setRowCount(rows.rowCount());
    for (int r = 0; r < rows.rowCount(); ++r) {
        m_discounts->setItem(r, 0, new QTableWidgetItem(rows.value(r, u"CardType"_s).toString()));
        // FWZK and FWJF are turned into text through Rate::fromDb and aligned right, like numbers.
        auto *factor = new QTableWidgetItem(Rate::fromDb(rows.value(r, u"FWZK"_s)).toString());
        factor->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_discounts->setItem(r, 1, factor);
        auto *ratio = new QTableWidgetItem(Rate::fromDb(rows.value(r, u"FWJF"_s)).toString());
        ratio->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_discounts->setItem(r, 2, ratio);
    }
}

// Picks the exchange kind from the item kind; m_texts.exportName is passed as the start of the
// proposed file name.
void TCatalogItemSetForm::exportItems()
{
    const ExchangeKind &kind =
        m_items.kind() == ItemKind::Service ? ServiceItemExchange() : ProductExchange();
    ExportKind(context(), kind, m_texts.exportName, this);
}

void TCatalogItemSetForm::importItems()
{
    const ExchangeKind &kind =
        m_items.kind() == ItemKind::Service ? ServiceItemExchange() : ProductExchange();
    // The list is reloaded only when ImportKind reports success; the category tree is not rebuilt.
    if (ImportKind(context(), kind, this))
        reload();
}

} // namespace velora
