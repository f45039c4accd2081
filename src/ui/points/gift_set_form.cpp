/*
 * Edits the gift catalogue in place. A QStandardItemModel holds one row per gift read through
 * GiftCatalogue, and the name cell carries the stored id and the stock the row was read with as
 * item data. A user edit marks its row pending in InPlaceGridEdits. Every change the code makes to
 * the model raises m_loading, so its own writes are never taken as edits. A pending row is stored
 * when the current row moves off it, on 保存, or through confirmClose when the window closes. 保存
 * first stores the current row, then every other pending row, before reload reads the list again.
 */
#include "ui/points/gift_set_form.h"

#include "core/points/gift_catalogue.h"
#include "ui/widgets/in_place_grid_edits.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/ui_context.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

constexpr int kIdRole = Qt::UserRole;        // BASE_LP.ID, 0 for a row not stored yet
constexpr int kStockRole = Qt::UserRole + 1; // the stock the row was read with
// The values are also the model's column indexes, and storeRow maps a refused field onto one of
// them.
enum Column { Name, Price, Points, Stock };

// Right-aligned cell for the three numeric columns. Its text stays as typed until
// GiftCatalogue::parse reads it in storeRow.
QStandardItem *numberItem(const QString &text)
{
    auto *item = new QStandardItem(text);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace

TGiftSetForm::TGiftSetForm(UiContext &ctx, QWidget *parent) : TBaseForm(parent), m_ctx(ctx)
{
    setWindowTitle(u"礼品设置"_s);
    setObjectName(u"TGiftSetForm"_s);

    // Four columns, in the order of Column.
    m_model = new QStandardItemModel(0, 4, this);
    m_model->setHorizontalHeaderLabels({u"名称"_s, u"价格"_s, u"兑换积分"_s, u"库存"_s});
    m_grid = new QTableView(this);
    m_grid->setObjectName(u"giftGrid"_s);
    m_grid->setAccessibleName(u"礼品"_s);
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Single-cell selection plus AnyKeyPressed lets typing into a cell start editing it straight
    // away.
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    m_grid->verticalHeader()->setDefaultSectionSize(24);
    m_grid->horizontalHeader()->setSectionResizeMode(Name, QHeaderView::Stretch);
    for (int c : {Price, Points, Stock})
        m_grid->setColumnWidth(c, 90);
    m_edits = new InPlaceGridEdits(m_grid);

    // Only changes made while m_loading is false count as edits. Loads, appended rows and the
    // rewrite after a save all raise it, so those rows stay unmarked.
    connect(m_model, &QStandardItemModel::itemChanged, this, [this](QStandardItem *item) {
        if (!m_loading)
            m_edits->markPending(item->row());
    });
    // Moving the current row calls rowLeft, which stores the row just left if it holds an edit.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TGiftSetForm::rowLeft);

    auto *buttons = new QHBoxLayout;
    const auto button = [this, buttons](const QString &caption, void (TGiftSetForm::*slot)()) {
        auto *b = new QPushButton(caption, this);
        b->setAccessibleName(caption);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
    };
    button(u"添加"_s, &TGiftSetForm::appendRow);
    button(u"保存"_s, &TGiftSetForm::saveRow);
    button(u"删除"_s, &TGiftSetForm::deleteRow);
    auto *quit = new QPushButton(u"退出"_s, this);
    quit->setAccessibleName(quit->text());
    quit->setAutoDefault(false);
    // reject ends in done, so 退出 also goes through the unsaved-edit check.
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(quit);
    buttons->addStretch();

    contentLayout()->addLayout(buttons);
    contentLayout()->addWidget(m_grid, 1);
    resize(560, 440);
    reload();
}

// Reads every gift again, drops the grid and its pending marks, and makes the row of keepId
// current. When keepId is 0 or not found, the first row is current. On a DbError the message is
// shown and the grid ends up empty, because gifts stays empty.
void TGiftSetForm::reload(qint64 keepId)
{
    QVector<Gift> gifts;
    try {
        gifts = GiftCatalogue(m_ctx.db).gifts();
    } catch (const DbError &e) {
        MessageBox::error(this, e.message());
    }
    m_loading = true;
    m_model->setRowCount(0);
    // Pending marks are row numbers, which no longer match once the rows are rebuilt.
    m_edits->clear();
    int keepRow = 0;
    for (const Gift &g : gifts) {
        auto *name = new QStandardItem(g.name);
        name->setData(g.id, kIdRole);
        name->setData(g.stock, kStockRole);
        // The row count before the append is the index this gift will get. For example, keepId 7
        // found as the third gift gives keepRow 2.
        if (g.id == keepId)
            keepRow = m_model->rowCount();
        m_model->appendRow({name, numberItem(g.price.toString()),
                            numberItem(QString::number(g.points)),
                            numberItem(QString::number(g.stock))});
    }
    m_loading = false;
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(keepRow, 0));
}

