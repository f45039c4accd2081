#include "ui/widgets/base_form.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QButtonGroup>
#include <QDateTimeEdit>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

bool isReadOnly(const QWidget *w)
{
    if (const auto *e = qobject_cast<const QLineEdit *>(w))
        return e->isReadOnly();
    if (const auto *e = qobject_cast<const QAbstractSpinBox *>(w))
        return e->isReadOnly();
    if (const auto *e = qobject_cast<const QPlainTextEdit *>(w))
        return e->isReadOnly();
    if (const auto *e = qobject_cast<const QTextEdit *>(w))
        return e->isReadOnly();
    return false;
}

// Inside a list or grid (a cell editor, a frozen-column overlay): the view
// itself is the stop.
bool insideItemView(const QWidget *w, const QWidget *window)
{
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        if (qobject_cast<const QAbstractItemView *>(p))
            return true;
    }
    return false;
}

// The buttons an exclusive choice is made from, w included.
QList<QAbstractButton *> exclusiveGroupOf(QAbstractButton *w)
{
    if (QButtonGroup *group = w->group())
        return group->exclusive() ? group->buttons() : QList<QAbstractButton *>{};
    QList<QAbstractButton *> siblings;
    if (!w->autoExclusive() || !w->parentWidget())
        return siblings;
    for (QAbstractButton *b :
         w->parentWidget()->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly)) {
        if (b->autoExclusive() && b->isCheckable() && !b->group())
            siblings << b;
    }
    return siblings;
}

// One stop per exclusive choice: the chosen button, or the first while none
// is chosen.
bool standsForItsGroup(QAbstractButton *w)
{
    const QList<QAbstractButton *> group = exclusiveGroupOf(w);
    if (group.size() < 2 || w->isChecked())
        return true;
    for (QAbstractButton *b : group) {
        if (b->isChecked())
            return false;
    }
    return group.first() == w;
}

bool isTabStop(QWidget *w, const QWidget *window)
{
    if (w->isWindow() || w->window() != window)
        return false;
    // A compound widget (a spin box, a date field) is reached through the
    // input it hands its focus to.
    if (w->focusProxy())
        return false;
    if (!(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || !w->isVisibleTo(window))
        return false;
    if (isReadOnly(w) || insideItemView(w, window))
        return false;
    if (auto *radio = qobject_cast<QRadioButton *>(w))
        return standsForItsGroup(radio);
    return true;
}

bool isButton(const QWidget *w)
{
    return qobject_cast<const QPushButton *>(w) || qobject_cast<const QToolButton *>(w);
}

// Where Enter leads: inputs, not buttons, not the lists, whose Enter is
// their own, and not the tabs of a set of pages, which are no entry.
bool isField(const QWidget *w)
{
    return !isButton(w) && !qobject_cast<const QAbstractItemView *>(w) &&
           !qobject_cast<const QTabBar *>(w);
}

struct ScreenStop
{
    QWidget *widget;
    QRect rect;
};

// Splits off the first band of stops along one axis, where a clear gap runs
// across the whole window: the top row (vertical == true) or the left column.
// Nothing is split off when no gap runs through.
QList<ScreenStop> splitFirstBand(QList<ScreenStop> &stops, bool vertical)
{
    const auto start = [vertical](const ScreenStop &s) {
        return vertical ? s.rect.top() : s.rect.left();
    };
    const auto end = [vertical](const ScreenStop &s) {
        return vertical ? s.rect.bottom() : s.rect.right();
    };
    std::stable_sort(stops.begin(), stops.end(),
                     [&](const ScreenStop &a, const ScreenStop &b) { return start(a) < start(b); });
    int reach = end(stops.first());
    for (qsizetype i = 1; i < stops.size(); ++i) {
        if (start(stops.at(i)) > reach) {
            QList<ScreenStop> first = stops.first(i);
            stops.remove(0, i);
            return first;
        }
        reach = qMax(reach, end(stops.at(i)));
    }
    return {};
}

// Screen order: rows top to bottom, each row left to right; panels side by
// side (a list beside its fields) are read one after the other, left first.
// What cuts neither way falls back to rows by their middles.
void orderByScreen(QList<ScreenStop> stops, QList<QWidget *> &out)
{
    if (stops.size() < 2) {
        for (const ScreenStop &s : stops)
            out << s.widget;
        return;
    }
    for (const bool vertical : {true, false}) {
        QList<ScreenStop> first = splitFirstBand(stops, vertical);
        if (!first.isEmpty()) {
            orderByScreen(first, out);
            orderByScreen(stops, out);
            return;
        }
    }
    std::stable_sort(stops.begin(), stops.end(), [](const ScreenStop &a, const ScreenStop &b) {
        const int dy = a.rect.center().y() - b.rect.center().y();
        if (qAbs(dy) > qMin(a.rect.height(), b.rect.height()) / 2)
            return dy < 0;
        return a.rect.left() < b.rect.left();
    });
    for (const ScreenStop &s : stops)
        out << s.widget;
}

} // namespace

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

