#pragma once

#include <QString>

namespace velora {

// Login and card passwords are stored as salted PBKDF2-SHA256 hashes:
// "pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>".
namespace PasswordHash {

QString make(const QString &password);
bool verify(const QString &password, const QString &stored);
// Starts like one of our hashes (the scheme's name and its three "$").
bool looksHashed(const QString &stored);
// A hash this program could have made: its scheme, salt and key lengths, and
// no more rounds than it uses. Only such hashes are verified or imported.
bool isOwnHash(const QString &stored);
// Tests lower the work factor of new hashes so a suite of logins stays fast;
// stored hashes carry their own count, so verification is unaffected.
void setIterationsForTests(int iterations);

} // namespace PasswordHash

} // namespace velora
