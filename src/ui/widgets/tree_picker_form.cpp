/*
 * Builds the shared parts of a category picker: a tree of category nodes, a read-only grid that
 * selects whole rows, an optional label-and-edit row, and the confirm and quit buttons. Category
 * and row codes ride in item data under Qt::UserRole instead of being parsed from the shown text.
 * A window calls makeTree and makeGrid, and makeRowEdit, before layOutFrame, which reads all three
 * members.
 */
#include "ui/widgets/tree_picker_form.h"

#include "ui/widgets/form_fields.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

// Both roles are Qt::UserRole; they never meet because one is read only on tree items and the
// other only on grid cells.
constexpr int CategoryRole = Qt::UserRole;
constexpr int CodeRole = Qt::UserRole;

} // namespace

TTreePickerForm::TTreePickerForm(QWidget *parent) : TBaseForm(parent) {}

QTableWidgetItem *TTreePickerForm::readOnlyCell(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

QTableWidgetItem *TTreePickerForm::codeCell(const QString &code)
{
    QTableWidgetItem *item = readOnlyCell(code);
    // rowCode reads this role from column 0, so a first cell not made here yields an empty code.
    item->setData(CodeRole, code);
    return item;
}

void TTreePickerForm::makeTree(const QString &objectName, const QString &accessibleName, int width,
                               std::function<void(const QString &code)> onNode)
{
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(objectName);
    m_tree->setAccessibleName(accessibleName);
    m_tree->setHeaderHidden(true);
    m_tree->setFixedWidth(width);
    // Made first, so it is top-level item 0, which rootNode returns and under which addTreeNode
    // hangs every category.
    auto *root = new QTreeWidgetItem(m_tree, {u"全部类别"_s});
    root->setData(0, CategoryRole, QString());
    connect(m_tree, &QTreeWidget::itemClicked, this,
            [onNode = std::move(onNode)](QTreeWidgetItem *item) {
                // The code comes from item data, so a click on the root passes an empty string,
                // meaning all categories.
                if (item)
                    onNode(item->data(0, CategoryRole).toString());
            });
}

void TTreePickerForm::addTreeNode(const QString &code, const QString &name)
{
    // Needs makeTree to have run; the shown text mixes code and name, so the bare code is stored
    // on the item for clicks.
    auto *node = new QTreeWidgetItem(rootNode(), {u"编码："_s + code + u" "_s + name});
    node->setData(0, CategoryRole, code);
}

QTreeWidgetItem *TTreePickerForm::rootNode() const
{
    return m_tree->topLevelItem(0);
}

void TTreePickerForm::makeGrid(const QString &objectName, const QString &accessibleName,
                               const QStringList &headers,
                               QAbstractItemView::SelectionMode selectionMode)
{
    m_grid = new QTableWidget(0, int(headers.size()), this);
    m_grid->setObjectName(objectName);
    m_grid->setAccessibleName(accessibleName);
    m_grid->setHorizontalHeaderLabels(headers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(selectionMode);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->verticalHeader()->setDefaultSectionSize(24);
    m_grid->horizontalHeader()->setStretchLastSection(true);
}

QString TTreePickerForm::rowCode(int row) const
{
    const QTableWidgetItem *item = m_grid->item(row, 0);
    return item ? item->data(CodeRole).toString() : QString();
}

QLineEdit *TTreePickerForm::makeRowEdit(const QString &caption, const QString &accessibleName)
{
    auto *edit = new QLineEdit(this);
    edit->setAccessibleName(accessibleName);
    auto *label = new QLabel(caption, this);
    label->setBuddy(edit);
    // Made without a parent; layOutFrame adds it to the right-hand column, which then owns it, so
    // this must run before layOutFrame.
    m_rowAbove = new QHBoxLayout;
    m_rowAbove->addWidget(label);
    m_rowAbove->addWidget(edit, 1);
    return edit;
}

void TTreePickerForm::layOutFrame(const QString &confirmCaption,
                                  const std::function<void()> &onConfirm)
{
    // Expanded here, after the window has added its nodes, so every category shows without a
    // click.
    m_tree->expandAll();

    auto *right = new QVBoxLayout;
    right->addLayout(m_rowAbove);
    right->addWidget(m_grid, 1);
    auto *body = new QHBoxLayout;
    body->addWidget(m_tree);
    body->addLayout(right, 1);
    contentLayout()->addLayout(body, 1);

    QPushButton *confirm = NamedButton(confirmCaption, this, 80);
    QPushButton *quit = NamedButton(u"退出"_s, this, 80);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(confirm);
    buttons->addWidget(quit);
    contentLayout()->addLayout(buttons);

    connect(confirm, &QPushButton::clicked, this, onConfirm);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    // The double click's row and column are dropped; it acts exactly like the confirm button.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, onConfirm);
}

} // namespace velora
