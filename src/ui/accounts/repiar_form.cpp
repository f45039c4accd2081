/*
 * Lists the card log rows CardLogHistory finds for a date range and an optional category. Received
 * through Share4 can be edited in their cells through the delegates below. Each edit marks its row
 * pending in InPlaceGridEdits. A pending row is stored through CardLogHistory::save when the
 * cursor leaves it, on "保存", or when query or closing has pending rows stored. m_loading is set
 * around every change the code itself makes to the grid, so those changes count neither as edits
 * nor as leaving a row.
 */
#include "ui/accounts/repiar_form.h"

#include "core/accounts/card_log_history.h"
#include "core/base/clock.h"
#include "ui/widgets/in_place_grid_edits.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/ui_context.h"
#include "ui/widgets/ui_interaction.h"
#include "ui/widgets/widget_amounts.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolBar>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

// IdRole holds the log row's ID on the card number cell. CodeRole holds the employee code on a
// seller cell, whose display text is the name.
constexpr int IdRole = Qt::UserRole;
constexpr int CodeRole = Qt::UserRole + 1;

// An amount typed into its cell: never below zero, with the places the
// column keeps, shown the way money is shown.
class AmountDelegate : public QStyledItemDelegate
{
public:
    AmountDelegate(int decimals, QObject *parent)
        : QStyledItemDelegate(parent), m_decimals(decimals)
    {
    }

    // The cell's double goes through MoneyOfWidget. The debt column, made with zero decimals, uses
    // the plain form with no places; the other columns use the usual money text.
    QString displayText(const QVariant &value, const QLocale &) const override
    {
        const Money m = MoneyOfWidget(value.toDouble());
        return m_decimals == 0 ? m.toPlain(0) : m.toString();
    }
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &) const override
    {
        auto *box = new QDoubleSpinBox(parent);
        // The range keeps typed amounts from going below zero or past eight integer digits. The
        // decimals set how many places a typed value keeps.
        box->setRange(0, 99999999.99);
        box->setDecimals(m_decimals);
        box->setButtonSymbols(QAbstractSpinBox::NoButtons);
        box->setAlignment(Qt::AlignRight);
        return box;
    }

private:
    int m_decimals;
};

// A seller chosen by name; the cell keeps the employee's code.
class SellerDelegate : public QStyledItemDelegate
{
public:
    SellerDelegate(const QHash<QString, QString> &names, QObject *parent)
        : QStyledItemDelegate(parent), m_names(names)
    {
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &) const override
    {
        auto *box = new QComboBox(parent);
        // The blank first entry, with an empty code, lets a seller be cleared. The entries after
        // it are ordered by code, not by name.
        box->addItem(QString(), QString());
        QStringList codes = m_names.keys();
        std::sort(codes.begin(), codes.end());
        for (const QString &code : std::as_const(codes))
            box->addItem(m_names.value(code), code);
        return box;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *box = static_cast<QComboBox *>(editor);
        // findData gives -1 for a code no employee has, and qMax turns that into the blank entry.
        // Committing without another choice then writes an empty code.
        box->setCurrentIndex(qMax(0, box->findData(index.data(CodeRole).toString())));
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        auto *box = static_cast<QComboBox *>(editor);
        // Each setData fires itemChanged, so outside loading the row becomes pending.
        model->setData(index, box->currentData().toString(), CodeRole);
        model->setData(index, box->currentText(), Qt::DisplayRole);
    }

private:
    // Refers to the form's employee map rather than copying it.
    const QHash<QString, QString> &m_names;
};

// Relies on the enum's order: Received is 8 and Share4 is 17, so columns 8 to 17 inclusive are
// editable.
bool editable(int column)
{
    return column >= TRepiarForm::Received && column <= TRepiarForm::Share4;
}

} // namespace

