/*
 * Edits the phone book in place in a two-column grid of contact and number, backed by a
 * QStandardItemModel whose contact item carries the stored id. A cell change marks its row pending
 * in InPlaceGridEdits. A pending row is written through PhoneBook when the cursor leaves it, on
 * 保存, and through the close confirmation. m_loading is raised around each programmatic model or
 * cursor change, so that change neither marks rows pending nor triggers the leave-row store. After
 * a delete or a save the whole list is read again.
 */
#include "ui/catalog/tel_form.h"

#include "core/catalog/phone_book.h"
#include "core/db/database.h"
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

constexpr int kIdRole = Qt::UserRole; // BASE_TEL.ID, 0 for a row not stored yet

} // namespace

TTelForm::TTelForm(UiContext &ctx, QWidget *parent) : TBaseForm(parent), m_ctx(ctx)
{
    setWindowTitle(u"常用电话号码设定"_s);

    m_model = new QStandardItemModel(0, 2, this);
    m_model->setHorizontalHeaderLabels({u"联系人"_s, u"电话"_s});
    m_grid = new QTableView(this);
    m_grid->setObjectName(u"telGrid"_s);
    m_grid->setAccessibleName(u"常用电话号码"_s);
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    m_grid->verticalHeader()->setDefaultSectionSize(24);
    // Names and numbers are read whole, never cut at a fixed width.
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_edits = new InPlaceGridEdits(m_grid);

    // Only user edits count: reloads, appended rows and the id written back by storeRow all run
    // with m_loading set.
    connect(m_model, &QStandardItemModel::itemChanged, this, [this](QStandardItem *item) {
        if (!m_loading)
            m_edits->markPending(item->row());
    });
    // Each cursor move between rows lets rowLeft store the row being left.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TTelForm::rowLeft);

    auto *buttons = new QHBoxLayout;
    // Makes a button wired to the given member; autoDefault is off so that Enter in the grid does
    // not press a button.
    const auto button = [this, buttons](const QString &caption, void (TTelForm::*slot)()) {
        auto *b = new QPushButton(caption, this);
        b->setAccessibleName(caption);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
    };
    button(u"增加"_s, &TTelForm::appendRow);
    button(u"删除"_s, &TTelForm::deleteRow);
    button(u"保存"_s, &TTelForm::saveRow);
    // QDialog::reject ends in done, so 退出 passes through the unsaved-edit check.
    button(u"退出"_s, &TTelForm::reject);
    buttons->addStretch();

    contentLayout()->addLayout(buttons);
    contentLayout()->addWidget(m_grid, 1);
    resize(360, 420);
    reload();
}

void TTelForm::reload(qint64 keepId)
{
    QVector<PhoneEntry> entries;
    // A failed read shows the error and leaves entries empty, so the grid below is emptied.
    try {
        entries = PhoneBook(m_ctx.db).entries();
    } catch (const DbError &e) {
        MessageBox::error(this, e.message());
    }
    // The flag is raised while the model is rebuilt, so no change made during it counts as an
    // edit.
    m_loading = true;
    m_model->setRowCount(0);
    // Pending marks are row numbers and would otherwise point into the refilled list.
    m_edits->clear();
    // When no entry has keepId, the first row becomes current; e.g. reload(12) with id 12 third in
    // the list selects row 2.
    int keepRow = 0;
    for (const PhoneEntry &e : entries) {
        auto *name = new QStandardItem(e.name);
        name->setData(e.id, kIdRole);
        if (e.id == keepId)
            keepRow = m_model->rowCount();
        m_model->appendRow({name, new QStandardItem(e.tel)});
    }
    m_loading = false;
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(keepRow, 0));
}

bool TTelForm::storeRow(int row)
{
    QStandardItem *name = m_model->item(row, 0);
    PhoneEntry entry;
    // The id is 0 for a row added in the grid; the id returned by the save replaces it.
    entry.id = name->data(kIdRole).toLongLong();
    entry.name = name->text();
    entry.tel = m_model->item(row, 1)->text();
    const Result<qint64> saved = PhoneBook(m_ctx.db).save(entry);
    if (!saved) {
        MessageBox::error(this, saved.message);
        return false;
    }
    // Writing the id emits itemChanged, and without the flag the row just stored would be marked
    // pending again.
    m_loading = true;
    name->setData(*saved, kIdRole);
    m_loading = false;
    m_edits->markStored(row);
    return true;
}

bool TTelForm::storePending()
{
    // Rows are stored in the order pendingRows gives; the first refusal stops the loop and leaves
    // the later rows pending.
    for (int row : m_edits->pendingRows()) {
        if (!storeRow(row)) {
            // Back to the refused row, without storing the row left.
            m_loading = true;
            m_grid->setCurrentIndex(m_model->index(row, 0));
            m_loading = false;
            return false;
        }
    }
    return true;
}

void TTelForm::rowLeft(const QModelIndex &current, const QModelIndex &previous)
{
    // Leaving an edited row stores it, as the grid of a table does.
    if (m_loading || !previous.isValid() || previous.row() == current.row())
        return;
    // Only an edited row is written. On a refusal the error is shown, the cursor stays on the new
    // row and the edit stays pending.
    if (m_edits->isPending(previous.row()))
        storeRow(previous.row());
}

void TTelForm::appendRow()
{
    // The open editor is committed first, so its text is in the model before any rows change.
    m_edits->commitOpenEditor();
    // Empty texts rather than none, so that an editor closed without typing
    // is no edit.
    auto *name = new QStandardItem(QString());
    // Id 0 marks the row as never stored, which deleteRow relies on.
    name->setData(0, kIdRole);
    m_loading = true;
    m_model->appendRow({name, new QStandardItem(QString())});
    m_loading = false;
    const QModelIndex index = m_model->index(m_model->rowCount() - 1, 0);
    m_grid->setCurrentIndex(index);
    // The editor opens on the contact cell at once; the row is stored only after one of its cells
    // changes.
    m_grid->edit(index);
}

void TTelForm::deleteRow()
{
    m_edits->commitOpenEditor();
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid())
        return;
    if (!MessageBox::ask(this, u"是否删除这条记录"_s))
        return;
    const qint64 id = m_model->item(current.row(), 0)->data(kIdRole).toLongLong();
    if (id == 0) {
        // Never stored: only the grid has it.
        m_loading = true;
        m_model->removeRow(current.row());
        m_loading = false;
        return;
    }
    // A stored row is removed through PhoneBook; on success the list is read again and the first
    // row becomes current.
    const Result<void> st = PhoneBook(m_ctx.db).remove(id);
    if (!st.ok()) {
        MessageBox::error(this, st.message);
        return;
    }
    reload();
}

void TTelForm::saveRow()
{
    m_edits->commitOpenEditor();
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid())
        return;
    // The row is stored first, so a new row has its id when keepId is read; e.g. a new row saved
    // as id 12 is reselected after the reload.
    if (!storeRow(current.row()))
        return;
    const qint64 keepId = m_model->item(current.row(), 0)->data(kIdRole).toLongLong();
    // Reading the list again must not lose another row's edit.
    if (!storePending())
        return;
    reload(keepId);
}

void TTelForm::done(int result)
{
    // When confirmClose returns false, the base done is skipped and the window stays open.
    if (!m_edits->confirmClose([this] { return storePending(); }))
        return;
    TBaseForm::done(result);
}

} // namespace velora
