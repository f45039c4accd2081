/*
 * Simulates a contactless Mifare reader over a card file that is reloaded from m_path on every
 * call, so the file can change or vanish between calls. rf_init hands out a handle. rf_card
 * records the present card's serial in m_selected. rf_load_key_hex fills m_keys by mode.
 * rf_authentication opens one sector in m_authenticated, and rf_read and rf_write need that sector
 * and the same card. rf_halt and rf_reset only drop the selection, while rf_exit also drops the
 * handle and the keys.
 */
#include "devices/simulated_mifare_reader.h"

#include "devices/simulated_card_file.h"

namespace velora {

namespace {
// Every failing call returns this one nonzero value.
constexpr int kFailed = 1;
constexpr int kBlockSize = 16;
} // namespace

SimulatedMifareReader::SimulatedMifareReader(QString cardFile) : m_path(std::move(cardFile)) {}

int SimulatedMifareReader::rf_init(int, long)
{
    // Each init issues a fresh number, for example 1 and then 2, so a handle from an earlier
    // session no longer matches.
    m_handle = ++m_lastHandle;
    m_selected = 0;
    m_authenticated = -1;
    return m_handle;
}

int SimulatedMifareReader::rf_beep(int handle, int)
{
    return handle == m_handle && m_handle > 0 ? 0 : kFailed;
}

int SimulatedMifareReader::rf_card(int handle, int, quint32 *serial)
{
    // Cleared before any check, so a failed search leaves no card selected and no sector open.
    m_selected = 0;
    m_authenticated = -1;
    if (handle != m_handle || m_handle <= 0)
        return kFailed;
    SimulatedCardFile card;
    if (!card.load(m_path) || !card.present() || card.kind() != CardKind::MifareOne)
        return kFailed;
    // The serial is kept so that later calls can tell when another card has replaced this one.
    m_selected = card.serial();
    if (serial)
        *serial = card.serial();
    return 0;
}

int SimulatedMifareReader::rf_load_key_hex(int handle, int mode, int, const QByteArray &keyHex)
{
    // The key is stored by mode only and the sector argument is ignored, so each of the 8 modes
    // holds one key.
    if (handle != m_handle || m_handle <= 0 || mode < 0 || mode >= 8)
        return kFailed;
    const QByteArray key = QByteArray::fromHex(keyHex);
    // Exactly 12 hex digits must decode to 6 bytes and re-encode to the same text, which rejects
    // any non-hex character. A rejected key empties the slot so an older key cannot be used.
    if (keyHex.size() != 12 || key.size() != 6 || key.toHex().toUpper() != keyHex.toUpper()) {
        m_keys[mode].clear();
        return kFailed;
    }
    m_keys[mode] = key;
    return 0;
}

// Reloads the file into *card and needs a live handle, a selection, a present MifareOne card and
// the same serial as at selection.
bool SimulatedMifareReader::selectedCard(int handle, SimulatedCardFile *card) const
{
    return handle == m_handle && m_handle > 0 && m_selected != 0 && card->load(m_path) &&
           card->present() && card->kind() == CardKind::MifareOne && card->serial() == m_selected;
}

int SimulatedMifareReader::rf_authentication(int handle, int mode, int sector)
{
    // Reset first, so every failure leaves no sector open.
    m_authenticated = -1;
    SimulatedCardFile card;
    if (mode < 0 || mode >= 8 || sector < 0 || sector >= SimulatedCardFile::kMifareBlocks / 4 ||
        !selectedCard(handle, &card))
        return kFailed;
    // Modes 0-2 use key A, 4-6 key B.
    const QByteArray cardKey = mode < 4 ? card.keyA(sector) : card.keyB(sector);
    // An empty slot never matches, even against a card key that is also empty.
    if (m_keys[mode].isEmpty() || m_keys[mode] != cardKey) {
        // A card that failed authentication stops answering until selected again.
        m_selected = 0;
        return kFailed;
    }
    m_authenticated = sector;
    return 0;
}

int SimulatedMifareReader::rf_read(int handle, int block, QByteArray *data)
{
    SimulatedCardFile card;
    // A block's sector is block / 4, so block 9 needs sector 2 to be authenticated.
    if (block < 0 || block / 4 != m_authenticated || !selectedCard(handle, &card))
        return kFailed;
    if (data)
        *data = card.block(block);
    return 0;
}

int SimulatedMifareReader::rf_write(int handle, int block, const QByteArray &data)
{
    SimulatedCardFile card;
    if (block < 0 || block / 4 != m_authenticated || data.size() != kBlockSize ||
        !selectedCard(handle, &card))
        return kFailed;
    // A write goes straight to the file, and a failed save fails the call.
    if (!card.setBlock(block, data) || !card.save(m_path))
        return kFailed;
    return 0;
}

int SimulatedMifareReader::rf_halt(int handle)
{
    if (handle != m_handle || m_handle <= 0)
        return kFailed;
    // Keys and handle stay, so only a new rf_card and authentication reopen the card.
    m_selected = 0;
    m_authenticated = -1;
    return 0;
}

int SimulatedMifareReader::rf_reset(int handle, int)
{
    return rf_halt(handle);
}

int SimulatedMifareReader::rf_exit(int handle)
{
    if (handle != m_handle || m_handle <= 0)
        return kFailed;
    // The handle becomes 0 so every call fails until rf_init, and m_lastHandle is kept so the next
    // handle is new.
    m_handle = 0;
    m_selected = 0;
    m_authenticated = -1;
    for (QByteArray &key : m_keys)
        key.clear();
    return 0;
}

} // namespace velora
