/*
 * Builds and runs the member lookup dialog over MemberSearch. The constructor fills the grid from
 * m_search.list(), and runSearch replaces the rows with m_search.rows(filter) for the chosen key
 * and text. Both pass through showRows, which loads the cursor into the TableModel, reapplies the
 * fixed column widths and makes the first row current. choose reads the current row's CARDNO into
 * m_chosenCardNo and accepts; FindMemberCardNo wraps the dialog and turns any other exit into
 * nullopt. Database errors go to a message box.
 */
#include "ui/widgets/find_vip_info_form.h"

#include "ui/widgets/message_box.h"
#include "ui/widgets/table_model.h"
#include "ui/widgets/ui_context.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

// Object name and accessible name both carry the caption, so tests can find each button by what it
// says.
QPushButton *makeButton(QWidget *parent, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setAccessibleName(caption);
    b->setObjectName(caption);
    // Enter in the value box searches and Enter on a row chooses it; no
    // button answers Enter for them.
    b->setAutoDefault(false);
    return b;
}

} // namespace

TFindVIPInfoForm::TFindVIPInfoForm(UiContext &ctx, QWidget *parent)
    : TBaseForm(parent), m_ctx(ctx), m_search(ctx.db)
{
    setWindowTitle(u"查找会员信息"_s);
    setObjectName(u"TFindVIPInfoForm"_s);

    auto *searchRow = new QHBoxLayout;
    auto *keyLabel = new QLabel(u"查询条件："_s, this);
    m_searchKey = new QComboBox(this);
    m_searchKey->setObjectName(u"searchKey"_s);
    m_searchKey->setAccessibleName(u"查询条件："_s);
    keyLabel->setBuddy(m_searchKey);
    // Each entry stores its MemberSearchKey as int item data; runSearch casts currentData back, so
    // the order of the entries does not matter.
    m_searchKey->addItem(u"顾客姓名"_s, int(MemberSearchKey::Name));
    m_searchKey->addItem(u"顾客电话"_s, int(MemberSearchKey::Phone));
    m_searchKey->addItem(u"会员卡号"_s, int(MemberSearchKey::CardNo));
    m_searchText = new QLineEdit(this);
    m_searchText->setObjectName(u"searchText"_s);
    m_searchText->setAccessibleName(u"关键字"_s);
    m_searchText->setMinimumWidth(200);
    QPushButton *searchButton = makeButton(this, u"查询"_s);
    searchRow->addWidget(keyLabel);
    searchRow->addWidget(m_searchKey);
    searchRow->addWidget(m_searchText, 1);
    searchRow->addWidget(searchButton);
    connect(m_searchText, &QLineEdit::returnPressed, this, &TFindVIPInfoForm::runSearch);
    connect(searchButton, &QPushButton::clicked, this, &TFindVIPInfoForm::runSearch);

    m_grid = new QTableView(this);
    m_grid->setObjectName(u"memberGrid"_s);
    m_grid->setAccessibleName(u"查找会员信息"_s);
    m_model = new TableModel(this);
    // Each column gives the record field, the title, the format and a width in pixels; showRows
    // reapplies the widths after every load.
    m_model->setColumns({
        {u"CARDNO"_s, u"会员卡号"_s, TableModel::Format::Text, 100},
        {u"BM"_s, u"会员编码"_s, TableModel::Format::Text, 70},
        {u"NAME"_s, u"会员姓名"_s, TableModel::Format::Text, 80},
        {u"HYCARD_C"_s, u"会员卡类型"_s, TableModel::Format::Text, 90},
        {u"SEX_C"_s, u"性别"_s, TableModel::Format::Text, 45},
        {u"KST_C"_s, u"卡状态"_s, TableModel::Format::Text, 55},
        {u"KYE"_s, u"卡余额"_s, TableModel::Format::Money, 85},
        {u"KKDATE"_s, u"开卡日期"_s, TableModel::Format::Date, 90},
        {u"TEL"_s, u"联系电话"_s, TableModel::Format::Text, 110},
    });
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setAlternatingRowColors(true);
    // Rows keep a fixed height of 24 pixels.
    m_grid->verticalHeader()->setDefaultSectionSize(24);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // A double click, or Enter on a row.
    connect(m_grid, &QAbstractItemView::activated, this, &TFindVIPInfoForm::choose);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton *chooseButton = makeButton(this, u"选定"_s);
    QPushButton *quitButton = makeButton(this, u"退出"_s);
    buttons->addWidget(chooseButton);
    buttons->addWidget(quitButton);
    connect(chooseButton, &QPushButton::clicked, this, &TFindVIPInfoForm::choose);
    connect(quitButton, &QPushButton::clicked, this, &QDialog::reject);

    contentLayout()->addLayout(searchRow);
    contentLayout()->addWidget(m_grid, 1);
    contentLayout()->addLayout(buttons);
    resize(860, 520);

    // If list() throws, rows stays default-constructed and the window still opens with that.
    TableCursor rows;
    try {
        rows = m_search.list();
    } catch (const DbError &e) {
        MessageBox::error(this, e.message());
    }
    showRows(std::move(rows));
    // Focus starts in the value box so the cashier can type at once.
    m_searchText->setFocus();
}

void TFindVIPInfoForm::showRows(TableCursor rows)
{
    m_model->setCursor(std::move(rows));
    const QList<TableModel::Column> &columns = m_model->columns();
    // Widths go by position: view column c takes the width of columns[c].
    for (int c = 0; c < columns.size(); ++c)
        m_grid->setColumnWidth(c, columns.at(c).width);
    // With row 0 current, Enter or "选定" chooses without a click; with no rows choose finds no
    // valid index and does nothing.
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, 0));
}

void TFindVIPInfoForm::runSearch()
{
    MemberSearch::Filter filter;
    filter.key = MemberSearchKey(m_searchKey->currentData().toInt());
    filter.text = m_searchText->text();
    TableCursor rows;
    try {
        rows = m_search.rows(filter);
    } catch (const DbError &e) {
        MessageBox::error(this, e.message());
        // A failed search keeps the previous rows and leaves the focus where it was.
        return;
    }
    showRows(std::move(rows));
    // On to the rows, where Enter chooses; with none found the value stays
    // to be corrected.
    if (m_model->rowCount() > 0)
        m_grid->setFocus();
    else
        m_searchText->selectAll();
}

void TFindVIPInfoForm::choose()
{
    const QModelIndex current = m_grid->currentIndex();
    // With no current row, for example in an empty grid, the dialog stays open.
    if (!current.isValid())
        return;
    // The card number is read by field name from the record, so it does not depend on the column's
    // position or title.
    m_chosenCardNo = m_model->record(current.row()).value(u"CARDNO"_s).toString();
    accept();
}

std::optional<QString> FindMemberCardNo(UiContext &ctx, QWidget *parent)
{
    // The form lives on the stack; exec() blocks until choose accepts or the window is closed
    // without a choice.
    TFindVIPInfoForm form(ctx, parent);
    if (form.exec() != QDialog::Accepted)
        return std::nullopt;
    return form.chosenCardNo();
}

} // namespace velora
