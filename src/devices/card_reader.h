#pragma once

#include "core/cards/chip_card_reader.h"
#include "devices/card_layout.h"
#include "devices/card_member_info.h"
#include "devices/card_reader_settings.h"

#include <memory>

namespace velora {

class Interaction;
class MifareReaderApi;
class Sle4442ReaderApi;

// The two card operations the rest of the program calls: read the card into
// the card image, write the card image onto the card. They dispatch on the
// device type: 2 runs the Mifare One sequence, 3 the SLE4442 sequence; any
// other type makes no reader call and reports failure. Every message goes
// through the Interaction given to the operation; a false result means
// nothing was (completely) read or written and the caller stores nothing.
class CardReader : public ChipCardReader
{
public:
    // Uses the given reader calls (the caller keeps them alive).
    CardReader(MifareReaderApi &mifare, Sle4442ReaderApi &sle4442,
               CardReaderSettings settings = {});
    // Owns the reader calls.
    CardReader(std::unique_ptr<MifareReaderApi> mifare, std::unique_ptr<Sle4442ReaderApi> sle4442,
               CardReaderSettings settings = {});
    ~CardReader() override;
    CardReader(const CardReader &) = delete;
    CardReader &operator=(const CardReader &) = delete;

    const CardReaderSettings &settings() const { return m_settings; }
    // Device type and key after the parameter window saved them.
    void setSettings(const CardReaderSettings &settings);
    bool hasChipReader() const override { return m_settings.hasChipReader(); }
    // 16 on a Mifare One card, 12 on an SLE4442, 0 without a chip reader.
    int cardNoCapacity() const override;

    // The shared card image: filled by a successful read, written by writeCard().
    const TMemberInfo &memberInfo() const { return m_info; }
    void setMemberInfo(const TMemberInfo &info) { m_info = info; }

    // Reads card number, balance and points into memberInfo(). Succeeds only
    // when all three were read and balance and points are numbers; a failed
    // read leaves memberInfo() as it was.
    bool readCard(Interaction &ui);
    // Reads the three texts as they stand on the card, without taking balance
    // and points as numbers, and leaves memberInfo() alone. Only for wiping a
    // blank or foreign card ("IC卡初始化"); everything that uses the values
    // reads with readCard(). Nothing when the card could not be read (shown).
    std::optional<CardTexts> readRaw(Interaction &ui);
    // The image read as it stands (readRaw), or a blank one when the card
    // holds no card number with a balance and points of ours.
    std::optional<TMemberInfo> imageToRestore(Interaction &ui) override;
    // Writes memberInfo(). A text that does not fit the card is refused
    // before the reader is touched.
    bool writeCard(Interaction &ui);
    // Sets the card image and writes it.
    bool writeCard(Interaction &ui, const TMemberInfo &info) override;

private:
    std::optional<CardTexts> readTexts(Interaction &ui);
    std::optional<CardTexts> readMifare(Interaction &ui);
    bool writeMifare(Interaction &ui, const CardTexts &image);
    std::optional<CardTexts> readSle4442(Interaction &ui);
    bool writeSle4442(Interaction &ui, const CardTexts &image);
    // Steps shared by SLE4442 read and write: open, check the card, present
    // the code. The handle, or 0 after a failure (shown to the user).
    int openSle4442(Interaction &ui);
    void closeSle4442();
    std::optional<CardKind> cardKind() const;

    std::unique_ptr<MifareReaderApi> m_ownedMifare;
    std::unique_ptr<Sle4442ReaderApi> m_ownedSle4442;
    MifareReaderApi &m_mifare;
    Sle4442ReaderApi &m_sle4442;
    CardReaderSettings m_settings;
    TMemberInfo m_info;
    // A failed SLE4442 check leaves its handle open; the next sequence closes it.
    int m_sleHandle = 0;
};

} // namespace velora
