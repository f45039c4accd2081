#include "ui/widgets/base_form.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velora {

TBaseForm::TBaseForm(QWidget *parent) : QDialog(parent)
{
    setModal(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setSizeGripEnabled(true);

    auto *band = new QFrame(this);
    band->setObjectName(u"captionPanel"_s);
    band->setAutoFillBackground(true);
    band->setStyleSheet(u"#captionPanel { background-color: #2f5f8f; }"_s);
    m_captionLabel = new QLabel(windowTitle(), band);
    m_captionLabel->setObjectName(u"captionLabel"_s);
    QFont f = m_captionLabel->font();
    f.setPointSizeF(f.pointSizeF() * 1.4);
    f.setBold(true);
    m_captionLabel->setFont(f);
    m_captionLabel->setStyleSheet(u"color: white;"_s);
    auto *bandLayout = new QHBoxLayout(band);
    bandLayout->setContentsMargins(12, 8, 12, 8);
    bandLayout->addWidget(m_captionLabel);
    connect(this, &QWidget::windowTitleChanged, m_captionLabel, &QLabel::setText);

    auto *content = new QWidget(this);
    m_contentLayout = new QVBoxLayout(content);
    m_contentLayout->setContentsMargins(8, 8, 8, 8);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(band);
    outer->addWidget(content, 1);
}

QHBoxLayout *TBaseForm::makeConfirmButtons(std::function<void()> onConfirm, bool enterConfirms,
                                           const QString &confirmCaption,
                                           const QString &quitCaption)
{
    auto *ok = new QPushButton(confirmCaption, this);
    ok->setAccessibleName(confirmCaption);
    if (enterConfirms)
        ok->setDefault(true);
    else
        ok->setAutoDefault(false);
    auto *quit = new QPushButton(quitCaption, this);
    quit->setAccessibleName(quitCaption);
    quit->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, [onConfirm = std::move(onConfirm)] { onConfirm(); });
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(quit);
    return buttons;
}

} // namespace velora
