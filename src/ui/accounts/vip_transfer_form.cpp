/*
 * The member transfer window. It has two panels, paying and receiving, each with a card number, a
 * "查询" button and six read-only values, then a whole-yuan amount and a "转账" button. Searching a
 * side through MemberTransfer::find fills that panel and records its holder. updateEnabled keeps
 * the receiving search off until a paying member is found, and the amount and button off until
 * both are found and there is no chip reader. transfer checks the input, asks the paying card's
 * password when it has one, runs MemberTransfer::transfer and closes on success.
 */
#include "ui/accounts/vip_transfer_form.h"

#include "core/accounts/member_service.h"
#include "devices/card_reader.h"
#include "ui/widgets/kh_pwd_check_form.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/ui_context.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

// What each side shows of its member, in this order.
const QStringList kShownLabels = {u"会员姓名："_s, u"电话号码："_s, u"身份证号："_s,
                                  u"登记日期："_s, u"卡名称："_s,   u"卡余额："_s};

bool isEnter(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    // Keypad Enter carries KeypadModifier, so that flag is masked out; other modifiers make it no
    // search.
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

TVIPTransferForm::TVIPTransferForm(UiContext &ctx, const QString &payingCardNo, QWidget *parent)
    : TBaseForm(parent), m_ctx(ctx), m_initialCardNo(payingCardNo.trimmed())
{
    setObjectName(u"TVIPTransferForm"_s);
    setWindowTitle(u"会员转帐"_s);

    contentLayout()->addWidget(buildPanel(Side::Paying));
    contentLayout()->addWidget(buildPanel(Side::Receiving));

    auto *amountRow = new QHBoxLayout;
    auto *amountLabel = new QLabel(u"转款金额："_s, this);
    m_amount = new QSpinBox(this);
    m_amount->setObjectName(u"amount"_s);
    m_amount->setAccessibleName(u"转款金额："_s);
    // Whole yuan only, from 0 up; checkInput judges the amount, and Money::fromYuan converts it.
    m_amount->setRange(0, 99999999);
    m_amount->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_amount->setAlignment(Qt::AlignRight);
    m_amount->setMinimumWidth(120);
    amountLabel->setBuddy(m_amount);
    amountRow->addWidget(amountLabel);
    amountRow->addWidget(m_amount);
    amountRow->addWidget(new QLabel(u"元"_s, this));
    amountRow->addStretch(1);
    contentLayout()->addLayout(amountRow);
    contentLayout()->addStretch(1);
    contentLayout()->addLayout(makeConfirmButtons([this] { transfer(); }, u"转账"_s));
    m_transfer = confirmButton();

    // setText does not emit textEdited, and the search waits for the first show.
    m_paying.cardNo->setText(m_initialCardNo);
    // No holders yet, so everything past the paying number starts disabled.
    updateEnabled();
    resize(600, 0);
    m_paying.cardNo->setFocus();
}

QWidget *TVIPTransferForm::buildPanel(Side side)
{
    const bool paying = side == Side::Paying;
    // panel returns a reference, so the widgets built here land in m_paying or m_receiving.
    Panel &p = panel(side);
    auto *group = new QGroupBox(paying ? u"转出会员卡"_s : u"转入会员卡"_s, this);
    auto *grid = new QGridLayout(group);
    const QString numberLabel = paying ? u"会员卡号："_s : u"转入卡号："_s;
    auto *label = new QLabel(numberLabel, group);
    p.cardNo = new QLineEdit(group);
    // These names match the refusal field names that transfer's refused lambda maps back to an
    // edit.
    p.cardNo->setObjectName(paying ? u"payingCardNo"_s : u"receivingCardNo"_s);
    p.cardNo->setAccessibleName(numberLabel);
    p.cardNo->installEventFilter(this);
    label->setBuddy(p.cardNo);
    p.find = new QPushButton(u"查询"_s, group);
    p.find->setAccessibleName(u"查询"_s);
    p.find->setAutoDefault(false);
    connect(p.find, &QPushButton::clicked, this, [this, side] {
        // Found paying moves on to the receiving number, found receiving to the amount; a failed
        // search keeps focus on its number.
        if (search(side))
            (side == Side::Paying ? static_cast<QWidget *>(m_receiving.cardNo) : m_amount)
                ->setFocus();
    });
    // A number changed after its search is not the member found.
    connect(p.cardNo, &QLineEdit::textEdited, this, [this, side] {
        Panel &changed = panel(side);
        // Trimmed comparison, as the search writes back the stored CARDNO.
        if (changed.holder &&
            changed.cardNo->text().trimmed() != changed.holder->member.CARDNO.trimmed())
            showHolder(side, std::nullopt);
    });
    grid->addWidget(label, 0, 0, Qt::AlignRight);
    auto *numberRow = new QHBoxLayout;
    numberRow->addWidget(p.cardNo, 1);
    numberRow->addWidget(p.find);
    grid->addLayout(numberRow, 0, 1, 1, 4);

    for (int i = 0; i < kShownLabels.size(); ++i) {
        auto *value = new QLineEdit(group);
        value->setReadOnly(true);
        value->setAccessibleName(kShownLabels.at(i));
        if (kShownLabels.at(i) == u"卡余额：")
            value->setAlignment(Qt::AlignRight);
        auto *caption = new QLabel(kShownLabels.at(i), group);
        caption->setBuddy(value);
        const int row = 1 + i / 2;
        // Two values per row from row 1. For example, i=3 goes to row 2, column 3 with its value
        // in column 4; i=5 goes to row 3, column 3.
        const int column = (i % 2) * 3;
        grid->addWidget(caption, row, column, Qt::AlignRight);
        grid->addWidget(value, row, column + 1);
        // Kept in kShownLabels order, which shown and showHolder index by.
        p.values << value;
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(4, 1);
    grid->setColumnMinimumWidth(2, 16);
    return group;
}

QLineEdit *TVIPTransferForm::cardNoEdit(Side side) const
{
    return panel(side).cardNo;
}

QLineEdit *TVIPTransferForm::shown(Side side, const QString &label) const
{
    const qsizetype at = kShownLabels.indexOf(label);
    // An unknown label gives null.
    return at < 0 ? nullptr : panel(side).values.at(at);
}

bool TVIPTransferForm::chipReader() const
{
    // With a chip reader present, updateEnabled never enables the transfer.
    return m_ctx.cardReader && m_ctx.cardReader->hasChipReader();
}

void TVIPTransferForm::showEvent(QShowEvent *event)
{
    TBaseForm::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // The cards hold their balance, which a transfer does not write: the
    // next read of either card would bring the old balance back.
    if (chipReader()) {
        MessageBox::warn(this, MemberTransfer::chipReaderText());
        // The paying card given by the caller is not searched at all in this case.
        return;
    }
    if (!m_initialCardNo.isEmpty() && search(Side::Paying))
        m_receiving.cardNo->setFocus();
}

void TVIPTransferForm::showHolder(Side side, const std::optional<CardHolder> &holder)
{
    Panel &p = panel(side);
    p.holder = holder;
    const Member m = holder ? holder->member : Member();
    // Same order as kShownLabels; showHolder writes its values by that index.
    const QStringList values = {m.NAME,
                                m.TEL,
                                m.IDCARD,
                                m.MDATE.toString(u"yyyy-MM-dd HH:mm:ss"_s),
                                holder ? holder->cardTypeName : QString(),
                                m.KYE.toString()};
    for (int i = 0; i < p.values.size(); ++i)
        p.values.at(i)->setText(holder ? values.at(i) : QString());
    updateEnabled();
}

void TVIPTransferForm::updateEnabled()
{
    // Losing the paying member disables the receiving input but keeps any receiving holder, which
    // counts again once a paying member is found.
    const bool receiving = m_paying.holder.has_value();
    m_receiving.cardNo->setEnabled(receiving);
    m_receiving.find->setEnabled(receiving);
    const bool ready = receiving && m_receiving.holder.has_value() && !chipReader();
    m_amount->setEnabled(ready);
    m_transfer->setEnabled(ready);
}

bool TVIPTransferForm::search(Side side)
{
    Panel &p = panel(side);
    const Result<CardHolder> found =
        MemberTransfer(m_ctx.db, m_ctx.clock).find(side, p.cardNo->text());
    if (!found) {
        showHolder(side, std::nullopt);
        MessageBox::refusal(this, found);
        p.cardNo->setFocus();
        p.cardNo->selectAll();
        return false;
    }
    // Written before showHolder; setText emits no textEdited, so the new holder stays.
    p.cardNo->setText(found->member.CARDNO);
    showHolder(side, *found);
    return true;
}

bool TVIPTransferForm::eventFilter(QObject *watched, QEvent *event)
{
    // Enter on a card number searches it; found, the focus moves on to the
    // receiving card, then to the amount.
    for (const Side side : {Side::Paying, Side::Receiving}) {
        if (watched == panel(side).cardNo && isEnter(event)) {
            if (search(side))
                (side == Side::Paying ? static_cast<QWidget *>(m_receiving.cardNo) : m_amount)
                    ->setFocus();
            // Selected so that a typed amount replaces the old one.
            if (side == Side::Receiving && m_amount->hasFocus())
                m_amount->selectAll();
            // Consumed either way, so Enter never reaches the dialog's buttons.
            return true;
        }
    }
    return TBaseForm::eventFilter(watched, event);
}

void TVIPTransferForm::transfer()
{
    if (!m_paying.holder || !m_receiving.holder)
        return;
    // The stored numbers of the found members are used, not the typed text.
    const QString paying = m_paying.holder->member.CARDNO;
    const QString receiving = m_receiving.holder->member.CARDNO;
    const Money amount = Money::fromYuan(m_amount->value());
    MemberTransfer transfers(m_ctx.db, m_ctx.clock, m_ctx.cardReader);

    // Shows the refusal and focuses the input its field names; other fields leave focus as it is.
    const auto refused = [this](const Result<void> &r) {
        MessageBox::refusal(this, r);
        if (r.field == u"amount") {
            m_amount->setFocus();
            m_amount->selectAll();
        } else if (r.field == u"payingCardNo" || r.field == u"receivingCardNo") {
            QLineEdit *e = r.field == u"payingCardNo" ? m_paying.cardNo : m_receiving.cardNo;
            e->setFocus();
            e->selectAll();
        }
    };
    // Checked before any database read or password prompt.
    const Result<void> input = transfers.checkInput(paying, receiving, amount);
    if (!input) {
        refused(input);
        return;
    }
    // Money leaves the paying card only with its password, as at the cashier.
    bool hasPassword = false;
    try {
        const std::optional<Member> payer =
            MemberService(m_ctx.db, m_ctx.clock).loadByCardNo(paying);
        hasPassword = payer && payer->hasCardPassword;
    } catch (const DbError &e) {
        // A database error ends the transfer before any password is asked.
        MessageBox::error(this, e.message());
        return;
    }
    // A refused or cancelled password ends it silently.
    if (hasPassword && !AskCardPassword(m_ctx, paying, this))
        return;

    const Result<void> done = transfers.transfer(paying, receiving, amount, m_ctx.userName);
    if (!done) {
        refused(done);
        return;
    }
    // Only a stored transfer closes the window as accepted.
    MessageBox::info(this, done.message);
    accept();
}

} // namespace velora
