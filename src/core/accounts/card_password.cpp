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
    if (PasswordHash::looksHashed(value))
        return PasswordHash::isOwnHash(value) && PasswordHash::verify(typed, value);
    return typed == value;
}

} // namespace velora::CardPassword
