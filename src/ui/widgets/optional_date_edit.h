#pragma once

#include <QDate>
#include <QWidget>

#include <optional>

QT_BEGIN_NAMESPACE
class QCalendarWidget;
class QFrame;
class QLineEdit;
class QToolButton;
QT_END_NAMESPACE

namespace velora {

// A date that may be unknown (a birthday, a contract end): a text field with
// a calendar pop-up. Empty means no date; a date may be typed with or without
// separators ("1990-05-06", "1990/5/6", "19900506") and is shown as
// yyyy-MM-dd once the field is left, so what is shown is what is stored. Text
// that is no date stays as typed, marked, and the window's "确定" refuses it
// (refusal()) instead of storing nothing.
class OptionalDateEdit : public QWidget
{
    Q_OBJECT

public:
    explicit OptionalDateEdit(QWidget *parent = nullptr);

    // The date shown; none while the field is empty or holds no date.
    std::optional<QDate> date() const;
    // None (or an invalid date) empties the field.
    void setDate(std::optional<QDate> date);
    // Empty, or a date.
    bool hasValidInput() const;
    // What "确定" says while the text is no date, naming the field by its
    // accessible name; empty while the input is valid.
    QString refusal() const;

    // The month the calendar opens at while the field is empty (today's when
    // not set).
    void setEmptyPage(const QDate &month) { m_emptyPage = month; }
    QDate emptyPage() const { return m_emptyPage; }

    QLineEdit *lineEdit() const { return m_edit; }
    QToolButton *calendarButton() const { return m_button; }
    // Opens the calendar under the field at the shown date (F4 or Alt+Down
    // in the field, or the arrow button). Choosing a day fills the field.
    void showCalendar();
    // The pop-up's calendar, created by the first showCalendar().
    QCalendarWidget *calendar() const { return m_calendar; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void tidy();
    void markInvalid(bool invalid);
    void choose(const QDate &date);

    QLineEdit *m_edit = nullptr;
    QToolButton *m_button = nullptr;
    QFrame *m_popup = nullptr;
    QCalendarWidget *m_calendar = nullptr;
    QDate m_emptyPage;
};

} // namespace velora
