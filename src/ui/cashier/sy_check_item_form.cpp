/*
 * A picker dialog that lists the catalogue's service or product items beside a category tree and
 * hands back the codes the user selects. The constructor reads the categories and every item of
 * the kind once, keeping the items in m_items. showItems then filters that cached table, by
 * category on a tree click or by pinyin short code as the filter text changes, and refills the
 * grid. confirm collects the selected rows' codes into m_chosen and accepts the dialog. selectCode
 * lets a caller preselect a shown row by its code.
 */
#include "ui/cashier/sy_check_item_form.h"

#include "core/catalog/catalog_categories.h"
#include "core/catalog/catalog_items.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/ui_context.h"

#include <QLineEdit>
#include <QTableWidget>
#include <QTreeWidget>

using namespace Qt::Literals::StringLiterals;

namespace velora {

TSYCheckItemForm::TSYCheckItemForm(UiContext &ctx, ItemKind kind, const QString &caption,
                                   QWidget *parent)
    : TTreePickerForm(parent)
{
    setWindowTitle(caption);
    const bool services = kind == ItemKind::Service;

    // A tree click lists that category with no pinyin filter, so the two filters replace each
    // other rather than combine.
    makeTree(u"categoryTree"_s, services ? u"服务类别"_s : u"产品类别"_s, 190,
             [this](const QString &category) { showItems(category, QString()); });
    // On a database error the message is shown and the dialog still opens with whatever was read
    // before the error.
    try {
        const CatalogCategories categories(ctx.db, services ? CategoryKind::Service
                                                            : CategoryKind::Product);
        for (const Category &c : categories.list(Qt::DescendingOrder))
            addTreeNode(c.code, c.name);
        m_items = CatalogItems(ctx.db, kind).list();
    } catch (const DbError &e) {
        MessageBox::error(this, e.message());
    }
    // Starts on the root node, matching the unfiltered listing made at the end of the constructor.
    tree()->setCurrentItem(rootNode());

    makeGrid(u"itemGrid"_s, services ? u"服务项目"_s : u"产品"_s,
             {u"编码"_s, u"条码"_s, u"名称"_s, u"拼音简码"_s, u"类别"_s, u"单位"_s},
             QAbstractItemView::ExtendedSelection);
    m_filter = makeRowEdit(u"录入拼音简码过滤："_s, u"录入拼音简码过滤："_s);
    layOutFrame(u"确认"_s, [this] { confirm(); });

    // The category argument is empty here, so typing searches every category regardless of the
    // tree selection.
    connect(m_filter, &QLineEdit::textChanged, this,
            [this](const QString &text) { showItems(QString(), text); });

    showItems(QString(), QString());
    resize(860, 520);
    m_filter->setFocus();
}

void TSYCheckItemForm::showItems(const QString &category, const QString &pinyin)
{
    // The catalogue of a salon is a few hundred rows: filtered here, not
    // read again for every key typed.
    const QString typed = pinyin.trimmed();
    QTableWidget *items = grid();
    items->setRowCount(0);
    int shown = 0;
    for (int r = 0; r < m_items.rowCount(); ++r) {
        const Record item = m_items.record(r);
        if (!category.isEmpty() && item.value(u"FLB"_s).toString() != category)
            continue;
        // A case-insensitive substring match: typing "ab" keeps an item whose short code is
        // "XABC".
        if (!typed.isEmpty() &&
            !item.value(u"FPY"_s).toString().contains(typed, Qt::CaseInsensitive))
            continue;
        items->insertRow(shown);
        items->setItem(shown, 0, codeCell(item.value(u"BM"_s).toString()));
        items->setItem(shown, 1, readOnlyCell(item.value(u"FTM"_s).toString()));
        items->setItem(shown, 2, readOnlyCell(item.value(u"NAME"_s).toString()));
        items->setItem(shown, 3, readOnlyCell(item.value(u"FPY"_s).toString()));
        items->setItem(shown, 4, readOnlyCell(item.value(u"FLB_C"_s).toString()));
        items->setItem(shown, 5, readOnlyCell(item.value(u"FDW_C"_s).toString()));
        ++shown;
    }
    items->resizeColumnsToContents();
}

// Adds the first shown row whose code matches to any existing selection; returns false when no
// shown row has it, for example when the filter hides it.
bool TSYCheckItemForm::selectCode(const QString &code)
{
    QTableWidget *items = grid();
    for (int r = 0; r < items->rowCount(); ++r) {
        if (rowCode(r) == code) {
            items->selectionModel()->select(items->model()->index(r, 0),
                                            QItemSelectionModel::Select |
                                                QItemSelectionModel::Rows);
            return true;
        }
    }
    return false;
}

void TSYCheckItemForm::confirm()
{
    // In the order the rows were selected: the lines follow that order.
    QStringList codes;
    for (const QModelIndex &index : grid()->selectionModel()->selectedRows())
        codes << rowCode(index.row());
    // With nothing selected the dialog stays open and m_chosen keeps its previous value.
    if (codes.isEmpty())
        return;
    m_chosen = codes;
    accept();
}

} // namespace velora
