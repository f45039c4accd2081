#include "ui/cashier/sy_check_item_form.h"

#include "core/catalog/catalog_categories.h"
#include "core/catalog/catalog_items.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/ui_context.h"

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

constexpr int CategoryRole = Qt::UserRole;
constexpr int CodeRole = Qt::UserRole;

QTableWidgetItem *cell(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

} // namespace

TSYCheckItemForm::TSYCheckItemForm(UiContext &ctx, ItemKind kind, const QString &caption,
                                   QWidget *parent)
    : TBaseForm(parent)
{
    setWindowTitle(caption);
    const bool services = kind == ItemKind::Service;

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(u"categoryTree"_s);
    m_tree->setAccessibleName(services ? u"服务类别"_s : u"产品类别"_s);
    m_tree->setHeaderHidden(true);
    m_tree->setFixedWidth(190);
    auto *root = new QTreeWidgetItem(m_tree, {u"全部类别"_s});
    root->setData(0, CategoryRole, QString());
    try {
        const CatalogCategories categories(ctx.db, services ? CategoryKind::Service
                                                            : CategoryKind::Product);
        for (const Category &c : categories.list(Qt::DescendingOrder)) {
            auto *node = new QTreeWidgetItem(root, {u"编码："_s + c.code + u" "_s + c.name});
            node->setData(0, CategoryRole, c.code);
        }
        m_items = CatalogItems(ctx.db, kind).list();
    } catch (const DbError &e) {
        MessageBox::error(this, e.message());
    }
    m_tree->expandAll();
    m_tree->setCurrentItem(root);

    m_grid = new QTableWidget(0, 6, this);
    m_grid->setObjectName(u"itemGrid"_s);
    m_grid->setAccessibleName(services ? u"服务项目"_s : u"产品"_s);
    m_grid->setHorizontalHeaderLabels(
        {u"编码"_s, u"条码"_s, u"名称"_s, u"拼音简码"_s, u"类别"_s, u"单位"_s});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->verticalHeader()->setDefaultSectionSize(24);
    m_grid->horizontalHeader()->setStretchLastSection(true);

    m_filter = new QLineEdit(this);
    m_filter->setAccessibleName(u"录入拼音简码过滤："_s);
    auto *filterLabel = new QLabel(u"录入拼音简码过滤："_s, this);
    filterLabel->setBuddy(m_filter);
    auto *filterRow = new QHBoxLayout;
    filterRow->addWidget(filterLabel);
    filterRow->addWidget(m_filter, 1);

    auto *right = new QVBoxLayout;
    right->addLayout(filterRow);
    right->addWidget(m_grid, 1);
    auto *body = new QHBoxLayout;
    body->addWidget(m_tree);
    body->addLayout(right, 1);
    contentLayout()->addLayout(body, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (const QString &text : {u"确认"_s, u"退出"_s}) {
        auto *b = new QPushButton(text, this);
        b->setAccessibleName(text);
        b->setAutoDefault(false);
        b->setMinimumWidth(80);
        buttons->addWidget(b);
        if (text == u"确认")
            connect(b, &QPushButton::clicked, this, &TSYCheckItemForm::confirm);
        else
            connect(b, &QPushButton::clicked, this, &QDialog::reject);
    }
    contentLayout()->addLayout(buttons);

    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        if (item)
            showItems(item->data(0, CategoryRole).toString(), QString());
    });
    connect(m_filter, &QLineEdit::textChanged, this,
            [this](const QString &text) { showItems(QString(), text); });
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { confirm(); });

    showItems(QString(), QString());
    resize(860, 520);
    m_filter->setFocus();
}

void TSYCheckItemForm::showItems(const QString &category, const QString &pinyin)
{
    // The catalogue of a salon is a few hundred rows: filtered here, not
    // read again for every key typed.
    const QString typed = pinyin.trimmed();
    m_grid->setRowCount(0);
    int shown = 0;
    for (int r = 0; r < m_items.rowCount(); ++r) {
        const Record item = m_items.record(r);
        if (!category.isEmpty() && item.value(u"FLB"_s).toString() != category)
            continue;
        if (!typed.isEmpty() &&
            !item.value(u"FPY"_s).toString().contains(typed, Qt::CaseInsensitive))
            continue;
        m_grid->insertRow(shown);
        QTableWidgetItem *code = cell(item.value(u"BM"_s).toString());
        code->setData(CodeRole, item.value(u"BM"_s).toString());
        m_grid->setItem(shown, 0, code);
        m_grid->setItem(shown, 1, cell(item.value(u"FTM"_s).toString()));
        m_grid->setItem(shown, 2, cell(item.value(u"NAME"_s).toString()));
        m_grid->setItem(shown, 3, cell(item.value(u"FPY"_s).toString()));
        m_grid->setItem(shown, 4, cell(item.value(u"FLB_C"_s).toString()));
        m_grid->setItem(shown, 5, cell(item.value(u"FDW_C"_s).toString()));
        ++shown;
    }
    m_grid->resizeColumnsToContents();
}

bool TSYCheckItemForm::selectCode(const QString &code)
{
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        if (m_grid->item(r, 0)->data(CodeRole).toString() == code) {
            m_grid->selectionModel()->select(m_grid->model()->index(r, 0),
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
    for (const QModelIndex &index : m_grid->selectionModel()->selectedRows())
        codes << m_grid->item(index.row(), 0)->data(CodeRole).toString();
    if (codes.isEmpty())
        return;
    m_chosen = codes;
    accept();
}

} // namespace velora