QHBoxLayout *TBaseForm::makeConfirmButtons(std::function<void()> onConfirm,
                                           const QString &confirmCaption,
                                           const QString &quitCaption)
{
    auto *ok = new QPushButton(confirmCaption, this);
    ok->setAccessibleName(confirmCaption);
    ok->setDefault(true);
    auto *quit = new QPushButton(quitCaption, this);
    quit->setAccessibleName(quitCaption);
    quit->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, [onConfirm = std::move(onConfirm)] { onConfirm(); });
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    m_confirmButton = ok;
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(quit);
    return buttons;
}

QList<QWidget *> TBaseForm::tabStops(QWidget *placed) const
{
    QList<ScreenStop> stops;
    for (QWidget *w : findChildren<QWidget *>()) {
        if (w == placed || isTabStop(w, this))
            stops.append({w, QRect(w->mapTo(this, QPoint(0, 0)), w->size())});
    }
    QList<QWidget *> ordered;
    orderByScreen(stops, ordered);
    return ordered;
}

bool TBaseForm::focusNextPrevChild(bool next)
{
    QWidget *current = focusWidget();
    // The focus may rest where Tab does not stop (a read-only field clicked
    // into, a field about to be hidden): it goes on from where that stands.
    QWidget *placed =
        current && isAncestorOf(current) && !isTabStop(current, this) ? current : nullptr;
    const QList<QWidget *> order = tabStops(placed);
    const qsizetype n = order.size();
    qsizetype at = next ? -1 : n;
    for (qsizetype i = 0; i < n; ++i) {
        if (order.at(i) == current || (current && order.at(i)->isAncestorOf(current))) {
            at = i;
            break;
        }
    }
    for (qsizetype step = 1; step <= n; ++step) {
        QWidget *to = order.at(((at + (next ? step : -step)) % n + n) % n);
        if (to == placed)
            continue;
        to->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return QDialog::focusNextPrevChild(next);
}

void TBaseForm::keyPressEvent(QKeyEvent *event)
{
    const bool enter = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
                       (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (!enter) {
        QDialog::keyPressEvent(event);
        return;
    }
    QWidget *current = focusWidget();
    // Enter on a button presses it, "退出" included.
    if (auto *button = qobject_cast<QPushButton *>(current)) {
        if (button->isEnabled())
            button->click();
        return;
    }
    if (m_enterKey == EnterKey::Confirm) {
        if (!confirm())
            QDialog::keyPressEvent(event);
        return;
    }
    // A read-only field clicked into moves on like the others.
    QWidget *placed =
        current && isAncestorOf(current) && isField(current) && !isTabStop(current, this) ? current
                                                                                          : nullptr;
    QList<QWidget *> fields = tabStops(placed);
    fields.removeIf([](const QWidget *w) { return !isField(w); });
    const qsizetype at = fields.indexOf(current);
    if (at < 0) {
        QDialog::keyPressEvent(event);
        return;
    }
    for (qsizetype i = at + 1; i < fields.size(); ++i) {
        if (fields.at(i) != placed) {
            fields.at(i)->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    if (!confirm())
        QDialog::keyPressEvent(event);
}

bool TBaseForm::confirm()
{
    if (!m_confirmButton || !m_confirmButton->isVisible())
        return false;
    if (m_confirmButton->isEnabled())
        m_confirmButton->click();
    return true;
}

void TBaseForm::showEvent(QShowEvent *event)
{
    // Tab leaves a multi-line field like any other: a tab character is never
    // what was meant.
    for (QPlainTextEdit *e : findChildren<QPlainTextEdit *>())
        e->setTabChangesFocus(true);
    for (QTextEdit *e : findChildren<QTextEdit *>())
        e->setTabChangesFocus(true);
    // Nor does Tab stay in a list or grid, which would keep it cell after
    // cell and start again at the top: the arrows move within it, and a cell
    // being edited still passes Tab to the next cell.
    for (QAbstractItemView *v : findChildren<QAbstractItemView *>())
        v->setTabKeyNavigation(false);
    // A date field would take Tab for its year, month and day in turn: the
    // arrow keys move between those, Tab to the next field.
    for (QDateTimeEdit *e : findChildren<QDateTimeEdit *>()) {
        e->removeEventFilter(this);
        e->installEventFilter(this);
    }
    QDialog::showEvent(event);
}

bool TBaseForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && qobject_cast<QDateTimeEdit *>(watched)) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (plain && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
            focusNextPrevChild(key->key() == Qt::Key_Tab &&
                               !(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace velora
