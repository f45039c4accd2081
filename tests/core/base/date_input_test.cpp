/*
 * Checks DateFromInput against a table of typed dates, each expected to yield either one QDate or
 * nothing. Accepted forms include dashes, slashes, dots, eight bare digits, Chinese year, month
 * and day marks, surrounding spaces and full-width digits; single-digit months and days are
 * allowed once separators are present.
 */
#include "core/base/date_input.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <optional>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

TEST(DateInput, ReadsTheWaysADateIsTypedAtTheDesk)
{
    struct Case
    {
        QString text;
        std::optional<QDate> date;
    };
    const QDate may6(1990, 5, 6);
    // Rejections cover impossible days such as 29 February 2023, two-digit or zero-led years, a
    // missing or extra part, mixed separators with trailing text, spaces used as separators, and
    // empty or blank input.
    const Case cases[] = {
        {u"1990-05-06"_s, may6},
        {u"19900506"_s, may6},
        {u"1990/5/6"_s, may6},
        {u"1990.05.06"_s, may6},
        {u"1990-5-06"_s, may6},
        {u"  1990-05-06 "_s, may6},
        {u"1990年5月6日"_s, may6},
        {u"1990年05月06"_s, may6},
        // Typed with the input method's full-width digits.
        {u"１９９０－０５－０６"_s, may6},
        {u"2024-02-29"_s, QDate(2024, 2, 29)},
        {u"1900-01-01"_s, QDate(1900, 1, 1)},
        // Not dates: no guessing, the user is asked again.
        {u"1990-13-01"_s, std::nullopt},
        {u"2023-02-29"_s, std::nullopt},
        {u"19901306"_s, std::nullopt},
        {u"1990506"_s, std::nullopt},
        {u"90-05-06"_s, std::nullopt},
        {u"1990-05"_s, std::nullopt},
        {u"1990-05-06-07"_s, std::nullopt},
        {u"1990-05/06x"_s, std::nullopt},
        {u"0990-05-06"_s, std::nullopt},
        {u"abc"_s, std::nullopt},
        {u"1990 05 06"_s, std::nullopt},
        {QString(), std::nullopt},
        {u"   "_s, std::nullopt},
    };
    // The typed text goes into the failure message so a failing row can be told apart.
    for (const Case &c : cases)
        EXPECT_EQ(DateFromInput(c.text), c.date) << c.text.toStdString();
}
