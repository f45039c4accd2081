/*
 * Supplies the drawer-kick bytes and the wrapper that keeps a drawer failure from stopping its
 * caller.
 */
#include "devices/cash_drawer.h"

#include <QtGlobal>

namespace velora {

QByteArray CashDrawer::kickCommand()
{
    return QByteArray("\x1B\x70\x01\x64\xFA", 5);
}

void OpenCashDrawer(CashDrawer &drawer)
{
    const Result<void> opened = drawer.open();
    if (!opened.ok())
        qWarning("cash drawer: %s", qUtf8Printable(opened.message));
}

} // namespace velora
