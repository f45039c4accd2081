/*
 * Builds the About dialog from a ShellState: an icon on the left, the heading and technology text
 * on the right, and one default OK button that accepts the dialog.
 */
#include "ui/shell/about_box.h"

#include "ui/shell/shell_state.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velora {

AboutBox::AboutBox(const ShellState &state, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(u"关于本软件"_s);
    setMinimumWidth(360);

    auto *icon = new QLabel(this);
    icon->setPixmap(QIcon(u":/velora.svg"_s).pixmap(64, 64));

    // The heading comes from the state and is shown bold at 1.3 times the label's own point size.
    auto *heading = new QLabel(state.aboutHeading(), this);
    heading->setObjectName(u"heading"_s);
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    heading->setFont(bold);

    auto *technology = new QLabel(state.appTechnology(), this);
    technology->setObjectName(u"technology"_s);
    // The technology line wraps so long text grows the dialog downward instead of sideways.
    technology->setWordWrap(true);

    auto *texts = new QVBoxLayout;
    texts->addWidget(heading);
    texts->addWidget(technology);
    texts->addStretch();

    auto *top = new QHBoxLayout;
    // The icon stays at the top of its column, while the text column takes the remaining width
    // with stretch 1.
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addSpacing(12);
    top->addLayout(texts, 1);

    auto *ok = new QPushButton(u"确定"_s, this);
    ok->setAccessibleName(ok->text());
    // Made the default button, so Enter closes the box.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    setMinimumWidth(360);
}

} // namespace velora
