/*
 * Exchanges a member's points for gifts, and undoes earlier exchanges, for the member found in
 * PointsMemberPanel. Two read-only TableModel grids show the gift catalogue and that member's past
 * exchanges. Activating a row, or pressing the button under its grid, runs exchangeGift or
 * undoExchange after a question, both through PointsExchange. After either call, the gift list is
 * read again and the member panel refreshed, whether or not the call succeeded. A successful
 * exchange may print a receipt, depending on the SYPT setting. 保存 only shows a message.
 */
#include "ui/points/integral_to_gift_form.h"

#include "core/points/gift_catalogue.h"
#include "core/points/points_exchange.h"
#include "core/settings/shop_settings.h"
#include "devices/card_reader.h"
#include "ui/points/points_member_panel.h"
#include "ui/receipts/receipt_printer.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/table_model.h"
#include "ui/widgets/ui_context.h"
#include "ui/widgets/ui_interaction.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

// Read-only, whole-row, single-selection grid in which the first column stretches and the others
// fit their contents.
QTableView *makeGrid(const QString &name, TableModel *model, QWidget *parent)
{
    auto *grid = new QTableView(parent);
    grid->setAccessibleName(name);
    grid->setModel(model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setAlternatingRowColors(true);
    grid->verticalHeader()->hide();
    // Names take what is left; figures and dates are read whole.
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    return grid;
}

// autoDefault is off, so a focused button does not take Enter as the dialog's default.
QPushButton *makeButton(const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setAccessibleName(caption);
    b->setAutoDefault(false);
    return b;
}

} // namespace

TIntegralToGiftForm::TIntegralToGiftForm(UiContext &ctx, QWidget *parent)
    : TBaseForm(parent), m_ctx(ctx)
{
    setWindowTitle(u"积分兑换"_s);
    setObjectName(u"TIntegralToGiftForm"_s);

    m_member = new PointsMemberPanel(ctx, this);
    connect(m_member, &PointsMemberPanel::memberChanged, this, &TIntegralToGiftForm::memberChanged);

    m_gifts = new TableModel(this);
    m_gifts->setColumns({{u"NAME"_s, u"名称"_s},
                         {u"COU"_s, u"库存"_s, TableModel::Format::Integer},
                         {u"JF"_s, u"积分"_s, TableModel::Format::Integer}});
    m_giftGrid = makeGrid(u"礼品列表："_s, m_gifts, this);
    m_giftGrid->setObjectName(u"giftGrid"_s);
    m_exchanged = new TableModel(this);
    m_exchanged->setColumns({{u"LPNAME"_s, u"名称"_s},
                             {u"LPCOU"_s, u"库存"_s, TableModel::Format::Integer},
                             {u"DJF"_s, u"积分"_s, TableModel::Format::Integer},
                             {u"MDATE"_s, u"兑换日期"_s, TableModel::Format::DateTime}});
    m_exchangedGrid = makeGrid(u"已兑礼品："_s, m_exchanged, this);
    m_exchangedGrid->setObjectName(u"exchangedGrid"_s);
    // Enter on a row and a double click both "activate" it.
    connect(m_giftGrid, &QAbstractItemView::activated, this, &TIntegralToGiftForm::exchangeGift);
    connect(m_exchangedGrid, &QAbstractItemView::activated, this,
            &TIntegralToGiftForm::undoExchange);

    m_exchangeButton = makeButton(u"兑换"_s, this);
    connect(m_exchangeButton, &QPushButton::clicked, this, &TIntegralToGiftForm::exchangeGift);
    m_undoButton = makeButton(u"取消"_s, this);
    connect(m_undoButton, &QPushButton::clicked, this, &TIntegralToGiftForm::undoExchange);

    const auto column = [this](const QString &caption, QTableView *grid, QPushButton *button) {
        auto *label = new QLabel(caption, this);
        label->setBuddy(grid);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch(1);
        buttons->addWidget(button);
        auto *layout = new QVBoxLayout;
        layout->addWidget(label);
        layout->addWidget(grid, 1);
        layout->addLayout(buttons);
        return layout;
    };
    auto *lists = new QHBoxLayout;
    lists->addLayout(column(u"礼品列表："_s, m_giftGrid, m_exchangeButton), 1);
    lists->addLayout(column(u"已兑礼品："_s, m_exchangedGrid, m_undoButton), 1);

    auto *save = makeButton(u"保存"_s, this);
    connect(save, &QPushButton::clicked, this, &TIntegralToGiftForm::save);
    auto *quit = makeButton(u"退出"_s, this);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(save);
    bottom->addWidget(quit);

    contentLayout()->addWidget(m_member);
    contentLayout()->addLayout(lists, 1);
    contentLayout()->addLayout(bottom);

    auto *f12 = new QShortcut(QKeySequence(Qt::Key_F12), this);
    connect(f12, &QShortcut::activated, m_member, &PointsMemberPanel::readCard);

    // Gifts load once here and whenever an exchange or undo ends. memberChanged then sets what is
    // enabled.
    loadGifts();
    memberChanged();
    resize(820, 600);
    m_member->cardNoEdit()->setFocus();
}

