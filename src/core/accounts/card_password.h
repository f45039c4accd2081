#pragma once

#include <QString>
#include <QVariant>

namespace velora {

// Card passwords (BASE_KH.CARDPWD) are kept as salted hashes like the login
// passwords. An empty value means the card has no password.
namespace CardPassword {

// What to store for a typed password: its hash, or empty for none. Every
// writer of CARDPWD stores this.
QString toStore(const QString &typed);
// What to store for the password column of a member sheet: a hash this
// program made is kept, any other text is taken as the password itself.
QString fromSheet(const QString &value);
// Whether the typed text opens the card. No password accepts only an empty
// entry; a stored value that is not one of our hashes opens nothing.
bool matches(const QString &typed, const QVariant &stored);

} // namespace CardPassword

} // namespace velora
