/*
 * Shows a card-number box with query and chip-read buttons above a read-only grid of member
 * details. Enter in the box, "查询" and a chip read all end in findMember, which asks PointsExchange
 * for the member. It passes the result, or nothing, to showMember, which stores it, fills the
 * boxes in label order and emits memberChanged. refresh repeats the lookup for the member already
 * shown.
 */
#include "ui/points/points_member_panel.h"

#include "devices/card_reader.h"
#include "ui/accounts/member_card_read.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/ui_context.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

// The panel's labels, two to a row, in screen order.
const QStringList &labels()
{
    // The order must match the values list in showMember, which fills m_fields by index; field()
    // finds a box by this exact text.
    static const QStringList all = {u"会员姓名："_s, u"电话号码："_s, u"会员性别："_s,
                                    u"身份证号："_s, u"会员积分："_s, u"登记日期："_s,
                                    u"卡名称  ："_s, u"卡余额  ："_s};
    return all;
}

} // namespace

PointsMemberPanel::PointsMemberPanel(UiContext &ctx, QWidget *parent) : QWidget(parent), m_ctx(ctx)
{
    auto *cardLabel = new QLabel(u"会员卡号："_s, this);
    m_cardNo = new QLineEdit(this);
    m_cardNo->setObjectName(u"cardNo"_s);
    m_cardNo->setAccessibleName(cardLabel->text());
    m_cardNo->setPlaceholderText(u"请刷卡或录入卡号......"_s);
    cardLabel->setBuddy(m_cardNo);
    // Enter in the box is "查询", and only that: the window moves the focus
    // on once a member is found.
    m_cardNo->installEventFilter(this);
    auto *query = new QPushButton(u"查询"_s, this);
    query->setAccessibleName(query->text());
    // Not auto-default, so it never becomes the Enter target when focused; Enter in the box goes
    // through the event filter.
    query->setAutoDefault(false);
    connect(query, &QPushButton::clicked, this, &PointsMemberPanel::findMember);
    m_readCard = new QPushButton(u"IC读卡(F12)"_s, this);
    m_readCard->setAccessibleName(m_readCard->text());
    m_readCard->setAutoDefault(false);
    // Enabled only when the context has a card reader that reports a chip reader.
    m_readCard->setEnabled(m_ctx.cardReader && m_ctx.cardReader->hasChipReader());
    connect(m_readCard, &QPushButton::clicked, this, &PointsMemberPanel::readCard);

    auto *cardRow = new QHBoxLayout;
    cardRow->addWidget(cardLabel);
    cardRow->addWidget(m_cardNo, 1);
    cardRow->addWidget(query);
    cardRow->addWidget(m_readCard);

    auto *group = new QGroupBox(u"会员信息"_s, this);
    auto *grid = new QGridLayout(group);
    for (int i = 0; i < labels().size(); ++i) {
        auto *label = new QLabel(labels().at(i), group);
        auto *box = new QLineEdit(group);
        box->setReadOnly(true);
        box->setAccessibleName(labels().at(i));
        label->setBuddy(box);
        // Two per row: entry i goes to row i/2, label column (i%2)*2, box one column right. For
        // example, i=5 ("登记日期：") lands on row 2, label column 2, box column 3.
        grid->addWidget(label, i / 2, (i % 2) * 2, Qt::AlignRight);
        grid->addWidget(box, i / 2, (i % 2) * 2 + 1);
        m_fields << box;
    }
    // Columns 1 and 3 hold the boxes, so they take the spare width.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(cardRow);
    layout->addWidget(group);
}

bool PointsMemberPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_cardNo && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            findMember();
            // Returning true consumes the key, so the Enter reaches neither the line edit nor the
            // dialog.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QWidget *PointsMemberPanel::field(const QString &label) const
{
    for (QLineEdit *box : m_fields) {
        // Matches the accessible name, which was set to the label text, so the argument needs the
        // colon and spacing exactly as in labels().
        if (box->accessibleName() == label)
            return box;
    }
    return nullptr;
}

QString PointsMemberPanel::cardNo() const
{
    return m_member ? m_member->member.CARDNO : QString();
}

void PointsMemberPanel::showMember(const std::optional<PointsMember> &member)
{
    m_member = member;
    // Without a member, a default Member gives empty strings and the PointsMember-only values are
    // cleared, so every box empties; the date shows only when valid.
    const Member m = member ? member->member : Member();
    const QStringList values = {
        m.NAME,
        m.TEL,
        member ? member->sexName : QString(),
        m.IDCARD,
        member ? QString::number(m.KJF) : QString(),
        m.MDATE.isValid() ? m.MDATE.toString(u"yyyy-MM-dd"_s) : QString(),
        member ? member->cardTypeName : QString(),
        member ? m.KYE.toString() : QString(),
    };
    for (int i = 0; i < m_fields.size(); ++i)
        m_fields.at(i)->setText(values.at(i));
    // Emitted on every call, clears included, so listeners react even when the same member is
    // shown again.
    emit memberChanged();
}

bool PointsMemberPanel::findMember()
{
    // A placeholder; the try or the catch always replaces it, and a DbError becomes a refusal
    // carrying its message, so both failures share one path.
    Result<PointsMember> found = Result<PointsMember>::refuse({});
    try {
        found = PointsExchange(m_ctx.db, m_ctx.clock).findMember(m_cardNo->text());
    } catch (const DbError &e) {
        found = Result<PointsMember>::refuse(e.message());
    }
    if (!found) {
        // The old member is dropped before the refusal, so nothing keeps acting on a member that
        // no longer matches the box.
        showMember(std::nullopt);
        MessageBox::refusal(this, found);
        m_cardNo->setFocus();
        m_cardNo->selectAll();
        return false;
    }
    // cardNo() reads m_member, not the box; writing the stored number keeps the two alike.
    m_cardNo->setText(found->member.CARDNO);
    showMember(*found.value);
    return true;
}

void PointsMemberPanel::readCard()
{
    if (!m_readCard->isEnabled())
        return;
    const std::optional<Member> read = ReadMemberCard(m_ctx, window());
    // Nothing read leaves both the box and the shown member untouched.
    if (!read)
        return;
    m_cardNo->setText(read->CARDNO);
    findMember();
}

void PointsMemberPanel::refresh()
{
    // With no member shown there is nothing to look up, and no signal is emitted.
    if (!m_member)
        return;
    try {
        const Result<PointsMember> found =
            PointsExchange(m_ctx.db, m_ctx.clock).findMember(m_member->member.CARDNO);
        // A refusal clears the panel with no message, unlike findMember; a database error keeps
        // the old figures and shows the error.
        showMember(found ? std::optional<PointsMember>(*found.value) : std::nullopt);
    } catch (const DbError &e) {
        MessageBox::error(this, e.message());
    }
}

} // namespace velora
