// The cash drawer: the kick command, its way through OpenCashDrawer, and the
// CUPS drawer against a small IPP scheduler of our own on loopback, which
// records every request and the document bytes it receives.
#include "devices/cash_drawer.h"
#include "devices/cups_cash_drawer.h"
#include "support/qt_printers.h"
#include "support/recording_cash_drawer.h"

#include <QByteArray>
#include <QMap>
#include <QMutex>
#include <QStringList>
#include <QtEndian>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

// IPP operation codes and tags used below (RFC 8011).
constexpr int kCreateJob = 0x0005;
constexpr int kSendDocument = 0x0006;
constexpr int kGetDefault = 0x4001; // CUPS-Get-Default

// One IPP request as the scheduler received it.
struct IppRequest
{
    QByteArray path;
    int operation = 0;
    QMap<QString, QStringList> attributes;
    QByteArray document;
};

// A scheduler that understands just enough IPP over HTTP/1.1 for a client
// to find a printer, create a job and send it a document. Every answer
// carries the job and printer attributes, whatever was asked.
class FakeIppScheduler
{
public:
    // `createJobStatus`: the IPP status answered to Create-Job (0 = accepted).
    explicit FakeIppScheduler(int createJobStatus = 0) : m_createJobStatus(createJobStatus)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        const int yes = 1;
        ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (::bind(m_listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
            ::listen(m_listener, 8) != 0)
            ADD_FAILURE() << "cannot listen on loopback";
        socklen_t len = sizeof addr;
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    ~FakeIppScheduler()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_listener);
    }

    QString server() const { return u"127.0.0.1:%1"_s.arg(m_port); }
    QList<IppRequest> requests() const
    {
        QMutexLocker lock(&m_mutex);
        return m_requests;
    }
    QList<IppRequest> requests(int operation) const
    {
        QList<IppRequest> out;
        for (const IppRequest &r : requests()) {
            if (r.operation == operation)
                out.append(r);
        }
        return out;
    }