void TIntegralToGiftForm::loadGifts()
{
    // The current row number is kept across the reload and clamped to the new row count. For
    // example, row 5 with 3 gifts left becomes row 2, and an invalid index with row -1 becomes row
    // 0.
    const QModelIndex current = m_giftGrid->currentIndex();
    try {
        m_gifts->setTable(GiftCatalogue(m_ctx.db).list());
    } catch (const DbError &e) {
        m_gifts->clear();
        MessageBox::error(this, e.message());
    }
    if (m_gifts->rowCount() > 0)
        m_giftGrid->setCurrentIndex(
            m_gifts->index(qBound(0, current.row(), m_gifts->rowCount() - 1), 0));
}

void TIntegralToGiftForm::memberChanged()
{
    const bool found = m_member->member().has_value();
    // Without a member, the exchange list and both buttons are disabled; the gift list stays
    // usable for browsing.
    m_exchangedGrid->setEnabled(found);
    m_exchangeButton->setEnabled(found);
    m_undoButton->setEnabled(found);
    if (!found) {
        m_exchanged->clear();
        return;
    }
    try {
        m_exchanged->setTable(
            PointsExchange(m_ctx.db, m_ctx.clock).giftExchanges(m_member->cardNo()));
    } catch (const DbError &e) {
        m_exchanged->clear();
        MessageBox::error(this, e.message());
    }
    if (m_exchanged->rowCount() > 0)
        m_exchangedGrid->setCurrentIndex(m_exchanged->index(m_exchanged->rowCount() - 1, 0));
    m_giftGrid->setFocus();
}

void TIntegralToGiftForm::exchangeGift()
{
    const QModelIndex current = m_giftGrid->currentIndex();
    // Both activation and the button land here, so a missing member or row is ignored quietly.
    if (!m_member->member() || !current.isValid())
        return;
    if (!MessageBox::ask(this, u"您是否确定兑换此礼品"_s))
        return;
    // The gift id comes from the record's ID field, which is not one of the shown columns.
    const qint64 giftId = m_gifts->record(current.row()).value(u"ID"_s).toLongLong();
    UiInteraction ui(this);
    const Result<GiftExchanged> done =
        PointsExchange(m_ctx.db, m_ctx.clock, m_ctx.cardReader)
            .exchangeGift(m_member->cardNo(), giftId, ui, m_ctx.userName);
    // Whatever happened, the lists show the database as it now is.
    loadGifts();
    m_member->refresh();
    if (!done) {
        MessageBox::refusal(this, done);
        return;
    }
    // A receipt is printed only for an exchange that succeeded.
    printReceipt(*done.value);
}

// Reads SYPT to decide whether to print. A setting that cannot be read, or a failed print, is only
// warned about; the exchange stays stored either way.
void TIntegralToGiftForm::printReceipt(const GiftExchanged &exchange)
{
    // The exchange is stored: a receipt that cannot be printed is only told.
    QString mode;
    try {
        mode = GetSetting(m_ctx.db, u"SYPT"_s);
    } catch (const DbError &e) {
        MessageBox::warn(this, e.message());
        return;
    }
    // SYPT 2 never prints, 1 always prints, and any other value asks 是否打印小票.
    if (mode == u"2" || (mode != u"1" && !MessageBox::ask(this, u"是否打印小票"_s)))
        return;
    const Result<ReceiptJob> job = PointsExchange(m_ctx.db, m_ctx.clock).giftReceipt(exchange);
    // A refused receipt job becomes a refused print, so one warning covers both failures.
    const Result<void> printed =
        job ? PrintReceipt(m_ctx, *job) : Result<void>::refuse(job.message);
    if (!printed)
        MessageBox::warn(this, printed.message);
}

void TIntegralToGiftForm::undoExchange()
{
    const QModelIndex current = m_exchangedGrid->currentIndex();
    if (!m_member->member() || !current.isValid())
        return;
    if (!MessageBox::ask(this, u"您是否确定取消兑换此礼品"_s))
        return;
    // The id is the exchange record's own ID, taken from the selected row of the exchanges list.
    const qint64 id = m_exchanged->record(current.row()).value(u"ID"_s).toLongLong();
    UiInteraction ui(this);
    const Result<qint64> undone = PointsExchange(m_ctx.db, m_ctx.clock, m_ctx.cardReader)
                                      .undoGiftExchange(m_member->cardNo(), id, ui);
    // Lists and panel are refreshed before any refusal is shown, as in exchangeGift.
    loadGifts();
    m_member->refresh();
    if (!undone)
        MessageBox::refusal(this, undone);
}

void TIntegralToGiftForm::save()
{
    // Each exchange and undo is already stored when made, so 保存 only confirms.
    MessageBox::info(this, u"积分兑换完毕"_s);
}

} // namespace velora
