/*
 * Fills and confirms the service picker. The first constructor wraps
 * CardTypeService::addCountedItems for a card type code into a Store and delegates to the second,
 * which builds the category tree, an eight-column multi-select grid and a pinyin filter. Choosing
 * a category or typing in the filter queries the services again. confirm() collects the codes of
 * the selected rows in grid order and passes them to the Store. On success it keeps the count for
 * addedCount() and accepts the dialog; on failure it shows the message and stays open.
 */
#include "ui/cards/card_set_fw_form.h"

#include "core/money/money.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/ui_context.h"

#include <QLineEdit>
#include <QTableWidget>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

// A check box cell that shows whether a service takes part in discounts or points. It is checked
// only when the stored value converts to 1, so null or any other number shows unchecked.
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
              // A fresh CardTypeService adds the chosen codes to the card type cardCode on each
              // call. ctx.db is captured by reference, so the database object must outlive the
              // form.
              return CardTypeService(db).addCountedItems(cardCode, codes);
          },
          parent)
{
}

TCardSetFWForm::TCardSetFWForm(UiContext &ctx, Store store, QWidget *parent)
    : TTreePickerForm(parent), m_service(ctx.db), m_store(std::move(store))
{
    setWindowTitle(u"服务项目选择"_s);
    setObjectName(u"TCardSetFWForm"_s);

    // Clicking a category lists its services with no pinyin filter, and typing in the filter lists
    // by pinyin over all categories, so the two criteria never combine.
    makeTree(u"categoryTree"_s, u"服务类别"_s, 190,
             [this](const QString &category) { listServices(category, QString()); });
    // If loading the categories fails, the tree stays empty and the window still opens.
    try {
        for (const Record &c : m_service.serviceCategories())
            addTreeNode(c.value(u"BM"_s).toString(), c.value(u"NAME"_s).toString());
    } catch (const DbError &e) {
        MessageBox::error(this, e.message());
    }

    makeGrid(u"serviceGrid"_s, u"服务项目"_s,
             {u"编码"_s, u"名称"_s, u"拼音简码"_s, u"类别"_s, u"单位"_s, u"单价"_s, u"参与打折"_s,
              u"参与积分"_s},
             QAbstractItemView::ExtendedSelection);
    m_filter = makeRowEdit(u"录入拼音简码过滤："_s, u"录入拼音简码过滤"_s);
    layOutFrame(u"确认"_s, [this] { confirm(); });

    connect(m_filter, &QLineEdit::textChanged, this,
            [this](const QString &text) { listServices(QString(), text); });

    listServices(QString(), QString());
    resize(820, 500);
}

void TCardSetFWForm::listServices(const QString &category, const QString &pinyin)
{
    QTableWidget *services = grid();
    // Rows are cleared before the query, so a failed query leaves the grid empty rather than
    // showing the previous list.
    services->setRowCount(0);
    Table rows;
    try {
        rows = m_service.services(category, pinyin);
    } catch (const DbError &e) {
        MessageBox::error(this, e.message());
        return;
    }
    services->setRowCount(rows.rowCount());
    for (int r = 0; r < rows.rowCount(); ++r) {
        const Record s = rows.record(r);
        services->setItem(r, 0, codeCell(s.value(u"BM"_s).toString()));
        services->setItem(r, 1, readOnlyCell(s.value(u"NAME"_s).toString()));
        services->setItem(r, 2, readOnlyCell(s.value(u"FPY"_s).toString()));
        services->setItem(r, 3, readOnlyCell(s.value(u"FLB_C"_s).toString()));
        services->setItem(r, 4, readOnlyCell(s.value(u"FDW_C"_s).toString()));
        QTableWidgetItem *price = readOnlyCell(Money::fromDb(s.value(u"FJG"_s)).toString());
        price->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        services->setItem(r, 5, price);
        services->setItem(r, 6, flagCell(s.value(u"FDZ"_s)));
        services->setItem(r, 7, flagCell(s.value(u"FJF"_s)));
    }
    services->resizeColumnsToContents();
}

void TCardSetFWForm::confirm()
{
    QList<int> rows;
    for (const QModelIndex &index : grid()->selectionModel()->selectedRows())
        rows << index.row();
    // Selected rows come back in selection order; sorting hands the codes to the store in grid
    // order. With nothing selected, the store gets an empty list.
    std::sort(rows.begin(), rows.end());
    QStringList codes;
    for (int r : rows)
        codes << rowCode(r);
    const Result<int> added = m_store(codes);
    // A refusal keeps the dialog open, with addedCount() unchanged.
    if (!added) {
        MessageBox::error(this, added.message);
        return;
    }
    m_added = *added;
    accept();
}

} // namespace velora