private:
    void run()
    {
        while (!m_stop) {
            pollfd p{m_listener, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int client = ::accept(m_listener, nullptr, nullptr);
            if (client < 0)
                continue;
            serve(client);
            ::close(client);
        }
    }

    // Reads more bytes into m_in; false when the client is gone or silent.
    bool fill(int client)
    {
        pollfd p{client, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0)
            return false;
        char buffer[4096];
        const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        m_in.append(buffer, n);
        return true;
    }

    bool readLine(int client, QByteArray *line)
    {
        qsizetype end;
        while ((end = m_in.indexOf("\r\n")) < 0) {
            if (!fill(client))
                return false;
        }
        *line = m_in.left(end);
        m_in.remove(0, end + 2);
        return true;
    }

    bool readBytes(int client, qsizetype n, QByteArray *out)
    {
        while (m_in.size() < n) {
            if (!fill(client))
                return false;
        }
        *out = m_in.left(n);
        m_in.remove(0, n);
        return true;
    }

    void send(int client, const QByteArray &data)
    {
        ::send(client, data.constData(), data.size(), 0);
    }

    // Requests on one kept-alive connection until the client closes it.
    void serve(int client)
    {
        m_in.clear();
        while (!m_stop) {
            QByteArray requestLine;
            if (!readLine(client, &requestLine))
                return;
            if (requestLine.isEmpty())
                continue;
            QMap<QByteArray, QByteArray> headers;
            QByteArray line;
            while (readLine(client, &line) && !line.isEmpty()) {
                const qsizetype colon = line.indexOf(':');
                headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
            }
            if (headers.value("expect").toLower() == "100-continue")
                send(client, "HTTP/1.1 100 Continue\r\n\r\n");
            QByteArray body;
            if (headers.value("transfer-encoding").toLower() == "chunked") {
                for (;;) {
                    QByteArray size;
                    if (!readLine(client, &size))
                        return;
                    const qsizetype n = size.split(';').first().trimmed().toLongLong(nullptr, 16);
                    QByteArray chunk;
                    if (!readBytes(client, n + 2, &chunk))
                        return;
                    if (n == 0)
                        break;
                    body += chunk.left(n);
                }
            } else if (!readBytes(client, headers.value("content-length").toLongLong(), &body)) {
                return;
            }
            const QList<QByteArray> parts = requestLine.split(' ');
            IppRequest request = parse(body);
            request.path = parts.value(1);
            {
                QMutexLocker lock(&m_mutex);
                m_requests.append(request);
            }
            const QByteArray answer = response(request, body.mid(4, 4));
            send(client, "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: " +
                             QByteArray::number(answer.size()) + "\r\n\r\n" + answer);
        }
    }

    static int u16(const QByteArray &b, qsizetype at)
    {
        return (quint8(b.at(at)) << 8) | quint8(b.at(at + 1));
    }

    static IppRequest parse(const QByteArray &body)
    {
        IppRequest r;
        if (body.size() < 9)
            return r;
        r.operation = u16(body, 2);
        qsizetype at = 8;
        QString name;
        while (at < body.size()) {
            const quint8 tag = quint8(body.at(at++));
            if (tag == 0x03) // end of attributes: the document follows
                break;
            if (tag < 0x10) // a new attribute group
                continue;
            const int nameLength = u16(body, at);
            at += 2;
            if (nameLength > 0)
                name = QString::fromUtf8(body.mid(at, nameLength));
            at += nameLength;
            const int valueLength = u16(body, at);
            at += 2;
            const QByteArray value = body.mid(at, valueLength);
            at += valueLength;
            const bool integer = tag == 0x21 || tag == 0x23;
            r.attributes[name].append(
                integer && valueLength == 4
                    ? QString::number(qint32(qFromBigEndian<quint32>(value.constData())))
                    : QString::fromUtf8(value));
        }
        r.document = body.mid(at);
        return r;
    }

    static void attribute(QByteArray &out, quint8 tag, const QByteArray &name,
                          const QByteArray &value)
    {
        out.append(char(tag));
        out.append(char(name.size() >> 8)).append(char(name.size() & 0xFF)).append(name);
        out.append(char(value.size() >> 8)).append(char(value.size() & 0xFF)).append(value);
    }

    static QByteArray int32(int v)
    {
        QByteArray b(4, 0);
        qToBigEndian<quint32>(quint32(v), b.data());
        return b;
    }

    QByteArray response(const IppRequest &request, const QByteArray &requestId) const
    {
        const int status = request.operation == kCreateJob ? m_createJobStatus : 0;
        QByteArray out;
        out.append(char(2)).append(char(0));
        out.append(char(status >> 8)).append(char(status & 0xFF));
        out.append(requestId);
        out.append(char(0x01));
        attribute(out, 0x47, "attributes-charset", "utf-8");
        attribute(out, 0x48, "attributes-natural-language", "en");
        if (status != 0) {
            attribute(out, 0x41, "status-message", "printer is stopped");
            out.append(char(0x03));
            return out;
        }
        out.append(char(0x02));
        attribute(out, 0x21, "job-id", int32(7));
        attribute(out, 0x23, "job-state", int32(3));
        out.append(char(0x04));
        const QByteArray uri = "ipp://" + server().toUtf8() + "/printers/drawer";
        attribute(out, 0x42, "printer-name", "drawer");
        attribute(out, 0x45, "printer-uri-supported", uri);
        attribute(out, 0x45, "device-uri", "usb://Receipt/Printer");
        attribute(out, 0x23, "printer-state", int32(3));
        attribute(out, 0x23, "printer-type", int32(0x4));
        attribute(out, 0x22, "printer-is-accepting-jobs", QByteArray(1, 1));
        attribute(out, 0x49, "document-format-supported", "application/octet-stream");
        attribute(out, 0x49, "", "application/vnd.cups-raw");
        out.append(char(0x03));
        return out;
    }

    int m_createJobStatus;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    mutable QMutex m_mutex;
    QList<IppRequest> m_requests;
    QByteArray m_in;
};

// Collects qWarning output while it lives.
class WarningLog
{
public:
    WarningLog()
    {
        s_lines.clear();
        m_previous = qInstallMessageHandler(handler);
    }
    ~WarningLog() { qInstallMessageHandler(m_previous); }
    const QStringList &lines() const { return s_lines; }

private:
    static void handler(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        if (type == QtWarningMsg)
            s_lines.append(text);
    }
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

} // namespace

TEST(CashDrawer, KickCommandIsEscP1_100_250)
{
    EXPECT_EQ(CashDrawer::kickCommand().toHex(' '), "1b 70 01 64 fa");
}

