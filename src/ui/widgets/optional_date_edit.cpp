/*
 * Keeps an optional date as free text in a line edit. The text is parsed with DateFromInput on
 * every read, rewritten in DateInputText form when editing finishes, and marked red while it is
 * neither empty nor a date. A calendar pop-up, built on first use, opens at the shown date,
 * otherwise at the empty page, otherwise at today; a chosen day is written back into the field as
 * text. The mark is a dynamic property on the edit plus a style sheet, and only markInvalid
 * changes it.
 */
#include "ui/widgets/optional_date_edit.h"

#include "core/base/date_input.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

// The calendar goes no further back than a typed date may.
const QDate kFirstDay(1900, 1, 1);

const QString kInvalidStyle =
    u"QLineEdit { background-color: #ffe4e4; border: 1px solid #d03030; }"_s;

} // namespace

OptionalDateEdit::OptionalDateEdit(QWidget *parent) : QWidget(parent)
{
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(u"dateText"_s);
    m_edit->setMaxLength(20);
    m_edit->setToolTip(u"如 1990-05-06 或 19900506，不详可留空；F4 打开日历"_s);
    // The filter lets this widget catch F4 and Alt+Down before the line edit handles them.
    m_edit->installEventFilter(this);

    // Reached by F4 or Alt+Down from the field, so Tab passes it by.
    m_button = new QToolButton(this);
    m_button->setObjectName(u"calendarButton"_s);
    m_button->setArrowType(Qt::DownArrow);
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setAccessibleName(u"日历"_s);
    m_button->setToolTip(u"选择日期（F4）"_s);
    // As tall as the field beside it.
    m_button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_button);

    setFocusPolicy(Qt::StrongFocus);
    // Focus given to this widget passes on to the text field.
    setFocusProxy(m_edit);
    setSizePolicy(m_edit->sizePolicy());

    connect(m_button, &QToolButton::clicked, this, &OptionalDateEdit::showCalendar);
    connect(m_edit, &QLineEdit::editingFinished, this, &OptionalDateEdit::tidy);
    // The mark goes as soon as the text is acceptable; it only comes back
    // when the field is left with text that is no date.
    connect(m_edit, &QLineEdit::textChanged, this, [this] {
        if (hasValidInput())
            markInvalid(false);
    });
}

std::optional<QDate> OptionalDateEdit::date() const
{
    return DateFromInput(m_edit->text());
}

void OptionalDateEdit::setDate(std::optional<QDate> date)
{
    m_edit->setText(date && date->isValid() ? DateInputText(*date) : QString());
    markInvalid(false);
}

bool OptionalDateEdit::hasValidInput() const
{
    // Whitespace-only text counts as empty and so as valid; tidy() clears it when the field is
    // left.
    return m_edit->text().trimmed().isEmpty() || date().has_value();
}

QString OptionalDateEdit::refusal() const
{
    if (hasValidInput())
        return {};
    return u"%1不正确，请按“1990-05-06”的格式输入日期，不详可留空"_s.arg(accessibleName());
}

void OptionalDateEdit::tidy()
{
    // Runs on editingFinished. For example, "1990/5/6" is rewritten in DateInputText form, which
    // the class comment gives as yyyy-MM-dd. Text that is no date keeps its wording and gets the
    // mark.
    if (m_edit->text().trimmed().isEmpty()) {
        m_edit->clear();
        markInvalid(false);
    } else if (const std::optional<QDate> d = date()) {
        m_edit->setText(DateInputText(*d));
        markInvalid(false);
    } else {
        markInvalid(true);
    }
}

void OptionalDateEdit::markInvalid(bool invalid)
{
    // Returns early when the state is unchanged, so the textChanged handler, which calls this on
    // every keystroke, does not set the style sheet again each time.
    if (m_edit->property("invalid").toBool() == invalid)
        return;
    m_edit->setProperty("invalid", invalid);
    m_edit->setStyleSheet(invalid ? kInvalidStyle : QString());
}

void OptionalDateEdit::showCalendar()
{
    if (!m_popup) {
        m_popup = new QFrame(this, Qt::Popup);
        m_popup->setObjectName(u"calendarPopup"_s);
        m_popup->setFrameShape(QFrame::Box);
        m_calendar = new QCalendarWidget(m_popup);
        m_calendar->setObjectName(u"calendar"_s);
        m_calendar->setMinimumDate(kFirstDay);
        m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        auto *layout = new QVBoxLayout(m_popup);
        layout->setContentsMargins(1, 1, 1, 1);
        layout->addWidget(m_calendar);
        // A click on a day, or Enter on the selected one.
        connect(m_calendar, &QCalendarWidget::clicked, this, &OptionalDateEdit::choose);
        connect(m_calendar, &QCalendarWidget::activated, this, &OptionalDateEdit::choose);
    }

    const std::optional<QDate> shown = date();
    // Text that cannot be parsed also makes date() none, so the calendar then opens at the empty
    // page just as it does for an empty field.
    QDate page = shown ? *shown : m_emptyPage;
    if (!page.isValid())
        page = QDate::currentDate();
    m_calendar->setSelectedDate(page);
    m_calendar->setCurrentPage(page.year(), page.month());

    // Below the field, kept on its screen.
    m_popup->adjustSize();
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen *screen = this->screen()) {
        const QRect room = screen->availableGeometry();
        const QSize size = m_popup->size();
        // When the pop-up would run past the bottom of the available area, it is moved to sit just
        // above the field instead.
        if (at.y() + size.height() > room.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - size.height());
        // Keeps the right edge on screen. qMax stops the upper bound from falling below
        // room.left() when the pop-up is wider than the screen, so qBound never gets an inverted
        // range.
        at.setX(qBound(room.left(), at.x(), qMax(room.left(), room.right() - size.width())));
    }
    m_popup->move(at);
    m_popup->show();
    m_calendar->setFocus(Qt::PopupFocusReason);
}

void OptionalDateEdit::choose(const QDate &date)
{
    m_edit->setText(DateInputText(date));
    markInvalid(false);
    m_popup->hide();
    // Focus goes back to the field, so the user can go on typing or tab away from it.
    m_edit->setFocus(Qt::PopupFocusReason);
}

bool OptionalDateEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_F4 ||
            (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier))) {
            showCalendar();
            // Returning true keeps the key from reaching the line edit.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace velora
