/*
 * Checks that ApplyProgramLocale wins over whatever default QLocale the desktop set. Calendar
 * pop-ups, both the OptionalDateEdit one and a QDateEdit's, must show Chinese month and weekday
 * names, and a QDoubleSpinBox must show and parse amounts with a point and no grouping. Each test
 * first sets an English or German default through DesktopLocale and only then applies the program
 * locale. DesktopLocale puts the earlier default back when the test ends.
 */
#include "ui/widgets/program_locale.h"

#include "support/qt_printers.h"
#include "ui/widgets/optional_date_edit.h"

#include <QAbstractItemModel>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

// The desktop's locale for one test, put back afterwards.
class DesktopLocale
{
public:
    explicit DesktopLocale(const QLocale &locale) { QLocale::setDefault(locale); }
    ~DesktopLocale() { QLocale::setDefault(m_previous); }

private:
    // Default-constructed before the constructor body runs setDefault, so it captures the default
    // locale that was in force before the test, which the destructor then restores.
    QLocale m_previous;
};

QString monthButton(const QCalendarWidget *calendar)
{
    const auto *b = calendar->findChild<QToolButton *>(u"qt_calendar_monthbutton"_s);
    return b ? b->text() : QString();
}

QStringList dayNames(const QCalendarWidget *calendar)
{
    QStringList out;
    // Row 0 of the day table's model is read as the weekday header, one name per column.
    const QAbstractItemModel *days = calendar->findChild<QTableView *>()->model();
    for (int c = 0; c < days->columnCount(); ++c)
        out << days->index(0, c).data().toString();
    return out;
}

} // namespace

TEST(ProgramLocale, CalendarsAreChineseWhateverTheDesktopSays)
{
    DesktopLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    ApplyProgramLocale();

    OptionalDateEdit birth;
    birth.setDate(QDate(1990, 1, 6));
    birth.show();
    birth.showCalendar();
    EXPECT_EQ(monthButton(birth.calendar()), u"一月"_s);
    EXPECT_TRUE(dayNames(birth.calendar()).contains(u"周一"_s))
        << dayNames(birth.calendar()).join(u' ').toStdString();
    EXPECT_FALSE(dayNames(birth.calendar()).contains(u"Mon"_s));

    // The report windows' date ranges too.
    QDateEdit from(QDate(2026, 12, 11));
    from.setCalendarPopup(true);
    EXPECT_EQ(monthButton(from.calendarWidget()), u"十二月"_s);
}

TEST(ProgramLocale, AmountsAreTypedAndShownAsBefore)
{
    DesktopLocale german(QLocale(QLocale::German, QLocale::Germany));
    ApplyProgramLocale();

    // Money fields: a point before the fen, no grouping, whatever the desktop.
    QDoubleSpinBox amount;
    amount.setRange(0, 99999999.99);
    amount.setDecimals(2);
    amount.setValue(1234.5);
    // Were the German default left in place, the decimal separator here would be a comma; the
    // program locale keeps the point.
    EXPECT_EQ(amount.text(), u"1234.50"_s);
    amount.clear();
    QTest::keyClicks(&amount, u"2345.67"_s);
    amount.interpretText();
    EXPECT_DOUBLE_EQ(amount.value(), 2345.67);
}
