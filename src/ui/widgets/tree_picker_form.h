#pragma once

#include "ui/widgets/base_form.h"

#include <QAbstractItemView>
#include <QStringList>

#include <functional>

QT_BEGIN_NAMESPACE
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QTreeWidget;
class QTreeWidgetItem;
QT_END_NAMESPACE

namespace velora {

// Base of the windows that pick rows of a list by category: a tree on the
// left ("全部类别", then a node "编码：<code> <name>" a category), on the
// right a row of the window's own (a filter or a search box) above a
// read-only grid, and at the bottom right the window's confirm button and
// "退出". A row's code rides on its first cell (codeCell, rowCode).
//
// A window makes its parts in the order it wants them made (makeTree,
// makeGrid, makeRowEdit), then lays them out with layOutFrame.
class TTreePickerForm : public TBaseForm
{
    Q_OBJECT

public:
    QTreeWidget *tree() const { return m_tree; }
    QTableWidget *grid() const { return m_grid; }

    // A cell that can be selected but not edited.
    static QTableWidgetItem *readOnlyCell(const QString &text);
    // A read-only cell showing `code` and carrying it as its row's code.
    static QTableWidgetItem *codeCell(const QString &code);

protected:
    explicit TTreePickerForm(QWidget *parent = nullptr);

    // The tree, with "全部类别" as its one top node. A click on a node calls
    // onNode with the node's code, empty for "全部类别".
    void makeTree(const QString &objectName, const QString &accessibleName, int width,
                  std::function<void(const QString &code)> onNode);
    // A category under "全部类别".
    void addTreeNode(const QString &code, const QString &name);
    QTreeWidgetItem *rootNode() const;

    // The grid, a column a header, whole rows selected `selectionMode`.
    void makeGrid(const QString &objectName, const QString &accessibleName,
                  const QStringList &headers, QAbstractItemView::SelectionMode selectionMode);
    // The code carried by the grid's row `row`.
    QString rowCode(int row) const;

    // The row above the grid: `caption` as the label of a line edit that
    // takes the rest of the width. More widgets can follow with
    // rowAbove()->addWidget.
    QLineEdit *makeRowEdit(const QString &caption, const QString &accessibleName);
    QHBoxLayout *rowAbove() const { return m_rowAbove; }

    // Lays the parts out and adds the buttons: `confirmCaption`, which calls
    // onConfirm as does a double click on a row, then "退出", which closes
    // the window choosing nothing.
    void layOutFrame(const QString &confirmCaption, const std::function<void()> &onConfirm);

private:
    QTreeWidget *m_tree = nullptr;
    QTableWidget *m_grid = nullptr;
    QHBoxLayout *m_rowAbove = nullptr;
};

} // namespace velora
