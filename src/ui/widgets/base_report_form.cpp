/*
 * Builds the shared report window and runs its query cycle. The constructor lays out the tool bar,
 * the date conditions and a read-only grid over a TableModel. "查询" calls runReport, which asks the
 * subclass's computeReport for a Table and, only on success, swaps it into the model, sets
 * m_hasResult, clears any title sort and remembers the dates that produced it. Printing and export
 * read that state: both refuse before a first result, and printing uses the remembered dates
 * rather than the editors' current values. Title clicks sort only after setSortableByTitle(true)
 * and only once a result exists.
 */
#include "ui/widgets/base_report_form.h"

#include "core/base/clock.h"
#include "ui/widgets/busy_cursor.h"
#include "ui/widgets/grid_export.h"
#include "ui/widgets/list_printer.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/ui_context.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

// Both date fields share this setup; the label text becomes the accessible name, so a field is
// found by what the user reads beside it.
QDateEdit *makeDateEdit(const QString &label, const QDate &date, QWidget *parent)
{
    auto *edit = new QDateEdit(date, parent);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(u"yyyy-MM-dd"_s);
    edit->setAccessibleName(label);
    return edit;
}

} // namespace

TBaseReportForm::TBaseReportForm(UiContext &ctx, QWidget *parent) : TBaseForm(parent), m_ctx(ctx)
{
    resize(900, 600);

    m_toolBar = new QToolBar(this);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // widgetForAction may return null; the action then still works, only its button goes without
    // an accessible name.
    const auto addTool = [this](const QString &caption, auto slot) {
        QAction *action = m_toolBar->addAction(caption);
        connect(action, &QAction::triggered, this, slot);
        if (QWidget *button = m_toolBar->widgetForAction(action))
            button->setAccessibleName(caption);
    };
    addTool(u"打印"_s, [this] { printResult(); });
    addTool(u"导出"_s, [this] { exportResult(); });
    addTool(u"退出"_s, [this] { reject(); });
    contentLayout()->addWidget(m_toolBar);

    auto *box = new QGroupBox(u"查询条件"_s, this);
    m_conditions = box;
    m_conditionLayout = new QHBoxLayout(box);
    // Both dates start at the context clock's today, so a first query without changes covers a
    // single day.
    const QDate today = m_ctx.clock.today();
    auto *startLabel = new QLabel(u"起始日期："_s, box);
    m_startEdit = makeDateEdit(startLabel->text(), today, box);
    startLabel->setBuddy(m_startEdit);
    auto *endLabel = new QLabel(u"结束日期："_s, box);
    m_endEdit = makeDateEdit(endLabel->text(), today, box);
    endLabel->setBuddy(m_endEdit);
    auto *queryButton = new QPushButton(u"查询"_s, box);
    queryButton->setAccessibleName(queryButton->text());
    connect(queryButton, &QPushButton::clicked, this, &TBaseReportForm::runReport);
    // Enter on the last condition runs the query.
    setConfirmButton(queryButton);
    m_conditionLayout->addWidget(startLabel);
    m_conditionLayout->addWidget(m_startEdit);
    m_conditionLayout->addWidget(endLabel);
    m_conditionLayout->addWidget(m_endEdit);
    // The stretch keeps "查询" at the right end of the row.
    m_conditionLayout->addStretch(1);
    m_conditionLayout->addWidget(queryButton);
    contentLayout()->addWidget(box);

    m_grid = new QTableView(this);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setAlternatingRowColors(true);
    // Row height follows the font: one line of text plus 8 pixels.
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 8);
    m_result = new TableModel(this);
    m_result->setDictionary(&m_ctx.db);
    m_grid->setModel(m_result);
    contentLayout()->addWidget(m_grid, 1);
    // Header clicks always arrive here; m_sortable decides whether they sort.
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (m_sortable)
            sortByTitle(column);
    });
}

void TBaseReportForm::setSortableByTitle(bool on)
{
    m_sortable = on;
    m_grid->horizontalHeader()->setSectionsClickable(true);
}

void TBaseReportForm::setConditionsVisible(bool visible)
{
    m_conditions->setVisible(visible);
}

void TBaseReportForm::sortByTitle(int column)
{
    // Nothing to sort before the first result; a column outside the model is ignored.
    if (!m_hasResult || column < 0 || column >= m_result->columnCount())
        return;
    // Example: the first click on column 2 sorts ascending, a second click on 2 descending, a
    // third ascending again; a click on column 3 after that starts ascending.
    const Qt::SortOrder order = column == m_sortColumn && m_sortOrder == Qt::AscendingOrder
                                    ? Qt::DescendingOrder
                                    : Qt::AscendingOrder;
    {
        // The braces end the busy cursor as soon as the sort is done.
        BusyCursor busy;
        m_result->sort(column, order);
    }
    // Recorded after sorting, so sortColumn() and sortOrder() describe the rows as shown.
    m_sortColumn = column;
    m_sortOrder = order;
    QHeaderView *header = m_grid->horizontalHeader();
    header->setSortIndicatorShown(true);
    header->setSortIndicator(column, order);
}

TBaseReportForm::~TBaseReportForm() = default;

void TBaseReportForm::setColumns(const QList<TableModel::Column> &columns)
{
    m_result->setColumns(columns);
}

QDate TBaseReportForm::startDate() const
{
    return m_startEdit->date();
}

QDate TBaseReportForm::endDate() const
{
    return m_endEdit->date();
}

void TBaseReportForm::runReport()
{
    // The range is read once, so the dates stored below are the ones this query used, even if the
    // editors change later.
    const ReportRange asked = range();
    Table result;
    try {
        // The busy cursor lives inside the try, so it is restored before any error message
        // appears.
        BusyCursor busy;
        result = computeReport(asked);
    } catch (const DbError &e) {
        MessageBox::error(this, e.message());
        // On a DbError the model, m_hasResult, the sort state and the stored dates stay as they
        // were, so the previous result can still be printed.
        return;
    }
    m_result->setTable(std::move(result));
    m_hasResult = true;
    // A new result comes in the report's own order.
    m_sortColumn = -1;
    m_sortOrder = Qt::AscendingOrder;
    m_grid->horizontalHeader()->setSortIndicatorShown(false);
    // printResult shows these, not startDate() and endDate(), which the user may have changed
    // since.
    m_queriedStart = asked.from();
    m_queriedEnd = asked.to();
    // Column widths are fitted to each new result.
    m_grid->resizeColumnsToContents();
}

bool TBaseReportForm::exportResult()
{
    if (!m_hasResult)
        return false;
    // The proposed name is the window title, an underscore and today as yyyyMMdd, taken from the
    // context clock.
    const QString name = windowTitle() + u'_' + m_ctx.clock.today().toString(u"yyyyMMdd"_s);
    return ExportGridToExcel(m_grid, name, this);
}

bool TBaseReportForm::printResult()
{
    // Unlike export, printing also refuses a result with no rows.
    if (!m_hasResult || m_result->rowCount() == 0)
        return false;
    // A report without conditions covers no dates.
    QStringList lines;
    // isHidden reflects only setConditionsVisible(false); isVisible would also be false while the
    // window itself is not shown.
    if (!m_conditions->isHidden())
        lines << u"起始日期："_s + m_queriedStart.toString(u"yyyy-MM-dd"_s) + u" 至 "_s +
                     m_queriedEnd.toString(u"yyyy-MM-dd"_s);
    return PrintList(m_grid, windowTitle(), m_ctx.printContext(lines), this);
}

} // namespace velora
