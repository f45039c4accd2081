#include "core/accounts/seller_commissions.h"

#include "core/db/database.h"

using namespace Qt::Literals::StringLiterals;

namespace velora::SellerCommissions {

namespace {

// numerator / denominator to the nearest whole number, halves away from zero.
qint64 roundedQuotient(__int128 numerator, __int128 denominator)
{
    const bool negative = (numerator < 0) != (denominator < 0);
    const __int128 n = numerator < 0 ? -numerator : numerator;
    const __int128 d = denominator < 0 ? -denominator : denominator;
    const __int128 q = (2 * n + d) / (2 * d);
    return static_cast<qint64>(negative ? -q : q);
}

} // namespace

std::optional<QString> findSeller(Database &db, const QString &codeOrCard)
{
    const QString text = codeOrCard.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // The code first: a staff card number may look like another one's code.
    for (const QString &column : {u"BM"_s, u"KQK"_s}) {
        const QVariant bm =
            db.scalar(u"SELECT BM FROM BASE_YG WHERE %1 = ? ORDER BY ID"_s.arg(column), {text});
        if (bm.isValid() && !bm.toString().isEmpty())
            return bm.toString();
    }
    return std::nullopt;
}

int chosen(const Sellers &sellers)
{
    int n = 0;
    for (const QString &s : sellers) {
        if (!s.trimmed().isEmpty())
            ++n;
    }
    return n;
}

QString shareText(int chosen)
{
    if (chosen <= 0)
        return u"0"_s;
    constexpr int kDecimals = 13;
    const qint64 whole = 100 / chosen;
    qint64 rest = 100 % chosen;
    QString fraction;
    for (int i = 0; i < kDecimals && rest != 0; ++i) {
        rest *= 10;
        fraction += QChar(u'0' + static_cast<char16_t>(rest / chosen));
        rest %= chosen;
    }
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    return fraction.isEmpty() ? QString::number(whole) : QString::number(whole) + u'.' + fraction;
}

Amounts commissions(const QString &method, Rate value, Money received, const Sellers &sellers)
{
    Amounts out{};
    const int n = chosen(sellers);
    if (n == 0)
        return out;
    // In fen, with the value in micro-units and the share 100 / n:
    //   "1": value × 0.01 × (100 / n) yuan          = micros / (10^4 × n) fen
    //   "2": (100 / n) × value × 0.01 × received × 0.01
    //                                                = micros × receivedFen / (10^8 × n) fen
    qint64 fen = 0;
    const __int128 micros = value.micros();
    if (method.trimmed() == u"1")
        fen = roundedQuotient(micros, __int128(10'000) * n);
    else if (method.trimmed() == u"2")
        fen = roundedQuotient(micros * received.fen(), __int128(100'000'000) * n);
    else
        return out;
    for (int i = 0; i < kSlots; ++i) {
        if (!sellers.at(i).trimmed().isEmpty())
            out.at(i) = Money::fromFen(fen);
    }
    return out;
}

} // namespace velora::SellerCommissions
