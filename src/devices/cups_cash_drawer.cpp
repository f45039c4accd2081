/*
 * Opens the drawer by sending the kick command to a CUPS printer as a raw job with one document.
 * submitRawJob picks the scheduler, resolves the printer name, creates the job, then starts,
 * writes and finishes the document. It cancels the job when sending fails. Every failure returns a
 * refused Result that carries the CUPS error text.
 */
#include "devices/cups_cash_drawer.h"

#include <cups/cups.h>

#include <memory>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

QString lastCupsError()
{
    return QString::fromUtf8(cupsLastErrorString());
}

// Switches the CUPS server for its own lifetime and restores the previous one on destruction; the
// previous name is copied into a QByteArray before the switch.
class ServerScope
{
public:
    explicit ServerScope(const QByteArray &server) : m_previous(cupsServer())
    {
        cupsSetServer(server.constData());
    }
    ~ServerScope() { cupsSetServer(m_previous.constData()); }
    ServerScope(const ServerScope &) = delete;
    ServerScope &operator=(const ServerScope &) = delete;

private:
    QByteArray m_previous;
};

struct DestFreer
{
    void operator()(cups_dest_t *dest) const { cupsFreeDests(1, dest); }
};

} // namespace

CupsCashDrawer::CupsCashDrawer(QString printer, QString server)
    : m_printer(std::move(printer)), m_server(std::move(server))
{
}

Result<void> CupsCashDrawer::open()
{
    return submitRawJob(m_server, m_printer, u"Cash drawer"_s, kickCommand());
}

Result<void> CupsCashDrawer::submitRawJob(const QString &server, const QString &printer,
                                          const QString &title, const QByteArray &data)
{
    // Another scheduler (a print server, or a test's) replaces the default
    // one for this job only; everything else goes the way of any job.
    std::optional<ServerScope> scope;
    if (!server.isEmpty())
        scope.emplace(server.toUtf8());
    // The default connection goes to the current server, which the scope above may have replaced.
    http_t *const http = CUPS_HTTP_DEFAULT;

    QByteArray name = printer.toUtf8();
    // An empty printer name means the default destination. Its name is copied out before dest
    // frees it at the end of this block.
    if (name.isEmpty()) {
        const std::unique_ptr<cups_dest_t, DestFreer> dest(
            cupsGetNamedDest(http, nullptr, nullptr));
        if (!dest)
            return Result<void>::refuse(u"没有默认打印机（%1）"_s.arg(lastCupsError()));
        name = dest->name;
    }

    const QByteArray jobTitle = title.toUtf8();
    const int job = cupsCreateJob(http, name.constData(), jobTitle.constData(), 0, nullptr);
    if (job == 0)
        return Result<void>::refuse(
            u"打印机“%1”不接受任务：%2"_s.arg(QString::fromUtf8(name), lastCupsError()));
    // The three steps short-circuit, so the first failure ends the chain.
    const bool sent =
        cupsStartDocument(http, name.constData(), job, jobTitle.constData(), CUPS_FORMAT_RAW, 1) ==
            HTTP_STATUS_CONTINUE &&
        cupsWriteRequestData(http, data.constData(), size_t(data.size())) == HTTP_STATUS_CONTINUE &&
        cupsFinishDocument(http, name.constData()) == IPP_STATUS_OK;
    if (!sent) {
        // The error text is taken before cupsCancelJob2 runs, so the cancel cannot overwrite it.
        const QString reason = lastCupsError();
        cupsCancelJob2(http, name.constData(), job, 0);
        return Result<void>::refuse(
            u"打印机“%1”未收到钱箱指令：%2"_s.arg(QString::fromUtf8(name), reason));
    }
    return Result<void>::success();
}

} // namespace velora
