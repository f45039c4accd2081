#include "ui/shell/shop_database_start.h"

#include "core/shopdb/schema.h"
#include "ui/widgets/message_box.h"

namespace velora {

// Tries to open the shop database until it is ready or the user gives up. A busy result is logged
// and offers a retry, which loops back and opens again with the same timeout. A failure is logged,
// shown and ends with false.
bool StartShopDatabase(Database &db, const DatabaseLocation &location, QWidget *parent,
                       int busyTimeoutMs)
{
    for (;;) {
        const DatabaseStart started = OpenShopDatabase(db, location, busyTimeoutMs);
        switch (started.state) {
        case DatabaseStart::State::Ready:
            return true;
        case DatabaseStart::State::Busy:
            qWarning("database: %s", qUtf8Printable(started.message));
            // Declining the retry ends the start with false, with nothing more shown.
            if (MessageBox::retry(parent, started.message))
                continue;
            return false;
        case DatabaseStart::State::Failed:
            qCritical("database: %s", qUtf8Printable(started.message));
            MessageBox::error(parent, started.message);
            return false;
        }
    }
}

} // namespace velora
