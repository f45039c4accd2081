#pragma once

#include "devices/cash_drawer.h"

#include <QString>

namespace velora {

// The drawer behind the receipt printer, reached through CUPS: the kick
// command goes to the printer as one raw job, past every driver.
class CupsCashDrawer : public CashDrawer
{
public:
    // `printer` empty: the default destination. `server` ("host:port") empty:
    // the scheduler CUPS itself is set up to use.
    explicit CupsCashDrawer(QString printer = {}, QString server = {});

    Result<void> open() override;

    // One raw job holding exactly `data`. Refused with CUPS's reason when the
    // printer cannot be found or the job is not accepted.
    static Result<void> submitRawJob(const QString &server, const QString &printer,
                                     const QString &title, const QByteArray &data);

private:
    QString m_printer;
    QString m_server;
};

} // namespace velora
