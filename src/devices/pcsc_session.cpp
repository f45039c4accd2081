/*
 * Wraps pcsc-lite for one reader: static helpers list the readers, pick one by name and test
 * status words, and a PcscSession instance holds a context and, once connect() succeeds, a card
 * handle. The calls go in order: open() picks the reader and establishes the kept context,
 * connect() attaches to the card, transmit() exchanges command and response bytes, and
 * disconnect() and close() release the card and the context, which the destructor also does.
 * Failing calls store pcsc-lite's text for the error in lastError().
 */
#include "devices/pcsc_session.h"

#include <winscard.h>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

QString describe(LONG rv)
{
    // Turns a pcsc-lite return code into the library's readable message.
    return QString::fromLocal8Bit(pcsc_stringify_error(rv));
}

} // namespace

// The flags record what must be released: the card only while connected is true, and the context
// only while hasContext is true.
struct PcscSession::Private
{
    SCARDCONTEXT context = 0;
    bool hasContext = false;
    SCARDHANDLE card = 0;
    bool connected = false;
    DWORD protocol = 0;
    QString reader;
    QString lastError;
};

PcscSession::PcscSession() : d(std::make_unique<Private>()) {}

PcscSession::~PcscSession()
{
    close();
}

bool PcscSession::serviceAvailable()
{
    // A throwaway context whose only purpose is to test that the service responds; it is released
    // at once.
    SCARDCONTEXT context = 0;
    if (SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &context) != SCARD_S_SUCCESS)
        return false;
    SCardReleaseContext(context);
    return true;
}

QStringList PcscSession::readers(QString *error)
{
    SCARDCONTEXT context = 0;
    LONG rv = SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &context);
    if (rv != SCARD_S_SUCCESS) {
        if (error)
            *error = describe(rv);
        return {};
    }
    QStringList names;
    DWORD length = 0;
    // The first call only asks for the buffer length. The second call fills a buffer of that size
    // and sets length to what was written.
    rv = SCardListReaders(context, nullptr, nullptr, &length);
    if (rv == SCARD_S_SUCCESS && length > 0) {
        QByteArray buffer(qsizetype(length), '\0');
        rv = SCardListReaders(context, nullptr, buffer.data(), &length);
        if (rv == SCARD_S_SUCCESS) {
            // A list of NUL-terminated names ending with an empty one.
            for (const QByteArray &name : buffer.left(qsizetype(length)).split('\0')) {
                if (!name.isEmpty())
                    names << QString::fromLocal8Bit(name);
            }
        }
    }
    // A failure at either step sets *error. A successful listing with a length of 0 returns an
    // empty list and sets no error.
    if (rv != SCARD_S_SUCCESS && error)
        *error = describe(rv);
    SCardReleaseContext(context);
    return names;
}

QString PcscSession::chooseReader(const QStringList &readers, const QString &wanted)
{
    if (readers.isEmpty())
        return {};
    const QString name = wanted.trimmed();
    if (name.isEmpty())
        return readers.first();
    if (readers.contains(name))
        return name;
    // Readers are checked in PC/SC order and the first match wins. With readers "Reader A 00" and
    // "Contact B 01", a wanted value of " contact " is trimmed and picks "Contact B 01".
    for (const QString &reader : readers) {
        if (reader.contains(name, Qt::CaseInsensitive))
            return reader;
    }
    return {};
}

bool PcscSession::statusOk(const QByteArray &response)
{
    return response.size() >= 2 && quint8(response.at(response.size() - 2)) == 0x90 &&
           quint8(response.at(response.size() - 1)) == 0x00;
}

bool PcscSession::open(const QString &readerName)
{
    // Closing first releases any earlier context and card, so open() can be called again on the
    // same session.
    close();
    QString error;
    // readers() lists with its own temporary context; the context the session keeps is established
    // separately below.
    const QStringList all = readers(&error);
    d->reader = chooseReader(all, readerName);
    if (d->reader.isEmpty()) {
        // When no reader is listed, the listing's error is kept; otherwise the name simply did not
        // match.
        d->lastError = all.isEmpty() ? error : u"no reader named %1"_s.arg(readerName);
        return false;
    }
    const LONG rv = SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &d->context);
    if (rv != SCARD_S_SUCCESS) {
        d->lastError = describe(rv);
        return false;
    }
    d->hasContext = true;
    return true;
}

