/*
 * Builds the settlement dialog as a grid of amount boxes and labels over a PaymentEntry, which
 * holds every figure. Each editable box is wired so that typing calls a setter and leaving calls
 * an optional leave method; showEntry then rewrites the boxes from the entry, and m_showing mutes
 * the signals those writes raise. The free-slip box may first need an administrator password.
 * settle commits typed text, clamps the card payment and the offset, checks the password of an
 * own-shop card, then stores a Payment built from the entry and accepts.
 */
#include "ui/cashier/syjs_form.h"

#include "core/accounts/member_service.h"
#include "core/settings/shop_settings.h"
#include "ui/widgets/admin_pwd_check_form.h"
#include "ui/widgets/form_fields.h"
#include "ui/widgets/kh_pwd_check_form.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/ui_context.h"
#include "ui/widgets/widget_amounts.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

// The label doubles as object name so field(label) can find the box with findChild.
QDoubleSpinBox *amountBox(const QString &label, QWidget *parent, bool readOnly = false)
{
    QDoubleSpinBox *box = AmountBox(label, parent, readOnly);
    box->setObjectName(label);
    box->setMinimumWidth(140);
    return box;
}

// A read-only figure shown as right-aligned framed text; like amountBox, it is named by its label
// for field().
QLabel *valueLabel(const QString &label, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(label);
    l->setAccessibleName(label);
    l->setMinimumWidth(140);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setFrameShape(QFrame::StyledPanel);
    return l;
}

} // namespace

TSYJSForm::TSYJSForm(UiContext &ctx, const PaymentPlan &plan, const QString &cardNo,
                     QWidget *parent)
    : TBaseForm(parent), m_ctx(ctx), m_entry(plan), m_cardNo(cardNo)
{
    setObjectName(u"TSYJSForm"_s);
    setWindowTitle(u"结算"_s);
    // The desk settles with Enter from any field.
    setEnterKey(EnterKey::Confirm);

    m_due = amountBox(u"消费总额"_s, this, true);
    m_cash = amountBox(u"实付现金"_s, this);
    m_balance = valueLabel(u"卡内余额"_s, this);
    m_card = amountBox(u"会员卡付款"_s, this);
    m_bank = amountBox(u"银行卡付款"_s, this);
    m_voucher = amountBox(u"代金券付款"_s, this);
    m_points = valueLabel(u"会员积分："_s, this);
    m_maxOffset = valueLabel(u"可抵"_s, this);
    m_offset = amountBox(u"抵现"_s, this);
    m_offsetPoints = valueLabel(u"消费积分："_s, this);
    m_change = amountBox(u"找零"_s, this, true);
    m_free = new QCheckBox(u"免单"_s, this);
    m_free->setAccessibleName(u"免单"_s);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    // Pair 0 takes columns 0–1 and pair 1 takes columns 2–3. For example, put(2, 1, ...) puts the
    // caption at (2,2) and the field at (2,3). The buddy links each caption to its field.
    const auto put = [this, grid](int row, int pair, const QString &caption, QWidget *field) {
        auto *label = new QLabel(caption, this);
        label->setBuddy(field);
        grid->addWidget(label, row, pair * 2, Qt::AlignRight);
        grid->addWidget(field, row, pair * 2 + 1);
    };
    put(0, 0, u"消费总额"_s, m_due);
    put(0, 1, u"实付现金"_s, m_cash);
    put(1, 0, u"卡内余额"_s, m_balance);
    put(1, 1, u"会员卡付款"_s, m_card);
    put(2, 0, u"银行卡付款"_s, m_bank);
    put(2, 1, u"代金券付款"_s, m_voucher);
    put(3, 0, u"会员积分："_s, m_points);
    put(3, 1, u"可抵"_s, m_maxOffset);
    put(4, 0, u"抵现"_s, m_offset);
    put(4, 1, u"消费积分："_s, m_offsetPoints);
    put(5, 0, u"找零"_s, m_change);
    // The free-slip box sits in column 3 of the last row, leaving column 2 beside the change box
    // empty.
    grid->addWidget(m_free, 5, 3);
    contentLayout()->addLayout(grid);

    QHBoxLayout *buttons = makeConfirmButtons([this] { settle(); }, u"结算(F5)"_s, u"取消"_s);
    // Kept so settleButton() can expose the confirm button that makeConfirmButtons created.
    m_settle = confirmButton();
    contentLayout()->addLayout(buttons);

    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(f5, &QShortcut::activated, this, &TSYJSForm::settle);

    // Card, balance and points fields are usable only on a member's slip.
    const bool member = m_entry.member();
    for (QWidget *w : {static_cast<QWidget *>(m_balance), static_cast<QWidget *>(m_card),
                       static_cast<QWidget *>(m_points), static_cast<QWidget *>(m_maxOffset),
                       static_cast<QWidget *>(m_offset), static_cast<QWidget *>(m_offsetPoints)})
        w->setEnabled(member);
    // Runs after the loop, so this box's state depends only on offsetEnabled, whatever the member
    // flag set.
    m_offset->setEnabled(m_entry.offsetEnabled());

    // Cash, card payment and offset also get a leave step on editingFinished; bank and voucher
    // update only on each value change.
    wire(m_cash, &PaymentEntry::setCash, &PaymentEntry::leaveCash);
    wire(m_card, &PaymentEntry::setCardPayment, &PaymentEntry::leaveCardPayment);
    wire(m_bank, &PaymentEntry::setBank);
    wire(m_voucher, &PaymentEntry::setVoucher);
    wire(m_offset, &PaymentEntry::setOffset, &PaymentEntry::leaveOffset);
    connect(m_free, &QCheckBox::clicked, this, &TSYJSForm::freeClicked);

    // The entry's figures are shown before focus lands on cash, so selectAll covers the shown
    // value.
    showEntry();
    m_cash->setFocus();
    m_cash->selectAll();
}

