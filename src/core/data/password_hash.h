#pragma once

#include <QString>

namespace velora {

// Login and card passwords are stored as salted PBKDF2-SHA256 hashes:
// "pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>".
namespace PasswordHash {

QString make(const QString &password);
bool verify(const QString &password, const QString &stored);
bool looksHashed(const QString &stored);

} // namespace PasswordHash

} // namespace velora
