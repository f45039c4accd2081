/*
 * Keeps in BASE_SET whether admin's password is still the initial one, so the answer needs a hash
 * check only when nothing is kept yet.
 */
#include "core/shell/admin_password_flag.h"

#include "core/base/password_hash.h"
#include "core/db/database.h"
#include "core/settings/shop_settings.h"
#include "core/shopdb/seed.h"

namespace velora {

bool AdminHasInitialPassword(Database &db)
{
    const QString kept = GetSetting(db, InitialPasswordFlagItem());
    // Anything other than "1" or "0", including no row, falls through to the hash check.
    if (kept == u"1")
        return true;
    if (kept == u"0")
        return false;
    const QVariant stored =
        db.scalar(QStringLiteral("SELECT PWD FROM BASE_USER WHERE NAME = ? LIMIT 1"),
                  {QStringLiteral("admin")});
    // A missing admin row counts as not initial.
    const bool initial =
        stored.isValid() && PasswordHash::verify(InitialAdminPassword(), stored.toString());
    try {
        SetSetting(db, InitialPasswordFlagItem(),
                   initial ? QStringLiteral("1") : QStringLiteral("0"));
    } catch (const DbError &) {
        // A busy or read-only file: the answer is right all the same and is
        // worked out again next time.
    }
    return initial;
}

void NoteAdminPassword(Database &db, const QString &newPassword)
{
    // Compares the plain new password, so no hash run is needed here.
    SetSetting(db, InitialPasswordFlagItem(),
               newPassword == InitialAdminPassword() ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace velora
