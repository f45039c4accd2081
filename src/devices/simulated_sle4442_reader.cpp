/*
 * Simulates an SLE4442 contact reader over the same card file, which is reloaded from m_path on
 * every call. auto_init starts a session with a new handle. csc_4442 compares the presented code
 * with the file's security code, keeps the error counter in the file and, on success, records the
 * card's serial in m_verified. swr_4442 writes only while that serial matches the card in the
 * slot, and reads need no code. ic_exit ends the session.
 */
#include "devices/simulated_sle4442_reader.h"

#include "devices/simulated_card_file.h"

namespace velora {

namespace {
constexpr int kFailed = 1;
} // namespace

SimulatedSle4442Reader::SimulatedSle4442Reader(QString cardFile) : m_path(std::move(cardFile)) {}

int SimulatedSle4442Reader::auto_init(int, long)
{
    m_handle = ++m_lastHandle;
    // A new session forgets any code presented earlier.
    m_verified = 0;
    return m_handle;
}

int SimulatedSle4442Reader::dv_beep(int handle, int)
{
    return handle == m_handle && m_handle > 0 ? 0 : kFailed;
}

bool SimulatedSle4442Reader::cardInSlot(int handle, SimulatedCardFile *card) const
{
    // Loads the file into *card. A card of another kind counts as absent.
    return handle == m_handle && m_handle > 0 && card->load(m_path) && card->present() &&
           card->kind() == CardKind::Sle4442;
}

int SimulatedSle4442Reader::get_status(int handle, qint16 *present)
{
    if (handle != m_handle || m_handle <= 0)
        return kFailed;
    SimulatedCardFile card;
    // A Mifare card lying on the contact reader is not in its slot.
    if (present)
        *present = cardInSlot(handle, &card) ? 1 : 0;
    // Succeeds even when the slot is empty, because absence is reported only through *present.
    return 0;
}

int SimulatedSle4442Reader::chk_4442(int handle)
{
    SimulatedCardFile card;
    return cardInSlot(handle, &card) ? 0 : kFailed;
}

int SimulatedSle4442Reader::csc_4442(int handle, int length, const QByteArray &code)
{
    // Cleared before checking, so a wrong or failed presentation also withdraws write permission.
    m_verified = 0;
    SimulatedCardFile card;
    // Only the first three bytes are compared, so a longer code is cut to three.
    if (!cardInSlot(handle, &card) || length != 3 || code.size() < 3)
        return kFailed;
    // With no attempts left, even the right code is refused.
    if (card.errorCounter() == 0)
        return kFailed;
    if (code.left(3) == card.securityCode()) {
        // The right code restores the full count, and the serial is recorded only after the save
        // succeeds.
        card.setErrorCounter(SimulatedCardFile::kSleAttempts);
        if (!card.save(m_path))
            return kFailed;
        m_verified = card.serial();
        return 0;
    }
    // Each wrong code costs one attempt, for example 3 to 2. At 0 the card stays locked.
    card.setErrorCounter(card.errorCounter() - 1);
    card.save(m_path);
    return kFailed;
}

int SimulatedSle4442Reader::srd_4442(int handle, int address, int length, QByteArray *data)
{
    SimulatedCardFile card;
    // For example, a read at address 250 of length 10 passes only when 260 does not exceed
    // kSleMemorySize.
    if (!cardInSlot(handle, &card) || address < 0 || length <= 0 ||
        address + length > SimulatedCardFile::kSleMemorySize)
        return kFailed;
    if (data)
        *data = card.read(address, length);
    return 0;
}

int SimulatedSle4442Reader::swr_4442(int handle, int address, int length, const QByteArray &data)
{
    SimulatedCardFile card;
    // Comparing serials stops a code presented to one card from allowing writes to another card
    // put in the slot. Bytes beyond length are dropped.
    if (!cardInSlot(handle, &card) || m_verified == 0 || card.serial() != m_verified ||
        length <= 0 || data.size() < length)
        return kFailed;
    if (!card.write(address, data.left(length)) || !card.save(m_path))
        return kFailed;
    return 0;
}

int SimulatedSle4442Reader::ic_exit(int handle)
{
    if (handle != m_handle || m_handle <= 0)
        return kFailed;
    // Handle 0 makes every call fail until auto_init.
    m_handle = 0;
    m_verified = 0;
    return 0;
}

} // namespace velora