// Parses the four cell texts and saves the gift with the row's id and read stock. On success it
// rewrites the row from the stored gift and clears the row's pending mark.
bool TGiftSetForm::storeRow(int row)
{
    QStandardItem *name = m_model->item(row, Name);
    const Result<Gift> parsed =
        GiftCatalogue::parse(name->text(), m_model->item(row, Price)->text(),
                             m_model->item(row, Points)->text(), m_model->item(row, Stock)->text());
    // A parse refusal is carried into saved, so the branch below reports both kinds of refusal the
    // same way.
    Result<qint64> saved = Result<qint64>::refusedAs(parsed);
    if (parsed) {
        Gift g = *parsed.value;
        g.id = name->data(kIdRole).toLongLong();
        saved = GiftCatalogue(m_ctx.db).save(g, name->data(kStockRole).toLongLong());
    }
    if (!saved) {
        MessageBox::refusal(this, saved);
        // The refusal's field picks the cell to return to: JG goes to Price, JF to Points, COU to
        // Stock, and anything else to Name.
        const int column = saved.field == u"JG"    ? Price
                           : saved.field == u"JF"  ? Points
                           : saved.field == u"COU" ? Stock
                                                   : Name;
        // With m_loading raised, rowLeft ignores this move and does not try to store the same row
        // a second time.
        m_loading = true;
        m_grid->setCurrentIndex(m_model->index(row, column));
        m_loading = false;
        return false;
    }
    // The row as stored, so that the next save moves the stock from here.
    std::optional<Gift> stored;
    try {
        stored = GiftCatalogue(m_ctx.db).find(*saved);
    } catch (const DbError &) {
        // Stored all the same; the row shows what was typed.
    }
    m_loading = true;
    // The id is written even when find failed, so the row is no longer treated as one not stored
    // yet.
    name->setData(*saved, kIdRole);
    if (stored) {
        name->setText(stored->name);
        name->setData(stored->stock, kStockRole);
        m_model->item(row, Price)->setText(stored->price.toString());
        m_model->item(row, Points)->setText(QString::number(stored->points));
        m_model->item(row, Stock)->setText(QString::number(stored->stock));
    }
    m_loading = false;
    // The writes above happened under m_loading and did not mark the row, so the row is marked
    // stored here.
    m_edits->markStored(row);
    return true;
}

// Stops at the first row that fails. That row's refusal has been shown, the cursor sits on it, and
// later rows stay pending.
bool TGiftSetForm::storePending()
{
    for (int row : m_edits->pendingRows()) {
        if (!storeRow(row))
            return false;
    }
    return true;
}

void TGiftSetForm::rowLeft(const QModelIndex &current, const QModelIndex &previous)
{
    // Leaving an edited row stores it, as the grid of a table does.
    if (m_loading || !previous.isValid() || previous.row() == current.row())
        return;
    // The result is ignored: on a refusal, storeRow has already told the user and moved the cursor
    // back.
    if (m_edits->isPending(previous.row()))
        storeRow(previous.row());
}

void TGiftSetForm::appendRow()
{
    // Commits any open editor first, so text being typed lands in its own row before a new row is
    // added.
    m_edits->commitOpenEditor();
    auto *name = new QStandardItem(QString());
    // Id 0 and stock 0 mark a row that exists only in the grid.
    name->setData(0, kIdRole);
    name->setData(0, kStockRole);
    // The appended empty row is not pending until the user types into it.
    m_loading = true;
    m_model->appendRow({name, numberItem(QString()), numberItem(QString()), numberItem(QString())});
    m_loading = false;
    const QModelIndex index = m_model->index(m_model->rowCount() - 1, Name);
    // Moving here fires rowLeft, which stores the row just left if it was edited.
    m_grid->setCurrentIndex(index);
    m_grid->edit(index);
}

void TGiftSetForm::saveRow()
{
    m_edits->commitOpenEditor();
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid())
        return;
    if (!storeRow(current.row()))
        return;
    // The id is read after storeRow, so a new row yields the id it was just given.
    const qint64 keepId = m_model->item(current.row(), Name)->data(kIdRole).toLongLong();
    // Reading the list again must not lose another row's edit.
    if (!storePending())
        return;
    // Reloading with keepId keeps the saved gift as the current row.
    reload(keepId);
}

void TGiftSetForm::deleteRow()
{
    m_edits->commitOpenEditor();
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid())
        return;
    if (!MessageBox::ask(this, u"是否删除这条记录"_s))
        return;
    const qint64 id = m_model->item(current.row(), Name)->data(kIdRole).toLongLong();
    // A row with id 0 is removed without touching the database.
    if (id == 0) {
        // Never stored: only the grid has it.
        m_loading = true;
        m_model->removeRow(current.row());
        m_loading = false;
        return;
    }
    // A refused delete leaves the row in place, with the refusal shown.
    const Result<void> st = GiftCatalogue(m_ctx.db).remove(id);
    if (!st.ok()) {
        MessageBox::refusal(this, st);
        return;
    }
    // Only this row goes: the other rows keep their edits.
    m_loading = true;
    m_model->removeRow(current.row());
    m_loading = false;
}

void TGiftSetForm::done(int result)
{
    // confirmClose receives storePending as the way to store. When it returns false, the dialog
    // stays open.
    if (!m_edits->confirmClose([this] { return storePending(); }))
        return;
    TBaseForm::done(result);
}

} // namespace velora
