#pragma once

#include "core/accounts/member.h"
#include "core/db/database.h"

#include <QDate>
#include <QString>

#include <optional>

namespace velora {

class Clock;

// A member found by card number as the card windows show it: the member row,
// the names of its codes and when the card expires.
struct CardHolder
{
    Member member;
    QString sexName;      // dictionary name of SEX
    QString statusName;   // dictionary name of KST
    QString cardTypeName; // NAME of the card type
    QString kind;         // LB of the card type ("1001" stored value, "1002" counted)
    QString kindName;     // its dictionary name
    int validityMonths = 0;
    // KKDATE + VM months; invalid when the card never expires (VM 0) or has
    // no opening date.
    QDate expiry;

    bool neverExpires() const { return validityMonths <= 0; }
    // "无限期", or the expiry date as yyyy-MM-dd.
    QString expiryText() const;
};

// The member holding `cardNo` (trimmed), or nothing when no member does.
std::optional<CardHolder> FindCardHolder(Database &db, const Clock &clock, const QString &cardNo);

} // namespace velora
