/*
 * Implements the Mifare reader calls over a PcscSession: rf_init opens a session on the chosen
 * reader and hands out a handle, rf_card connects to the card and reads its serial, and the other
 * calls turn into storage-card commands sent through that session. Every call except rf_init first
 * checks its handle against the current one. Keys are held in eight slots by mode and only sent to
 * the reader inside rf_authentication, so a key can be loaded before any card is connected.
 * rf_halt drops only the card connection, while rf_exit drops the whole session and forgets the
 * keys.
 */
#include "devices/pcsc_mifare_reader.h"

#include "devices/pcsc_session.h"

namespace velora {

namespace {

constexpr int kFailed = 1;
constexpr int kBlockSize = 16;
constexpr char kKeyNumber = 0x00;

// Each header value is cut to its low byte, so callers can pass expressions such as (block >> 8) &
// 0xFF or plain ints; the data bytes follow unchanged.
QByteArray apdu(std::initializer_list<int> header, const QByteArray &data = {})
{
    QByteArray bytes;
    for (int b : header)
        bytes.append(char(b & 0xFF));
    return bytes + data;
}

} // namespace

PcscMifareReader::PcscMifareReader(QString readerName) : m_readerName(std::move(readerName)) {}

PcscMifareReader::~PcscMifareReader() = default;

// The handle must be the one the last successful rf_init returned. After rf_exit it is 0, so every
// earlier handle is refused.
bool PcscMifareReader::valid(int handle) const
{
    return m_session && handle == m_handle && m_handle > 0;
}

int PcscMifareReader::rf_init(int, long)
{
    // If opening fails, 0 is returned and any earlier session and handle stay as they were.
    auto session = std::make_unique<PcscSession>();
    if (!session->open(m_readerName))
        return 0;
    m_session = std::move(session);
    // The counter only grows, so a handle from an earlier init never matches a later session.
    m_handle = ++m_lastHandle;
    for (QByteArray &key : m_keys)
        key.clear();
    return m_handle;
}

int PcscMifareReader::rf_beep(int handle, int)
{
    return valid(handle) ? 0 : kFailed;
}

int PcscMifareReader::rf_card(int handle, int, quint32 *serial)
{
    if (!valid(handle) || !m_session->connect())
        return kFailed;
    // The reply holds the UID followed by the status word, so at least 4 UID bytes and 2 status
    // bytes are needed.
    const std::optional<QByteArray> uid = m_session->transmit(apdu({0xFF, 0xCA, 0x00, 0x00, 0x00}));
    if (!uid || !PcscSession::statusOk(*uid) || uid->size() < 2 + 4)
        return kFailed;
    if (serial) {
        *serial = 0;
        // The first four UID bytes are read least significant first: the reply 11 22 33 44 90 00
        // gives the serial 0x44332211.
        for (int i = 0; i < 4; ++i)
            *serial |= quint32(quint8(uid->at(i))) << (8 * i);
    }
    return 0;
}

int PcscMifareReader::rf_load_key_hex(int handle, int mode, int, const QByteArray &keyHex)
{
    if (!valid(handle) || mode < 0 || mode >= 8)
        return kFailed;
    // The hex text must decode back to itself, which refuses odd characters and wrong lengths. A
    // refused key empties its slot, so authenticating with that mode then fails instead of using
    // an older key.
    const QByteArray key = QByteArray::fromHex(keyHex);
    if (keyHex.size() != 12 || key.size() != 6 || key.toHex().toUpper() != keyHex.toUpper()) {
        m_keys[mode].clear();
        return kFailed;
    }
    m_keys[mode] = key;
    return 0;
}

int PcscMifareReader::rf_authentication(int handle, int mode, int sector)
{
    if (!valid(handle) || mode < 0 || mode >= 8 || m_keys[mode].isEmpty() || sector < 0 ||
        sector >= 40)
        return kFailed;
    // Key structure 00: a card key, plain, kept in the reader's volatile memory.
    const std::optional<QByteArray> loaded =
        m_session->transmit(apdu({0xFF, 0x82, 0x00, kKeyNumber, 0x06}, m_keys[mode]));
    if (!loaded || !PcscSession::statusOk(*loaded))
        return kFailed;
    // The first block of the sector (sectors 32-39 of a 4K card have 16 blocks).
    const int block = sector < 32 ? sector * 4 : 128 + (sector - 32) * 16;
    // Modes 0-3 authenticate with key A (0x60) and modes 4-7 with key B (0x61). The same key slot
    // kKeyNumber is named here and in the load command, so the key just loaded is the one used.
    const int keyType = mode < 4 ? 0x60 : 0x61;
    const std::optional<QByteArray> answer =
        m_session->transmit(apdu({0xFF, 0x86, 0x00, 0x00, 0x05, 0x01, (block >> 8) & 0xFF,
                                  block & 0xFF, keyType, kKeyNumber}));
    return answer && PcscSession::statusOk(*answer) ? 0 : kFailed;
}

int PcscMifareReader::rf_read(int handle, int block, QByteArray *data)
{
    if (!valid(handle) || block < 0)
        return kFailed;
    const std::optional<QByteArray> answer =
        m_session->transmit(apdu({0xFF, 0xB0, (block >> 8) & 0xFF, block & 0xFF, kBlockSize}));
    // The 16 data bytes come before the two status bytes, which left() removes.
    if (!answer || !PcscSession::statusOk(*answer) || answer->size() < kBlockSize + 2)
        return kFailed;
    if (data)
        *data = answer->left(kBlockSize);
    return 0;
}

int PcscMifareReader::rf_write(int handle, int block, const QByteArray &data)
{
    if (!valid(handle) || block < 0 || data.size() != kBlockSize)
        return kFailed;
    const std::optional<QByteArray> answer = m_session->transmit(
        apdu({0xFF, 0xD6, (block >> 8) & 0xFF, block & 0xFF, kBlockSize}, data));
    return answer && PcscSession::statusOk(*answer) ? 0 : kFailed;
}

int PcscMifareReader::rf_halt(int handle)
{
    if (!valid(handle))
        return kFailed;
    // The reader's context stays open, so the next rf_card can connect again without another
    // rf_init.
    m_session->disconnect();
    return 0;
}

int PcscMifareReader::rf_reset(int handle, int)
{
    // The field is reset by the reader when the connection ends.
    return valid(handle) ? 0 : kFailed;
}

int PcscMifareReader::rf_exit(int handle)
{
    if (!valid(handle))
        return kFailed;
    m_session.reset();
    m_handle = 0;
    for (QByteArray &key : m_keys)
        key.clear();
    return 0;
}

} // namespace velora
