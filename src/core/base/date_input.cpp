#include "core/base/date_input.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

// Earlier years are typing slips (0990 for 1990); no record here is that old.
constexpr int kFirstYear = 1900;

} // namespace

std::optional<QDate> DateFromInput(const QString &text)
{
    // Full-width digits and separators of the input method become ASCII.
    const QString typed = text.normalized(QString::NormalizationForm_KC).trimmed();
    static const QRegularExpression separated(
        uR"(^(\d{4})\s*[-/.年]\s*(\d{1,2})\s*[-/.月]\s*(\d{1,2})\s*日?$)"_s);
    static const QRegularExpression digits(uR"(^(\d{4})(\d{2})(\d{2})$)"_s);
    QRegularExpressionMatch m = separated.match(typed);
    if (!m.hasMatch())
        m = digits.match(typed);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid() || date.year() < kFirstYear)
        return std::nullopt;
    return date;
}

QString DateInputText(const QDate &date)
{
    return date.isValid() ? date.toString(u"yyyy-MM-dd"_s) : QString();
}

} // namespace velora
