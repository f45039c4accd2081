#pragma once

#include "core/money/money.h"
#include "core/money/rate.h"

#include <QString>

#include <array>
#include <optional>

namespace velora {

class Database;

// Up to four employees who sold a card or took a deposit, each with an equal
// share, and what each earns by the card type's rule (KKTCFS/KKTC for an
// issue, CKTCFS/CKTC for a deposit).
namespace SellerCommissions {

constexpr int kSlots = 4;
using Sellers = std::array<QString, kSlots>; // employee codes; empty: none
using Amounts = std::array<Money, kSlots>;

// The employee a seller box names, by code (BM) or else by staff card number
// (KQK): the employee's code, the key the card log keeps. Nothing when no
// employee has it. Throws DbError.
std::optional<QString> findSeller(Database &db, const QString &codeOrCard);

// How many slots hold a seller.
int chosen(const Sellers &sellers);

// "分享比率" of a chosen seller when `chosen` share: 100 / chosen percent as
// the window shows it, to 13 decimals without trailing zeros ("100", "50",
// "33.3333333333333", "25"); "0" when none is chosen.
QString shareText(int chosen);

// The commission of each slot. With the share s = 100 / n percent of each of
// the n chosen sellers: method "1" pays value × 0.01 × s (value in yuan),
// method "2" pays s × (value × 0.01 × received × 0.01) (value in percent);
// any other method, and an empty slot, 0. The shares are taken exactly and
// each amount is rounded half up to the fen once, at the end: three sellers
// splitting a fixed 100 get 33.33 each and the odd fen is nobody's.
Amounts commissions(const QString &method, Rate value, Money received, const Sellers &sellers);

} // namespace SellerCommissions

} // namespace velora
