#include "ui/cards/card_set_fw_form.h"

#include "core/money/money.h"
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

#include <algorithm>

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

QTableWidgetItem *flagCell(const QVariant &flag)
{
    auto *item = new QTableWidgetItem;
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setCheckState(flag.toInt() == 1 ? Qt::Checked : Qt::Unchecked);
    return item;
}

} // namespace

TCardSetFWForm::TCardSetFWForm(UiContext &ctx, const QString &cardCode, QWidget *parent)
    : TCardSetFWForm(
          ctx,
          [&db = ctx.db, cardCode](const QStringList &codes) {
              return CardTypeService(db).addCountedItems(cardCode, codes);
          },
          parent)
{
}

TCardSetFWForm::TCardSetFWForm(UiContext &ctx, Store store, QWidget *parent)
    : TBaseForm(parent), m_service(ctx.db), m_store(std::move(store))
{
    setWindowTitle(u"服务项目选择"_s);
    setObjectName(u"TCardSetFWForm"_s);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(u"categoryTree"_s);
    m_tree->setAccessibleName(u"服务类别"_s);
    m_tree->setHeaderHidden(true);
    m_tree->setFixedWidth(190);
    auto *root = new QTreeWidgetItem(m_tree, {u"全部类别"_s});
    root->setData(0, CategoryRole, QString());
    try {
        for (const Record &c : m_service.serviceCategories()) {
            const QString code = c.value(u"BM"_s).toString();
            auto *node = new QTreeWidgetItem(
                root, {u"编码："_s + code + u" "_s + c.value(u"NAME"_s).toString()});
            node->setData(0, CategoryRole, code);
        }
    } catch (const DbError &e) {
        MessageBox::error(this, e.message());
    }
    m_tree->expandAll();

    m_grid = new QTableWidget(0, 8, this);
    m_grid->setObjectName(u"serviceGrid"_s);
    m_grid->setAccessibleName(u"服务项目"_s);
    m_grid->setHorizontalHeaderLabels({u"编码"_s, u"名称"_s, u"拼音简码"_s, u"类别"_s, u"单位"_s,
                                       u"单价"_s, u"参与打折"_s, u"参与积分"_s});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->verticalHeader()->setDefaultSectionSize(24);
    m_grid->horizontalHeader()->setStretchLastSection(true);

    m_filter = new QLineEdit(this);
    m_filter->setAccessibleName(u"录入拼音简码过滤"_s);
    auto *filterRow = new QHBoxLayout;
    filterRow->addWidget(new QLabel(u"录入拼音简码过滤："_s, this));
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
    for (const QString &caption : {u"确认"_s, u"退出"_s}) {
        auto *b = new QPushButton(caption, this);
        b->setAccessibleName(caption);
        b->setAutoDefault(false);
        b->setMinimumWidth(80);
        buttons->addWidget(b);
        if (caption == u"确认")
            connect(b, &QPushButton::clicked, this, &TCardSetFWForm::confirm);
        else
            connect(b, &QPushButton::clicked, this, &QDialog::reject);
    }
    contentLayout()->addLayout(buttons);

    connect(m_tree, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { nodeClicked(item); });
    connect(m_filter, &QLineEdit::textChanged, this,
            [this](const QString &text) { listServices(QString(), text); });
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { confirm(); });

    listServices(QString(), QString());
    resize(820, 500);
}

void TCardSetFWForm::nodeClicked(QTreeWidgetItem *item)
{
    if (!item)
        return;
    listServices(item->data(0, CategoryRole).toString(), QString());
}

void TCardSetFWForm::listServices(const QString &category, const QString &pinyin)
{
    m_grid->setRowCount(0);
    Table rows;
    try {
        rows = m_service.services(category, pinyin);
    } catch (const DbError &e) {
        MessageBox::error(this, e.message());
        return;
    }
    m_grid->setRowCount(rows.rowCount());
    for (int r = 0; r < rows.rowCount(); ++r) {
        const Record s = rows.record(r);
        QTableWidgetItem *code = cell(s.value(u"BM"_s).toString());
        code->setData(CodeRole, s.value(u"BM"_s).toString());
        m_grid->setItem(r, 0, code);
        m_grid->setItem(r, 1, cell(s.value(u"NAME"_s).toString()));
        m_grid->setItem(r, 2, cell(s.value(u"FPY"_s).toString()));
        m_grid->setItem(r, 3, cell(s.value(u"FLB_C"_s).toString()));
        m_grid->setItem(r, 4, cell(s.value(u"FDW_C"_s).toString()));
        QTableWidgetItem *price = cell(Money::fromDb(s.value(u"FJG"_s)).toString());
        price->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_grid->setItem(r, 5, price);
        m_grid->setItem(r, 6, flagCell(s.value(u"FDZ"_s)));
        m_grid->setItem(r, 7, flagCell(s.value(u"FJF"_s)));
    }
    m_grid->resizeColumnsToContents();
}

void TCardSetFWForm::confirm()
{
    QList<int> rows;
    for (const QModelIndex &index : m_grid->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    QStringList codes;
    for (int r : rows)
        codes << m_grid->item(r, 0)->data(CodeRole).toString();
    const Result<int> added = m_store(codes);
    if (!added) {
        MessageBox::error(this, added.message);
        return;
    }
    m_added = *added;
    accept();
}

} // namespace velora
