#pragma once

#include "devices/card_layout.h"

#include <QByteArray>
#include <QString>

namespace velora {

// The one card lying on the simulated reader, kept in the shop folder
// (cardsim/card.json) so that a shop can train and a developer can show every
// card flow without hardware. It holds a whole Mifare One 1K card (64 blocks,
// keys in the sector trailers) or a whole SLE4442 (256 bytes of main memory,
// the security code and its error counter), and whether the card is on the
// reader. The simulated readers read it at every call and save every change,
// so the cardsim tool and a running program see the same card.
class SimulatedCardFile
{
public:
    static constexpr int kMifareBlocks = 64;
    static constexpr int kSleMemorySize = 256;
    static constexpr int kSleAttempts = 3;

    // <shop>/cardsim/card.json
    static QString pathIn(const QString &shopRoot);

    // A new card as it comes from the factory, with the given key (Mifare:
    // key A of sector 1, 12 hex digits; SLE4442: the code, 6 hex digits);
    // an empty key leaves the factory key (FFFFFFFFFFFF / FFFFFF). False with
    // *error when the key is not hexadecimal text of the right length.
    static bool makeBlank(CardKind kind, const QString &key, SimulatedCardFile *card,
                          QString *error = nullptr);

    // False with *error when the file is missing or unreadable.
    bool load(const QString &path, QString *error = nullptr);
    bool save(const QString &path, QString *error = nullptr) const;

    CardKind kind() const { return m_kind; }
    bool present() const { return m_present; }
    void setPresent(bool present) { m_present = present; }
    // Tells one card from another (a new card gets a new serial).
    quint32 serial() const { return m_serial; }

    // Mifare One
    QByteArray block(int number) const;
    bool setBlock(int number, const QByteArray &data);
    QByteArray keyA(int sector) const;
    QByteArray keyB(int sector) const;

    // SLE4442
    QByteArray memory() const { return m_memory; }
    QByteArray read(int address, int length) const;
    bool write(int address, const QByteArray &data);
    QByteArray securityCode() const { return m_code; }
    int errorCounter() const { return m_errorCounter; }
    void setErrorCounter(int attempts) { m_errorCounter = attempts; }

    // The card image as the card layout holds it: its texts, and the image
    // they read as (nothing when balance or points is not a number).
    CardTexts texts() const;
    std::optional<TMemberInfo> memberInfo() const;
    // Puts the image onto the card as the card reader would (no key check).
    Result<void> writeMemberInfo(const TMemberInfo &info);

private:
    CardKind m_kind = CardKind::MifareOne;
    bool m_present = false;
    quint32 m_serial = 0;
    QByteArray m_blocks; // Mifare: 64 × 16 bytes
    QByteArray m_memory; // SLE4442: 256 bytes
    QByteArray m_code;   // SLE4442: 3 bytes
    int m_errorCounter = kSleAttempts;
};

} // namespace velora