void PcscSession::close()
{
    disconnect();
    // disconnect() runs first because the card handle belongs to this context.
    if (d->hasContext)
        SCardReleaseContext(d->context);
    d->hasContext = false;
    d->context = 0;
}

bool PcscSession::isOpen() const
{
    return d->hasContext;
}

QString PcscSession::readerName() const
{
    return d->reader;
}

std::optional<bool> PcscSession::cardPresent()
{
    if (!d->hasContext)
        return std::nullopt;
    const QByteArray name = d->reader.toLocal8Bit();
    SCARD_READERSTATE state{};
    state.szReader = name.constData();
    // With state UNAWARE and a timeout of 0, the call reports the current state at once; a timeout
    // result is still read as a state.
    state.dwCurrentState = SCARD_STATE_UNAWARE;
    const LONG rv = SCardGetStatusChange(d->context, 0, &state, 1);
    if (rv != SCARD_S_SUCCESS && rv != SCARD_E_TIMEOUT) {
        d->lastError = describe(rv);
        return std::nullopt;
    }
    // These bits mean the reader is gone or cannot be used, so presence cannot be known.
    if (state.dwEventState & (SCARD_STATE_UNKNOWN | SCARD_STATE_UNAVAILABLE))
        return std::nullopt;
    return (state.dwEventState & SCARD_STATE_PRESENT) != 0;
}

bool PcscSession::connect()
{
    disconnect();
    if (!d->hasContext)
        return false;
    const QByteArray name = d->reader.toLocal8Bit();
    // Shared mode lets other programs use the reader too. The negotiated protocol is stored for
    // transmit() to choose its protocol header.
    const LONG rv = SCardConnect(d->context, name.constData(), SCARD_SHARE_SHARED,
                                 SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1, &d->card, &d->protocol);
    if (rv != SCARD_S_SUCCESS) {
        d->lastError = describe(rv);
        return false;
    }
    d->connected = true;
    return true;
}

void PcscSession::disconnect(bool resetCard)
{
    // The card is left as it is unless a reset is asked for.
    if (d->connected)
        SCardDisconnect(d->card, resetCard ? SCARD_RESET_CARD : SCARD_LEAVE_CARD);
    d->connected = false;
    d->card = 0;
}

bool PcscSession::isConnected() const
{
    return d->connected;
}

QByteArray PcscSession::atr() const
{
    if (!d->connected)
        return {};
    char name[MAX_READERNAME] = {};
    DWORD nameLength = sizeof name;
    DWORD state = 0;
    DWORD protocol = 0;
    unsigned char atr[MAX_ATR_SIZE] = {};
    DWORD atrLength = sizeof atr;
    // SCardStatus also fills the reader name, state and protocol; only the ATR is kept.
    if (SCardStatus(d->card, name, &nameLength, &state, &protocol, atr, &atrLength) !=
        SCARD_S_SUCCESS)
        return {};
    return QByteArray(reinterpret_cast<const char *>(atr), qsizetype(atrLength));
}

std::optional<QByteArray> PcscSession::transmit(const QByteArray &apdu)
{
    if (!d->connected)
        return std::nullopt;
    unsigned char response[MAX_BUFFER_SIZE];
    DWORD length = sizeof response;
    // The protocol header must match the protocol connect() negotiated. Anything other than T=1 is
    // sent as T=0.
    const SCARD_IO_REQUEST *pci = d->protocol == SCARD_PROTOCOL_T1 ? SCARD_PCI_T1 : SCARD_PCI_T0;
    const LONG rv =
        SCardTransmit(d->card, pci, reinterpret_cast<const unsigned char *>(apdu.constData()),
                      DWORD(apdu.size()), nullptr, response, &length);
    if (rv != SCARD_S_SUCCESS) {
        d->lastError = describe(rv);
        return std::nullopt;
    }
    // length now holds the size actually received, status word included.
    return QByteArray(reinterpret_cast<const char *>(response), qsizetype(length));
}

QString PcscSession::lastError() const
{
    return d->lastError;
}

} // namespace velora