// Each value change passes the amount to the setter and refreshes every box except this one, so
// the text being typed is not overwritten. A non-null leave runs when editing finishes and
// refreshes all boxes, this one included, so whatever leave changed shows up in it.
void TSYJSForm::wire(QDoubleSpinBox *box, void (PaymentEntry::*set)(Money),
                     void (PaymentEntry::*leave)())
{
    connect(box, &QDoubleSpinBox::valueChanged, this, [this, box, set](double value) {
        // Drops the valueChanged signals raised by showEntry's own setValue calls; otherwise a
        // refresh would feed the shown figures back into the entry.
        if (m_showing)
            return;
        (m_entry.*set)(MoneyOfWidget(value));
        showEntry(box);
    });
    if (leave) {
        connect(box, &QDoubleSpinBox::editingFinished, this, [this, leave] {
            if (m_showing)
                return;
            (m_entry.*leave)();
            showEntry();
        });
    }
}

void TSYJSForm::showEntry(const QDoubleSpinBox *typing)
{
    m_showing = true;
    const PaymentPlan &plan = m_entry.plan();
    const bool member = m_entry.member();
    // Skips the box being typed in, because rewriting it would reset the text mid-entry.
    const auto show = [typing](QDoubleSpinBox *box, Money value) {
        if (box != typing)
            box->setValue(WidgetValue(value));
    };
    show(m_due, plan.amountDue);
    show(m_cash, m_entry.cash());
    show(m_card, m_entry.cardPayment());
    show(m_bank, m_entry.bank());
    show(m_voucher, m_entry.voucher());
    show(m_offset, m_entry.offset());
    show(m_change, m_entry.change());
    // On a walk-in slip the member labels are blank rather than zero. The offset limit is also
    // blank when the plan has none.
    m_balance->setText(member ? plan.cardBalance.toString() : QString());
    m_points->setText(member ? QString::number(plan.points) : QString());
    m_maxOffset->setText(member && plan.maxOffset ? plan.maxOffset->toString() : QString());
    m_offsetPoints->setText(member ? QString::number(m_entry.offsetPoints()) : QString());
    // For a non-member the card and offset boxes show empty text instead of a zero.
    if (!member) {
        m_card->clear();
        m_offset->clear();
    }
    // The box always follows the entry, so a refused tick is undone here.
    m_free->setChecked(m_entry.free());
    m_showing = false;
}

// Receives the box's new state. The entry changes only when setting MD is not "1" or the
// administrator password was given.
void TSYJSForm::freeClicked(bool ticked)
{
    bool allowed = true;
    try {
        if (GetSetting(m_ctx.db, u"MD"_s) == u"1")
            allowed = AskAdminPassword(m_ctx, this);
    } catch (const DbError &e) {
        // A DbError raised in the block above is shown and counts as a refusal.
        MessageBox::error(this, e.message());
        allowed = false;
    }
    // Without the password the slip is not free: the box shows what the
    // figures are.
    if (allowed)
        m_entry.setFree(ticked);
    showEntry();
}

// The order matters: commit the typed text, clamp through the leave methods, refresh, check the
// card password, and only then build the payment.
void TSYJSForm::settle()
{
    // A figure typed and not yet left counts, and within its limits: F5
    // pressed inside a field must not overdraw the card or the points.
    if (!m_entry.free()) {
        // interpretText turns text still being edited into a value. That fires valueChanged, so
        // the entry's setters run before the limits below apply.
        for (QDoubleSpinBox *box : {m_cash, m_card, m_bank, m_voucher, m_offset})
            box->interpretText();
        m_entry.leaveCardPayment();
        // The offset is clamped only when the entry allows an offset, matching the box's enabled
        // state.
        if (m_entry.offsetEnabled())
            m_entry.leaveOffset();
        showEntry();
    }
    // An empty card number skips the member lookup and the password prompt.
    if (!m_cardNo.isEmpty()) {
        bool password = false;
        try {
            const std::optional<Member> member =
                MemberService(m_ctx.db, m_ctx.clock).loadByCardNo(m_cardNo);
            // A card number that finds no member is treated as a card without a password.
            password = member && member->hasCardPassword;
        } catch (const DbError &e) {
            MessageBox::error(this, e.message());
            // A load error leaves the dialog open with no payment, so the cashier can try again.
            return;
        }
        // Left with "退出": the settlement is off, as with "取消".
        if (password && !AskCardPassword(m_ctx, m_cardNo, this)) {
            reject();
            return;
        }
    }
    // Built from the entry after the clamping above; every other exit leaves payment() empty.
    m_payment = Payment::from(m_entry);
    accept();
}

QWidget *TSYJSForm::field(const QString &label) const
{
    // Matches the object names given by amountBox and valueLabel. Unknown labels give null, and
    // the free box is reached through freeBox().
    return findChild<QWidget *>(label);
}

} // namespace velora