TEST(CashDrawer, OpeningSendsExactlyTheKickBytesOnce)
{
    RecordingCashDrawer drawer;
    WarningLog log;
    OpenCashDrawer(drawer);
    ASSERT_EQ(drawer.jobs().size(), 1);
    EXPECT_EQ(drawer.jobs().first(), QByteArray::fromHex("1b700164fa"));
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST(CashDrawer, FailureIsLoggedAndGoesNoFurther)
{
    RecordingCashDrawer drawer;
    drawer.setFailure(u"打印机未连接"_s);
    WarningLog log;
    OpenCashDrawer(drawer); // returns normally: the sale goes on
    EXPECT_TRUE(drawer.jobs().isEmpty());
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().first().contains(u"打印机未连接"_s))
        << log.lines().first().toStdString();
}

TEST(CupsCashDrawer, NamedPrinterGetsOneRawJobWithExactlyTheKickBytes)
{
    FakeIppScheduler cups;
    CupsCashDrawer drawer(u"drawer"_s, cups.server());
    const Result<void> opened = drawer.open();
    ASSERT_TRUE(opened.ok()) << opened.message.toStdString();

    ASSERT_EQ(cups.requests(kCreateJob).size(), 1);
    EXPECT_EQ(cups.requests(kCreateJob).first().path, "/printers/drawer");
    const QList<IppRequest> documents = cups.requests(kSendDocument);
    ASSERT_EQ(documents.size(), 1);
    const IppRequest &doc = documents.first();
    EXPECT_EQ(doc.document, QByteArray::fromHex("1b700164fa"));
    EXPECT_EQ(doc.attributes.value(u"document-format"_s),
              QStringList{u"application/vnd.cups-raw"_s});
    EXPECT_EQ(doc.attributes.value(u"job-id"_s), QStringList{u"7"_s});
    EXPECT_EQ(doc.attributes.value(u"last-document"_s).size(), 1);
    EXPECT_TRUE(doc.attributes.value(u"printer-uri"_s).value(0).endsWith(u"/printers/drawer"_s))
        << doc.attributes.value(u"printer-uri"_s).value(0).toStdString();
}

TEST(CupsCashDrawer, WithoutAPrinterNameTheDefaultDestinationIsUsed)
{
    FakeIppScheduler cups;
    // The user's own choice of default (LPDEST, PRINTER) would win over the
    // scheduler's; this test is about the scheduler's.
    const QByteArray lpdest = qgetenv("LPDEST"), printer = qgetenv("PRINTER");
    qunsetenv("LPDEST");
    qunsetenv("PRINTER");
    const Result<void> opened = CupsCashDrawer({}, cups.server()).open();
    if (!lpdest.isNull())
        qputenv("LPDEST", lpdest);
    if (!printer.isNull())
        qputenv("PRINTER", printer);
    ASSERT_TRUE(opened.ok()) << opened.message.toStdString();
    EXPECT_EQ(cups.requests(kGetDefault).size(), 1); // asked the scheduler, not a guess
    const QList<IppRequest> documents = cups.requests(kSendDocument);
    ASSERT_EQ(documents.size(), 1);
    EXPECT_EQ(documents.first().document, CashDrawer::kickCommand());
    EXPECT_TRUE(documents.first()
                    .attributes.value(u"printer-uri"_s)
                    .value(0)
                    .endsWith(u"/printers/drawer"_s));
}

TEST(CupsCashDrawer, RefusedJobOrMissingSchedulerIsAReasonNotACrash)
{
    {
        FakeIppScheduler cups(0x0506); // server-error-not-accepting-jobs
        const Result<void> opened = CupsCashDrawer(u"drawer"_s, cups.server()).open();
        EXPECT_FALSE(opened.ok());
        EXPECT_TRUE(opened.message.contains(u"drawer"_s)) << opened.message.toStdString();
        EXPECT_TRUE(cups.requests(kSendDocument).isEmpty());
    }
    {
        // A port nobody listens on: bind one, then let it go.
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(s, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(s, reinterpret_cast<sockaddr *>(&addr), &len);
        ::close(s);
        const QString server = u"127.0.0.1:%1"_s.arg(ntohs(addr.sin_port));
        const Result<void> opened = CupsCashDrawer(u"drawer"_s, server).open();
        EXPECT_FALSE(opened.ok());
        EXPECT_TRUE(opened.message.contains(u"drawer"_s)) << opened.message.toStdString();
    }
}
