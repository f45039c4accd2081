#include "ui/widgets/optional_date_edit.h"

#include "support/qt_printers.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

// Types into the field and leaves it with Enter, as at the desk.
void type(OptionalDateEdit &edit, const QString &text)
{
    edit.lineEdit()->clear();
    QTest::keyClicks(edit.lineEdit(), text);
    QTest::keyClick(edit.lineEdit(), Qt::Key_Return);
}

bool markedInvalid(const OptionalDateEdit &edit)
{
    return edit.lineEdit()->property("invalid").toBool();
}

} // namespace

TEST(OptionalDateEdit, EmptyIsNoDateAndADateShowsAsStored)
{
    OptionalDateEdit edit;
    EXPECT_EQ(edit.date(), std::nullopt);
    EXPECT_TRUE(edit.hasValidInput());
    EXPECT_TRUE(edit.refusal().isEmpty());

    edit.setDate(QDate(1990, 5, 6));
    EXPECT_EQ(edit.lineEdit()->text(), u"1990-05-06"_s);
    EXPECT_EQ(edit.date(), QDate(1990, 5, 6));
    edit.setDate(std::nullopt);
    EXPECT_EQ(edit.lineEdit()->text(), QString());
    EXPECT_EQ(edit.date(), std::nullopt);
    edit.setDate(QDate());
    EXPECT_EQ(edit.date(), std::nullopt);
}

TEST(OptionalDateEdit, TypedDatesWithOrWithoutSeparatorsAreShownAsTheyWillBeStored)
{
    OptionalDateEdit edit;
    edit.show();
    for (const QString &typed : {u"1990-05-06"_s, u"19900506"_s, u"1990/5/6"_s, u"1990.05.06"_s}) {
        type(edit, typed);
        EXPECT_EQ(edit.lineEdit()->text(), u"1990-05-06"_s) << typed.toStdString();
        EXPECT_EQ(edit.date(), QDate(1990, 5, 6)) << typed.toStdString();
        EXPECT_FALSE(markedInvalid(edit)) << typed.toStdString();
    }
    // Emptied again: no date, and nothing to refuse.
    type(edit, QString());
    EXPECT_EQ(edit.date(), std::nullopt);
    EXPECT_TRUE(edit.hasValidInput());
}

TEST(OptionalDateEdit, TextThatIsNoDateIsKeptMarkedAndRefused)
{
    OptionalDateEdit edit;
    edit.setAccessibleName(u"出生日期"_s);
    edit.show();
    type(edit, u"1990-13-01"_s);
    EXPECT_EQ(edit.lineEdit()->text(), u"1990-13-01"_s);
    EXPECT_FALSE(edit.hasValidInput());
    EXPECT_EQ(edit.date(), std::nullopt);
    EXPECT_TRUE(markedInvalid(edit));
    EXPECT_EQ(edit.refusal(), u"出生日期不正确，请按“1990-05-06”的格式输入日期，不详可留空"_s);

    // The mark goes as soon as the text is a date again.
    edit.lineEdit()->setText(u"1990-12-01"_s);
    EXPECT_FALSE(markedInvalid(edit));
    EXPECT_TRUE(edit.refusal().isEmpty());
}

TEST(OptionalDateEdit, CalendarOpensAtTheShownDateOrTheEmptyPageAndFillsTheField)
{
    OptionalDateEdit edit;
    edit.setEmptyPage(QDate(1996, 12, 11));
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));

    // Empty: the chosen page, not the calendar's first year.
    QTest::keyClick(edit.lineEdit(), Qt::Key_F4);
    QCalendarWidget *calendar = edit.calendar();
    ASSERT_NE(calendar, nullptr);
    ASSERT_TRUE(calendar->isVisible());
    EXPECT_EQ(calendar->yearShown(), 1996);
    EXPECT_EQ(calendar->monthShown(), 12);

    // A day chosen with the keyboard fills the field and closes the pop-up.
    QWidget *days = calendar->focusWidget() ? calendar->focusWidget() : calendar;
    QTest::keyClick(days, Qt::Key_Right);
    QTest::keyClick(days, Qt::Key_Return);
    EXPECT_FALSE(calendar->isVisible());
    EXPECT_EQ(edit.date(), QDate(1996, 12, 12));
    EXPECT_EQ(edit.lineEdit()->text(), u"1996-12-12"_s);

    // A shown date: its own month, the day selected.
    edit.setDate(QDate(1990, 5, 6));
    QTest::mouseClick(edit.calendarButton(), Qt::LeftButton);
    ASSERT_TRUE(calendar->isVisible());
    EXPECT_EQ(calendar->yearShown(), 1990);
    EXPECT_EQ(calendar->monthShown(), 5);
    EXPECT_EQ(calendar->selectedDate(), QDate(1990, 5, 6));
    QTest::keyClick(calendar->focusWidget() ? calendar->focusWidget() : calendar, Qt::Key_Escape);
    EXPECT_FALSE(calendar->isVisible());
    EXPECT_EQ(edit.date(), QDate(1990, 5, 6)) << "closing without a choice changes nothing";

    // Text that is no date opens at the empty page again.
    edit.lineEdit()->setText(u"1990-99"_s);
    edit.showCalendar();
    EXPECT_EQ(calendar->yearShown(), 1996);
    EXPECT_EQ(calendar->monthShown(), 12);
}
