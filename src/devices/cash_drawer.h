#pragma once

#include "core/base/result.h"

#include <QByteArray>

namespace velora {

// The cash drawer hangs on the receipt printer and opens when the printer is
// sent the drawer-kick command. Opening never stops a sale: callers go
// through OpenCashDrawer, which writes a failure to the log and goes on.
class CashDrawer
{
public:
    virtual ~CashDrawer() = default;

    // Sends the kick command; refused with the reason when it did not go out.
    virtual Result<void> open() = 0;

    // ESC p 1 100 250: pin 1, 100 ms on, 250 ms off (ESC/POS units of 2 ms).
    static QByteArray kickCommand();
};

// "开钱箱" and the opening after a settlement: the failure is logged, not shown.
void OpenCashDrawer(CashDrawer &drawer);

} // namespace velora
