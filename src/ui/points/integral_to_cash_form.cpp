/*
 * Pays a member's points out as cash. PointsMemberPanel finds the member and emits memberChanged,
 * which resets the fields and shows the largest payout the rate allows. Typing a whole-yuan amount
 * shows the points it costs. The rate is read from settings afresh on each use, and a missing rate
 * closes the window. The payout itself is PointsExchange::exchangeCash, given the card number, the
 * raw text of the cash field and a UiInteraction for any questions. The panel is refreshed after
 * it.
 */
#include "ui/points/integral_to_cash_form.h"

#include "core/points/points_cash_rate.h"
#include "core/points/points_exchange.h"
#include "devices/card_reader.h"
#include "ui/points/points_member_panel.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/ui_context.h"
#include "ui/widgets/ui_interaction.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

// Returns nullopt both when no rate is set and when reading it throws; only the throw shows a
// message here.
std::optional<PointsCashRate> readRate(UiContext &ctx, QWidget *parent)
{
    try {
        return PointsCashRate::fromSettings(ctx.db);
    } catch (const DbError &e) {
        MessageBox::error(parent, e.message());
        return std::nullopt;
    }
}

} // namespace

TIntegralToCashForm::TIntegralToCashForm(UiContext &ctx, QWidget *parent)
    : TBaseForm(parent), m_ctx(ctx)
{
    setWindowTitle(u"积分返现金"_s);
    setObjectName(u"TIntegralToCashForm"_s);

    m_member = new PointsMemberPanel(ctx, this);
    connect(m_member, &PointsMemberPanel::memberChanged, this, &TIntegralToCashForm::memberChanged);

    auto *group = new QGroupBox(u"积分兑换现金"_s, this);
    // The accessible name also becomes the label text in the grid loop below.
    const auto box = [group](const QString &label, bool readOnly) {
        auto *e = new QLineEdit(group);
        e->setAccessibleName(label);
        e->setReadOnly(readOnly);
        e->setAlignment(Qt::AlignRight);
        return e;
    };
    m_limit = box(u"可兑现金："_s, true);
    m_cash = box(u"兑换现金："_s, false);
    m_cash->setObjectName(u"cash"_s);
    m_points = box(u"兑换积分："_s, true);
    connect(m_cash, &QLineEdit::textEdited, this, &TIntegralToCashForm::cashTyped);
    auto *grid = new QGridLayout(group);
    int row = 0;
    for (QLineEdit *e : {m_limit, m_cash, m_points}) {
        auto *label = new QLabel(e->accessibleName(), group);
        label->setBuddy(e);
        grid->addWidget(label, row, 0, Qt::AlignRight);
        grid->addWidget(e, row, 1);
        ++row;
    }
    grid->setColumnStretch(1, 1);

    m_exchange = new QPushButton(u"兑换"_s, this);
    m_exchange->setAccessibleName(m_exchange->text());
    m_exchange->setAutoDefault(false);
    connect(m_exchange, &QPushButton::clicked, this, &TIntegralToCashForm::exchangeCash);
    auto *quit = new QPushButton(u"退出"_s, this);
    quit->setAccessibleName(quit->text());
    quit->setAutoDefault(false);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_exchange);
    buttons->addWidget(quit);
    // Enter in "兑换现金：", the last field, is "兑换".
    setConfirmButton(m_exchange);

    contentLayout()->addWidget(m_member);
    contentLayout()->addWidget(group);
    contentLayout()->addStretch(1);
    contentLayout()->addLayout(buttons);

    auto *f12 = new QShortcut(QKeySequence(Qt::Key_F12), this);
    // F12 reads a card into the member panel from anywhere in the window.
    connect(f12, &QShortcut::activated, m_member, &PointsMemberPanel::readCard);

    // Called once here, so the fields start disabled with 0 until a member is found.
    memberChanged();
    resize(560, 420);
    m_member->cardNoEdit()->setFocus();
}

void TIntegralToCashForm::memberChanged()
{
    // Without a member, the cash field and 兑换 are disabled, the limit is blank and both amounts
    // read 0.
    const bool found = m_member->member().has_value();
    m_exchange->setEnabled(found);
    m_cash->setEnabled(found);
    m_cash->setText(u"0"_s);
    m_points->setText(u"0"_s);
    m_limit->clear();
    if (!found)
        return;
    const std::optional<PointsCashRate> rate = readRate(m_ctx, this);
    if (!rate) {
        MessageBox::info(this, PointsExchange::notPaidOutText());
        // Closed once the question of the find is over.
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    // The payout limit is computed from the member's KJF points.
    m_limit->setText(QString::number(rate->largestPayout(m_member->member()->member.KJF)) +
                     u"元"_s);
    m_cash->setFocus();
    m_cash->selectAll();
}

void TIntegralToCashForm::cashTyped()
{
    // Only a whole number of yuan that costs whole points changes the points.
    bool whole = false;
    // toInt takes only whole numbers, so text such as 12.5 or an empty field leaves the points
    // figure as it was.
    const int yuan = m_cash->text().trimmed().toInt(&whole);
    if (!whole || yuan < 0)
        return;
    const std::optional<PointsCashRate> rate = readRate(m_ctx, this);
    if (!rate)
        return;
    // When the rate gives no point cost for this amount, the previous points figure stays.
    if (const std::optional<qint64> points = rate->pointsFor(yuan))
        m_points->setText(QString::number(*points));
}

void TIntegralToCashForm::exchangeCash()
{
    // 兑换 may be reached by Enter even with no member found, so this guard is needed.
    if (!m_member->member())
        return;
    UiInteraction ui(this);
    const Result<CashExchanged> done =
        PointsExchange(m_ctx.db, m_ctx.clock, m_ctx.cardReader)
            .exchangeCash(m_member->cardNo(), m_cash->text(), ui, m_ctx.userName);
    if (!done) {
        MessageBox::refusal(this, done);
        // A refusal about the cash amount returns to that field. Any other refusal refreshes the
        // member, whose stored state may differ from what is shown.
        if (done.field == u"cash") {
            m_cash->setFocus();
            m_cash->selectAll();
        } else {
            m_member->refresh();
        }
        return;
    }
    // The member as stored; both fields back to 0.
    m_member->refresh();
    MessageBox::info(this, u"操作成功"_s);
}

// Checks for a rate before building the window, so the window never opens without one. A DbError
// is shown instead.
void OpenIntegralToCash(UiContext &ctx, QWidget *parent)
{
    try {
        if (!PointsCashRate::fromSettings(ctx.db)) {
            MessageBox::info(parent, PointsExchange::notPaidOutText());
            return;
        }
    } catch (const DbError &e) {
        MessageBox::error(parent, e.message());
        return;
    }
    TIntegralToCashForm form(ctx, parent);
    form.exec();
}

} // namespace velora
