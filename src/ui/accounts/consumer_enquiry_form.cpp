/*
 * Builds the consumption enquiry dialog: search conditions on top, a slip grid and two tabbed line
 * grids below. query() turns the chosen item, value and dates into a ConsumerEnquiry::slips call
 * and fills m_slips. Selecting the first row then moves the grid's current row, which calls
 * showLines to fill the service and product models for that slip. Enter in the value field runs
 * query through eventFilter, and refusals are shown in a message box and send focus back to the
 * field named.
 */
#include "ui/accounts/consumer_enquiry_form.h"

#include "core/accounts/consumer_enquiry.h"
#include "core/base/clock.h"
#include "core/db/database.h"
#include "ui/widgets/busy_cursor.h"
#include "ui/widgets/form_fields.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/table_model.h"
#include "ui/widgets/ui_context.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTabWidget>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

// All three grids are read-only and select one row at a time, with rows 8 pixels taller than the
// font.
QTableView *grid(TableModel *model, const QString &name, QWidget *parent)
{
    auto *view = new QTableView(parent);
    view->setAccessibleName(name);
    view->setModel(model);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setAlternatingRowColors(true);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 8);
    return view;
}

// The date editors share a popup calendar and the yyyy-MM-dd format.
QDateEdit *dateEdit(const QString &label, const QDate &date, QWidget *parent)
{
    auto *edit = new QDateEdit(date, parent);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(u"yyyy-MM-dd"_s);
    edit->setAccessibleName(label);
    return edit;
}

} // namespace

TConsumerEnquiryForm::TConsumerEnquiryForm(UiContext &ctx, QWidget *parent)
    : TBaseForm(parent), m_ctx(ctx)
{
    setObjectName(u"TConsumerEnquiryForm"_s);
    setWindowTitle(u"顾客消费查询"_s);

    auto *box = new QGroupBox(u"查询条件"_s, this);
    m_item = new QComboBox(box);
    m_item->setAccessibleName(u"查询项目："_s);
    // The blank first entry carries -1 for "no item". Every other entry carries its index into
    // ConsumerEnquiry::items(), which query and the enable rule read back.
    m_item->addItem(QString(), -1);
    const QVector<ConsumerEnquiry::Choice> &items = ConsumerEnquiry::items();
    for (int i = 0; i < items.size(); ++i)
        m_item->addItem(items.at(i).name, i);
    m_value = new QLineEdit(box);
    m_value->setAccessibleName(u"值："_s);
    // The filter lets eventFilter catch Enter in this field.
    m_value->installEventFilter(this);
    // Both ends start on today's date from the context clock, so the default range is a single
    // day.
    const QDate today = ctx.clock.today();
    m_from = dateEdit(u"查询日期："_s, today, box);
    m_to = dateEdit(u"到"_s, today, box);
    QPushButton *queryButton = NamedButton(u"查询"_s, box);
    QPushButton *quit = NamedButton(u"退出"_s, box);
    connect(queryButton, &QPushButton::clicked, this, &TConsumerEnquiryForm::query);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    // "散客" needs no value.
    connect(m_item, &QComboBox::currentIndexChanged, this, [this] {
        // -1, the blank entry, keeps the value field enabled.
        const int at = m_item->currentData().toInt();
        m_value->setEnabled(at < 0 ||
                            ConsumerEnquiry::items().at(at).item != ConsumerEnquiry::Item::WalkIn);
    });

    auto *conditions = new QHBoxLayout(box);
    const auto labelled = [&](const QString &caption, QWidget *field) {
        auto *label = new QLabel(caption, box);
        label->setBuddy(field);
        conditions->addWidget(label);
        conditions->addWidget(field);
    };
    labelled(u"查询项目："_s, m_item);
    labelled(u"值："_s, m_value);
    conditions->addSpacing(12);
    labelled(u"查询日期："_s, m_from);
    labelled(u"到"_s, m_to);
    conditions->addStretch(1);
    conditions->addWidget(queryButton);
    conditions->addWidget(quit);
    contentLayout()->addWidget(box);

    m_slips = new TableModel(this);
    m_slips->setColumns(TableModel::reportColumns(ConsumerEnquiry::slipColumns()));
    m_slipGrid = grid(m_slips, u"消费单据"_s, this);
    m_slipGrid->setObjectName(u"slipGrid"_s);
    contentLayout()->addWidget(m_slipGrid, 3);
    // Moving the current row, including query's own selection of row 0, loads that slip's lines.
    connect(m_slipGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { showLines(current.row()); });

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(u"linePages"_s);
    // The two line models belong to the tab widget, and each page's grid shows one of them.
    m_services = new TableModel(m_pages);
    m_services->setColumns(TableModel::reportColumns(ConsumerEnquiry::serviceLineColumns()));
    m_products = new TableModel(m_pages);
    m_products->setColumns(TableModel::reportColumns(ConsumerEnquiry::productLineColumns()));
    m_pages->addTab(grid(m_services, u"项目消费明细"_s, m_pages), u"项目消费明细"_s);
    m_pages->addTab(grid(m_products, u"购买产品明细"_s, m_pages), u"购买产品明细"_s);
    contentLayout()->addWidget(m_pages, 2);

    resize(1100, 640);
    m_item->setFocus();
}

bool TConsumerEnquiryForm::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in "值：" runs the query rather than moving on.
    if (watched == m_value && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            query();
            // Returning true consumes the key so it does not also move focus.
            return true;
        }
    }
    return TBaseForm::eventFilter(watched, event);
}

void TConsumerEnquiryForm::query()
{
    const int at = m_item->currentData().toInt();
    // Left empty when the blank entry is chosen, which searches without an item.
    std::optional<ConsumerEnquiry::Item> item;
    if (at >= 0)
        item = ConsumerEnquiry::items().at(at).item;
    // Assigned inside the inner block so that the busy cursor is gone before any message box
    // opens.
    Result<Table> found = Result<Table>::refuse(QString());
    {
        BusyCursor busy;
        found = ConsumerEnquiry(m_ctx.db).slips(item, m_value->text(),
                                                ReportRange(m_from->date(), m_to->date()));
    }
    if (!found) {
        // A refusal naming the field "value" puts focus on the value field. Any other refusal puts
        // it on the item box.
        MessageBox::refusal(this, found);
        (found.field == u"value"_s ? static_cast<QWidget *>(m_value) : m_item)->setFocus();
        return;
    }
    // The line pages are emptied first so that a result with no slips does not leave lines of an
    // earlier slip showing.
    m_services->clear();
    m_products->clear();
    m_slips->setTable(*found);
    m_slipGrid->resizeColumnsToContents();
    // Selecting row 0 fires currentRowChanged, which fills the line pages for the first slip.
    if (m_slips->rowCount() > 0)
        m_slipGrid->setCurrentIndex(m_slips->index(0, 0));
}

void TConsumerEnquiryForm::showLines(int row)
{
    const QString slipNo = m_slips->table().value(row, u"DNO"_s).toString();
    // A row without a slip number, such as an empty one, clears both pages instead of querying.
    if (slipNo.isEmpty()) {
        m_services->clear();
        m_products->clear();
        return;
    }
    try {
        ConsumerEnquiry enquiry(m_ctx.db);
        m_services->setTable(enquiry.serviceLines(slipNo));
        m_products->setTable(enquiry.productLines(slipNo));
    } catch (const DbError &e) {
        MessageBox::error(this, e.message());
    }
}

} // namespace velora