TRepiarForm::TRepiarForm(UiContext &ctx, QWidget *parent) : TBaseForm(parent), m_ctx(ctx)
{
    setObjectName(u"TRepiarForm"_s);
    setWindowTitle(u"修改会员卡历史数据"_s);

    auto *tools = new QToolBar(this);
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Adds a text-only action wired to the slot and gives its toolbar button the caption as
    // accessible name.
    const auto addTool = [&](const QString &caption, auto slot) {
        QAction *action = tools->addAction(caption);
        connect(action, &QAction::triggered, this, slot);
        if (QWidget *b = tools->widgetForAction(action))
            b->setAccessibleName(caption);
    };
    addTool(u"保存"_s, [this] { saveCurrent(); });
    addTool(u"删除"_s, [this] { deleteCurrent(); });
    addTool(u"退出"_s, [this] { close(); });
    contentLayout()->addWidget(tools);

    auto *box = new QGroupBox(u"查询条件"_s, this);
    const QDate today = ctx.clock.today();
    m_start = new QDateEdit(today, box);
    m_end = new QDateEdit(today, box);
    for (QDateEdit *e : {m_start, m_end}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat(u"yyyy-MM-dd"_s);
    }
    m_start->setAccessibleName(u"起始日期："_s);
    m_end->setAccessibleName(u"结束日期："_s);
    m_category = new QComboBox(box);
    m_category->setAccessibleName(u"选择类别："_s);
    m_category->setMinimumContentsLength(4);
    m_category->addItem(QString(), QVariant());
    for (const CardLogHistory::Category &c : CardLogHistory::categories())
        m_category->addItem(c.name, c.code);
    auto *queryButton = new QPushButton(u"查询"_s, box);
    queryButton->setAccessibleName(queryButton->text());
    connect(queryButton, &QPushButton::clicked, this, &TRepiarForm::query);
    setConfirmButton(queryButton);
    auto *conditions = new QHBoxLayout(box);
    for (QWidget *field : std::initializer_list<QWidget *>{m_start, m_end, m_category}) {
        auto *label = new QLabel(field->accessibleName(), box);
        label->setBuddy(field);
        conditions->addWidget(label);
        conditions->addWidget(field);
    }
    conditions->addStretch(1);
    conditions->addWidget(queryButton);
    contentLayout()->addWidget(box);

    // The employees are read once here. After a database error the window still opens, and the
    // seller lists then offer only the blank entry.
    try {
        const Table staff = CardLogHistory(ctx.db, ctx.clock).employees();
        for (int r = 0; r < staff.rowCount(); ++r)
            m_employeeNames.insert(staff.value(r, 0).toString(), staff.value(r, 1).toString());
    } catch (const DbError &e) {
        MessageBox::error(this, e.message());
    }

    m_grid = new QTableWidget(0, ColumnCount, this);
    m_grid->setObjectName(u"logGrid"_s);
    m_grid->setAccessibleName(u"会员卡历史数据"_s);
    m_grid->setHorizontalHeaderLabels({u"会员卡号"_s, u"会员姓名"_s, u"转卡号"_s, u"卡类型"_s,
                                       u"卡余额"_s,   u"卡余次"_s,   u"卡积分"_s, u"卡存款"_s,
                                       u"实际收款"_s, u"欠款"_s,     u"销售1"_s,  u"分享%"_s,
                                       u"销售2"_s,    u"分享%"_s,    u"销售3"_s,  u"分享%"_s,
                                       u"销售4"_s,    u"分享%"_s,    u"日期"_s,   u"操作员"_s});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 8);
    // One two-place delegate serves Received, the four shares, Balance and Credited. Balance and
    // Credited lose their edit flag in query, so there it only formats the text. Debt gets its own
    // zero-place delegate.
    auto *money = new AmountDelegate(2, m_grid);
    m_grid->setItemDelegateForColumn(Received, money);
    m_grid->setItemDelegateForColumn(Debt, new AmountDelegate(0, m_grid));
    auto *sellers = new SellerDelegate(m_employeeNames, m_grid);
    // For i = 2 this is Seller3 (14) and Share3 (15): each seller sits just before its share.
    for (int i = 0; i < 4; ++i) {
        m_grid->setItemDelegateForColumn(Seller1 + 2 * i, sellers);
        m_grid->setItemDelegateForColumn(Share1 + 2 * i, money);
    }
    for (int c : {Balance, Credited})
        m_grid->setItemDelegateForColumn(c, money);
    contentLayout()->addWidget(m_grid, 1);
    m_grid->resizeColumnsToContents();
    m_edits = new InPlaceGridEdits(m_grid);

    // Items set while loading are ignored, so filling the grid marks no row pending.
    connect(m_grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (!m_loading)
            m_edits->markPending(item->row());
    });
    connect(m_grid, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int previousRow, int) { currentRowChanged(row, previousRow); });

    resize(1180, 600);
    m_category->setFocus();
}

