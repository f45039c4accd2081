#pragma once

#include "core/money/money.h"
#include "core/money/rate.h"

#include <QString>

namespace velora {

// Line totals computed when a line is shown: quantity × price exactly, then
// the discount factor once, rounded half away from zero to the fen (rounding
// the unit price first would drift by a fen per unit).
Money SalesLineTotal(qint64 quantity, Money price, Rate factor);
// A service line paid from counted uses (JCXF other than "0") totals zero.
Money ServiceLineTotal(qint64 quantity, Money price, Rate factor, const QString &jcxf);
Money StockLineTotal(qint64 quantity, Money price);

} // namespace velora
