/*
 * Implements the SLE4442 reader calls over a PcscSession using the memory-card pseudo-commands.
 * The calls go in order: auto_init opens a session and returns a handle, chk_4442 connects and
 * selects the card type, and after that csc_4442 presents the code and srd_4442 and swr_4442 read
 * and write main memory. Each call after auto_init checks that its handle is the current one, and
 * the card calls also need the connection chk_4442 made. ic_exit drops the session.
 */
#include "devices/pcsc_sle4442_reader.h"

#include "devices/pcsc_session.h"

namespace velora {

namespace {

constexpr int kFailed = 1;
// A counter of 07 has all three attempt bits set.
constexpr quint8 kAllAttemptsLeft = 0x07;
constexpr int kMemorySize = 256;

QByteArray apdu(std::initializer_list<int> header, const QByteArray &data = {})
{
    QByteArray bytes;
    for (int b : header)
        bytes.append(char(b & 0xFF));
    return bytes + data;
}

} // namespace

PcscSle4442Reader::PcscSle4442Reader(QString readerName) : m_readerName(std::move(readerName)) {}

PcscSle4442Reader::~PcscSle4442Reader() = default;

bool PcscSle4442Reader::valid(int handle) const
{
    return m_session && handle == m_handle && m_handle > 0;
}

// For example, 90 07 is accepted, while 90 03 (one attempt used) is refused. In the longer form,
// the first byte must be 07 and the reply must end with 90 00.
bool PcscSle4442Reader::codeAccepted(const QByteArray &response)
{
    // 90 <error counter>: the counter keeps one bit per attempt left.
    if (response.size() == 2)
        return quint8(response.at(0)) == 0x90 && quint8(response.at(1)) == kAllAttemptsLeft;
    // <error counter> <code> 90 00
    return PcscSession::statusOk(response) && response.size() >= 3 &&
           quint8(response.at(0)) == kAllAttemptsLeft;
}

int PcscSle4442Reader::auto_init(int, long)
{
    auto session = std::make_unique<PcscSession>();
    // On failure, 0 is returned and any earlier session and handle are kept.
    if (!session->open(m_readerName))
        return 0;
    m_session = std::move(session);
    m_handle = ++m_lastHandle;
    return m_handle;
}

int PcscSle4442Reader::dv_beep(int handle, int)
{
    return valid(handle) ? 0 : kFailed;
}

int PcscSle4442Reader::get_status(int handle, qint16 *present)
{
    if (!valid(handle))
        return kFailed;
    const std::optional<bool> inSlot = m_session->cardPresent();
    // nullopt means the reader's state is unknown, which is reported as a failure rather than as
    // no card.
    if (!inSlot)
        return kFailed;
    if (present)
        *present = *inSlot ? 1 : 0;
    return 0;
}

int PcscSle4442Reader::chk_4442(int handle)
{
    // connect() drops any earlier card connection, so each check starts a fresh one.
    if (!valid(handle) || !m_session->connect())
        return kFailed;
    const std::optional<QByteArray> selected =
        m_session->transmit(apdu({0xFF, 0xA4, 0x00, 0x00, 0x01, 0x06}));
    if (!selected || !PcscSession::statusOk(*selected))
        return kFailed;
    // The card must answer a read of its first byte as a memory card does.
    const std::optional<QByteArray> probe =
        m_session->transmit(apdu({0xFF, 0xB0, 0x00, 0x00, 0x01}));
    return probe && PcscSession::statusOk(*probe) ? 0 : kFailed;
}

int PcscSle4442Reader::csc_4442(int handle, int length, const QByteArray &code)
{
    // This needs the connection chk_4442 made. Only the first three bytes of code are sent.
    if (!valid(handle) || !m_session->isConnected() || length != 3 || code.size() < 3)
        return kFailed;
    const std::optional<QByteArray> answer =
        m_session->transmit(apdu({0xFF, 0x20, 0x00, 0x00, 0x03}, code.left(3)));
    return answer && codeAccepted(*answer) ? 0 : kFailed;
}

int PcscSle4442Reader::srd_4442(int handle, int address, int length, QByteArray *data)
{
    // The range must fit the 256-byte memory: address 32 with length 224 is allowed, while 250
    // with 10 is refused.
    if (!valid(handle) || !m_session->isConnected() || address < 0 || length <= 0 ||
        address + length > kMemorySize)
        return kFailed;
    const std::optional<QByteArray> answer =
        m_session->transmit(apdu({0xFF, 0xB0, 0x00, address, length}));
    // The requested bytes come before the status word, which left() removes.
    if (!answer || !PcscSession::statusOk(*answer) || answer->size() < length + 2)
        return kFailed;
    if (data)
        *data = answer->left(length);
    return 0;
}

int PcscSle4442Reader::swr_4442(int handle, int address, int length, const QByteArray &data)
{
    if (!valid(handle) || !m_session->isConnected() || address < 0 || length <= 0 ||
        address + length > kMemorySize || data.size() < length)
        return kFailed;
    // Only the first length bytes of data are written; any bytes beyond that are ignored.
    const std::optional<QByteArray> answer =
        m_session->transmit(apdu({0xFF, 0xD0, 0x00, address, length}, data.left(length)));
    return answer && PcscSession::statusOk(*answer) ? 0 : kFailed;
}

int PcscSle4442Reader::ic_exit(int handle)
{
    if (!valid(handle))
        return kFailed;
    // Resetting the session closes the card connection and the context, and handle 0 refuses every
    // earlier handle.
    m_session.reset();
    m_handle = 0;
    return 0;
}

} // namespace velora