void TRepiarForm::query()
{
    // A false answer from confirmClose keeps the current rows and their pending edits, and no
    // query runs.
    if (!m_edits->confirmClose([this] { return storePending(); }))
        return;
    const QVariant code = m_category->currentData();
    const Result<Table> rows =
        CardLogHistory(m_ctx.db, m_ctx.clock)
            .query(ReportRange(m_start->date(), m_end->date()),
                   code.isValid() ? std::optional<int>(code.toInt()) : std::nullopt);
    if (!rows) {
        MessageBox::refusal(this, rows);
        // A refusal about the category puts focus back on the category box.
        if (rows.field == u"category"_s)
            m_category->setFocus();
        return;
    }
    // Held across the whole fill, so the itemChanged and currentCellChanged signals from setItem
    // and setCurrentCell are ignored.
    m_loading = true;
    // Emptying the grid first drops the old items before the pending marks are cleared and the new
    // size is set.
    m_grid->setRowCount(0);
    m_edits->clear();
    m_grid->setRowCount(rows->rowCount());
    // Amounts go into EditRole as the widget double from Money::fromDb, so the delegates edit
    // numbers. Other values are stored as display strings, with a null shown as empty text.
    const auto put = [this](int row, int column, const QVariant &display, bool amount = false) {
        auto *item = new QTableWidgetItem;
        if (amount) {
            item->setData(Qt::EditRole, WidgetValue(Money::fromDb(display)));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        } else {
            item->setData(Qt::DisplayRole, display.isNull() ? QString() : display.toString());
            if (column == Uses || column == Points)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        if (!editable(column))
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        m_grid->setItem(row, column, item);
        return item;
    };
    for (int r = 0; r < rows->rowCount(); ++r) {
        const Record rec = rows->record(r);
        // The row ID travels on the card number cell and is read back by correctionOf.
        put(r, CardNo, rec.value(u"CARDNO"_s))->setData(IdRole, rec.value(u"ID"_s).toLongLong());
        put(r, Name, rec.value(u"KHNAME"_s));
        put(r, Counterpart, rec.value(u"DF_CARDNO"_s));
        put(r, CardType, rec.value(u"HYCARD_C"_s));
        put(r, Balance, rec.value(u"KYE"_s), true);
        put(r, Uses, rec.value(u"KYC"_s).toLongLong());
        // Points are rounded to a whole number for display.
        put(r, Points, qRound64(rec.value(u"KJF"_s).toDouble()));
        put(r, Credited, rec.value(u"KCK"_s), true);
        put(r, Received, rec.value(u"SCK"_s), true);
        put(r, Debt, rec.value(u"KQKM"_s), true);
        const QStringList sellerColumns = {u"SALE_MAN"_s, u"SALE_MAN2"_s, u"SALE_MAN3"_s,
                                           u"SALE_MAN4"_s};
        for (int i = 0; i < 4; ++i) {
            // A seller no employee code names (an older staff card number)
            // shows as stored.
            const QString code = rec.value(sellerColumns.at(i)).toString();
            const QString name = rec.value(sellerColumns.at(i) + u"_C"_s).toString();
            // An empty name from the joined column shows the code itself.
            QTableWidgetItem *seller = put(r, Seller1 + 2 * i, name.isEmpty() ? code : name);
            seller->setData(CodeRole, code);
            put(r, Share1 + 2 * i, rec.value(u"TC%1"_s.arg(i + 1)), true);
        }
        put(r, Date, rec.value(u"MDATE"_s));
        put(r, Operator, rec.value(u"OPT_MAN"_s));
    }
    m_grid->resizeColumnsToContents();
    // Puts the cursor on the first editable cell. It is still inside loading, so this is not
    // treated as leaving a row.
    if (rows->rowCount() > 0)
        m_grid->setCurrentCell(0, Received);
    m_loading = false;
}

CardLogCorrection TRepiarForm::correctionOf(int row) const
{
    const auto amount = [this, row](int column) {
        const QTableWidgetItem *item = m_grid->item(row, column);
        // A missing cell counts as a zero amount.
        return item ? MoneyOfWidget(item->data(Qt::EditRole).toDouble()) : Money();
    };
    CardLogCorrection c;
    // Without a card number cell, the ID keeps its default value.
    if (const QTableWidgetItem *card = m_grid->item(row, CardNo))
        c.id = card->data(IdRole).toLongLong();
    c.received = amount(Received);
    c.debt = amount(Debt);
    for (int i = 0; i < 4; ++i) {
        if (const QTableWidgetItem *seller = m_grid->item(row, Seller1 + 2 * i))
            c.sellers[i] = seller->data(CodeRole).toString();
        c.commissions[i] = amount(Share1 + 2 * i);
    }
    return c;
}

void TRepiarForm::setSeller(int row, int seller, const QString &code)
{
    QTableWidgetItem *item = m_grid->item(row, Seller1 + 2 * seller);
    if (!item)
        return;
    item->setData(CodeRole, code);
    // A code no employee has, or "", shows an empty name. Outside loading the change marks the row
    // pending.
    item->setData(Qt::DisplayRole, m_employeeNames.value(code));
}

bool TRepiarForm::storeRow(int row)
{
    const Result<void> saved =
        CardLogHistory(m_ctx.db, m_ctx.clock).save(correctionOf(row), m_ctx.userName);
    if (!saved) {
        MessageBox::refusal(this, saved);
        // The refused field chooses the cell to return to. "KQKM" goes to Debt. "SALE_MAN3" gives
        // 3 and column 10 + 4 = 14, which is Seller3; a bare "SALE_MAN" gives 0, raised to 1.
        // "TC2" gives Share2 (13). Any other field goes to Received.
        int column = Received;
        if (saved.field == u"KQKM"_s)
            column = Debt;
        else if (saved.field.startsWith(u"SALE_MAN"_s))
            column = Seller1 + 2 * qMax(0, saved.field.mid(8).toInt() - 1);
        else if (saved.field.startsWith(u"TC"_s))
            column = Share1 + 2 * (saved.field.mid(2).toInt() - 1);
        // Moving back while loading keeps currentRowChanged from storing the row a second time.
        m_loading = true;
        m_grid->setCurrentCell(row, column);
        m_loading = false;
        return false;
    }
    // A stored row is no longer pending, so leaving it or closing does not store it again.
    m_edits->markStored(row);
    return true;
}

bool TRepiarForm::storePending()
{
    // Stops at the first refused row, leaving it and any later rows pending.
    for (int r : m_edits->pendingRows()) {
        if (!storeRow(r))
            return false;
    }
    return true;
}

bool TRepiarForm::saveCurrent()
{
    // Commits an editor still open, so a value just typed reaches its item and marks the row
    // before the check.
    m_edits->commitOpenEditor();
    const int row = m_grid->currentRow();
    // An empty grid or an unedited row stores nothing and shows nothing.
    if (row < 0 || !m_edits->isPending(row))
        return true; // nothing edited
    if (!storeRow(row))
        return false;
    MessageBox::info(this, u"操作成功"_s);
    return true;
}

void TRepiarForm::deleteCurrent()
{
    m_edits->commitOpenEditor();
    const int row = m_grid->currentRow();
    if (row < 0)
        return;
    UiInteraction ui(this);
    // A false value, where the user declined, leaves the row in the grid.
    const Result<bool> removed =
        CardLogHistory(m_ctx.db, m_ctx.clock).remove(correctionOf(row).id, ui);
    if (!removed) {
        MessageBox::refusal(this, removed);
        return;
    }
    if (!*removed)
        return;
    // The current cell moves when the row goes; loading keeps that move from being handled as
    // leaving an edited row.
    m_loading = true;
    m_grid->removeRow(row);
    m_loading = false;
}

void TRepiarForm::currentRowChanged(int row, int previousRow)
{
    // Only a real move away from a pending row, outside loading, stores it.
    if (m_loading || row == previousRow || previousRow < 0 || !m_edits->isPending(previousRow))
        return;
    // Leaving an edited row stores it, as a data grid does; a refusal puts
    // the cursor back on it.
    storeRow(previousRow);
}

void TRepiarForm::done(int result)
{
    // The window stays open when confirmClose answers false.
    if (!m_edits->confirmClose([this] { return storePending(); }))
        return;
    TBaseForm::done(result);
}

} // namespace velora
