#include "core/accounts/card_password.h"

#include "core/base/password_hash.h"

namespace velora::CardPassword {

QString toStore(const QString &typed)
{
    return typed.isEmpty() ? QString() : PasswordHash::make(typed);
}

QString fromSheet(const QString &value)
{
    if (PasswordHash::isOwnHash(value))
        return value;
    return toStore(value);
}

bool matches(const QString &typed, const QVariant &stored)
{
    const QString value = stored.isNull() ? QString() : stored.toString();
    if (value.isEmpty())
        return typed.isEmpty();
    // Every writer stores a hash, as for the login passwords: anything else
    // in the column opens nothing.
    return PasswordHash::isOwnHash(value) && PasswordHash::verify(typed, value);
}

} // namespace velora::CardPassword
