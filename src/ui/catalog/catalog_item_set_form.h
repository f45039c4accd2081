#pragma once

#include "core/catalog/catalog_categories.h"
#include "core/catalog/catalog_items.h"
#include "ui/widgets/list_edit_form.h"

#include <optional>

QT_BEGIN_NAMESPACE
class QGroupBox;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
QT_END_NAMESPACE

namespace velora {

// The catalogue window shared by services and products: the category tree
// on the left (root "全部类别", nodes "编码：" + code + " " + name) with its
// own "增加", "修改", "删除"; the item list with "增加", "修改", "删除",
// "打印", "导入", "导出", "退出"; and below it the card-type discounts of the
// current item.
class TCatalogItemSetForm : public TListEditForm
{
    Q_OBJECT

public:
    QTreeWidget *categoryTree() const { return m_tree; }
    QPushButton *categoryButton(const QString &caption) const;
    QTableWidget *discountGrid() const { return m_discounts; }

    // Rebuilds the tree (root selected) and lists every item.
    void showAfresh();
    // As a click on a node: the root lists every item, a category its own.
    void showCategory(QTreeWidgetItem *node);

    void addCategory();
    void editCategory();
    void deleteCategory();
    void exportItems();
    void importItems();

protected:
    struct Texts
    {
        QString caption;    // window caption
        QString treeTitle;  // over the tree
        QString listTitle;  // over the list
        QString exportName; // start of the proposed export file name
    };
    TCatalogItemSetForm(UiContext &ctx, ItemKind kind, const Texts &texts,
                        const QList<Column> &columns, QWidget *parent);

    // The editors of the two kinds; true when they stored something.
    virtual bool runCategoryEditor(qint64 id) = 0;
    virtual bool runItemEditor(qint64 id) = 0;

    TableCursor loadRows() override;
    bool openEditor(bool isAdd, const Record &current) override;
    Result<void> removeRow(const Record &current) override;

private:
    void rebuildTree();
    void showDiscounts();
    qint64 currentCategoryId() const;

    CatalogItems m_items;
    CatalogCategories m_categories;
    Texts m_texts;
    std::optional<QString> m_filter; // category code listed; none: every item
    QTreeWidget *m_tree = nullptr;
    QGroupBox *m_treeBox = nullptr;
    QTableWidget *m_discounts = nullptr;
};

} // namespace velora
