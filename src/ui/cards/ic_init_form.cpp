#include "ui/cards/ic_init_form.h"

#include "devices/card_reader.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/ui_context.h"
#include "ui/widgets/ui_interaction.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velora {

TICQCForm::TICQCForm(UiContext &ctx, CardReader &reader, QWidget *parent)
    : TBaseForm(parent), m_ctx(ctx), m_reader(reader)
{
    setWindowTitle(u"IC卡初始化"_s);
    setMinimumWidth(360);

    auto *form = new QFormLayout;
    const struct
    {
        QString label;
        QLineEdit **edit;
        QString name;
    } rows[] = {{u"卡号："_s, &m_cardNoEdit, u"cardNoEdit"_s},
                {u"余额："_s, &m_balanceEdit, u"balanceEdit"_s},
                {u"积分："_s, &m_pointsEdit, u"pointsEdit"_s}};
    for (const auto &r : rows) {
        *r.edit = new QLineEdit(this);
        (*r.edit)->setReadOnly(true);
        (*r.edit)->setObjectName(r.name);
        (*r.edit)->setAccessibleName(r.label);
        form->addRow(r.label, *r.edit);
    }

    m_readButton = new QPushButton(u"IC读卡(F12)"_s, this);
    m_initButton = new QPushButton(u"初始化"_s, this);
    auto *quit = new QPushButton(u"退出"_s, this);
    for (QPushButton *b : {m_readButton, m_initButton, quit}) {
        b->setAccessibleName(b->text());
        b->setAutoDefault(false);
    }
    // Only a chip card reader can be read; F12 still reaches the reader
    // layer, which makes no call without one.
    m_readButton->setEnabled(m_reader.hasChipReader());
    m_initButton->setEnabled(false);

    connect(m_readButton, &QPushButton::clicked, this, &TICQCForm::readCard);
    connect(m_initButton, &QPushButton::clicked, this, &TICQCForm::initialiseCard);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    auto *f12 = new QShortcut(QKeySequence(Qt::Key_F12), this);
    connect(f12, &QShortcut::activated, this, &TICQCForm::readCard);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_readButton);
    buttons->addWidget(m_initButton);
    buttons->addWidget(quit);

    contentLayout()->addLayout(form);
    contentLayout()->addStretch();
    contentLayout()->addLayout(buttons);
    // The fields only show the card: the keyboard starts on the first thing to do.
    (m_readButton->isEnabled() ? m_readButton : quit)->setFocus();
}

void TICQCForm::showTexts(const CardTexts &texts)
{
    m_cardNoEdit->setText(texts.cardNo);
    m_balanceEdit->setText(texts.balance);
    m_pointsEdit->setText(texts.points);
}

void TICQCForm::clearImage()
{
    m_cardNoEdit->clear();
    m_balanceEdit->clear();
    m_pointsEdit->clear();
}

void TICQCForm::readCard()
{
    UiInteraction ui(this);
    // Unlike every other window, this one must take a card whose balance or
    // points are no numbers: those are the cards that need wiping.
    const std::optional<CardTexts> texts = m_reader.readRaw(ui);
    if (!texts) {
        // What was shown belongs to another card now.
        m_cardNo.clear();
        clearImage();
        m_initButton->setEnabled(false);
        return;
    }
    m_cardNo = texts->cardNo;
    showTexts(*texts);
    m_initButton->setEnabled(true);
}

void TICQCForm::initialiseCard()
{
    UiInteraction ui(this);
    const std::optional<CardTexts> texts = m_reader.readRaw(ui);
    if (!texts)
        return;
    // A blank card has no number to tell it from another blank card, and
    // wiping that one instead does no harm; a numbered card must be the one read.
    if (texts->cardNo != m_cardNo) {
        MessageBox::warn(this, u"IC卡号与初始卡号不是同一张卡，请确认后重试"_s);
        return;
    }
    TMemberInfo blank = m_reader.memberInfo();
    blank.cardNo = u" "_s;
    blank.balance = Money();
    blank.points = 0;
    if (!m_reader.writeCard(ui, blank)) {
        MessageBox::error(this, u"初始化失败！"_s);
        return;
    }
    showTexts({blank.cardNo, CardLayout::balanceText(blank.balance),
               CardLayout::pointsText(blank.points)});
    // The card now reads back with an empty card number.
    m_cardNo = blank.cardNo.trimmed();
    MessageBox::info(this, u"初始化成功！"_s);
}

} // namespace velora
