#pragma once

#include <QString>

namespace velora {

// Money is stored as REAL yuan; every computation rounds through these so
// binary floating-point error never shows (0.29 × 100 truncated gives 29).
double RoundMoney(double value, int decimals = 2);
// Truncates toward zero after removing representation error (points earned).
double TruncateTo(double value, int decimals = 0);
// Amount for people: two decimals.
QString FormatMoney(double value);

// Line totals computed when a line is shown.
double SalesLineTotal(int quantity, double price, double factor);
// A service line paid from counted uses (JCXF other than "0") totals 0.
double ServiceLineTotal(int quantity, double price, double factor, const QString &jcxf);
double StockLineTotal(int quantity, double price);
int StockCheckDifference(int counted, int book);

} // namespace velora
