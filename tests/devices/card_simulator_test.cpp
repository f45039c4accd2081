// The simulated reader: every card flow through the real card operations,
// on a card kept in the shop folder.
#include "core/shell/shop_folder.h"
#include "devices/card_reader.h"
#include "devices/card_reader_factory.h"
#include "devices/simulated_card_file.h"
#include "devices/simulated_mifare_reader.h"
#include "devices/simulated_sle4442_reader.h"
#include "support/card_image_printer.h"
#include "support/qt_printers.h"
#include "support/scripted_interaction.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

class CardSimulator : public ::testing::Test
{
protected:
    // dir is declared first because folder and file are initialised from its path.
    QTemporaryDir dir;
    ShopFolder folder{dir.path()};
    QString file = SimulatedCardFile::pathIn(dir.path());
    test::ScriptedInteraction ui;

    // A fresh card on the reader.
    void put(CardKind kind, const QString &key = {})
    {
        SimulatedCardFile card;
        // makeBlank fails for a key it refuses. save overwrites the file, so each put lays a new
        // card on the reader.
        ASSERT_TRUE(SimulatedCardFile::makeBlank(kind, key, &card));
        ASSERT_TRUE(card.save(file));
    }
    SimulatedCardFile card() const
    {
        // Loads the file again on each call, so the result shows what the readers have written so
        // far.
        SimulatedCardFile c;
        EXPECT_TRUE(c.load(file));
        return c;
    }
    std::unique_ptr<CardReader> reader(int device, const QString &key)
    {
        // Each call builds a new reader through the factory. Readers share nothing except the card
        // file in the shop folder.
        return CreateCardReader({device, key, true, {}}, folder);
    }
};

// Balance 350.50 is given as 35050 fen.
const TMemberInfo kMember{u"A1001"_s, Money::fromFen(35050), 120, {}};

} // namespace

TEST_F(CardSimulator, WrittenCardReadsBackThroughAnotherReader)
{
    struct Case
    {
        CardKind kind;
        int device;
        QString key;
    };
    const Case cases[] = {{CardKind::MifareOne, ContactlessMifareReader, u"A0A1A2A3A4A5"_s},
                          {CardKind::Sle4442, ContactSle4442Reader, u"123456"_s}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.device);
        put(c.kind, c.key);
        ui.shown.clear();
        ASSERT_TRUE(reader(c.device, c.key)->writeCard(ui, kMember));

        // A second reader reads the card, so the image must come from the file and not from the
        // writer's memory.
        const auto other = reader(c.device, c.key);
        ASSERT_TRUE(other->readCard(ui));
        EXPECT_EQ(other->memberInfo(), kMember);
        EXPECT_TRUE(ui.shown.isEmpty()) << ui.shown.join(u'|').toStdString();
        EXPECT_EQ(card().memberInfo(), kMember);
    }
    // The bytes are those of the card layout.
    put(CardKind::MifareOne);
    ASSERT_TRUE(reader(ContactlessMifareReader, u"FFFFFFFFFFFF"_s)->writeCard(ui, kMember));
    // Mifare blocks 4 to 6 hold the three values right-justified to 16 bytes each.
    EXPECT_EQ(card().block(4) + card().block(5) + card().block(6),
              QByteArray("           A1001           350.5             120"));
    put(CardKind::Sle4442);
    ASSERT_TRUE(
        reader(ContactSle4442Reader, u"FFFFFF"_s)->writeCard(ui, {u"88001"_s, Money(), 0, {}}));
    // The SLE4442 image takes 32 bytes at address 32. A zero Money is written as "0".
    EXPECT_EQ(card().read(32, 32), QByteArray("       88001         0         0"));
}

TEST_F(CardSimulator, MifareCardWithAnotherKeyIsNotOurs)
{
    put(CardKind::MifareOne, u"A0A1A2A3A4A5"_s);
    ASSERT_TRUE(reader(ContactlessMifareReader, u"A0A1A2A3A4A5"_s)->writeCard(ui, kMember));
    ui.shown.clear();

    const auto wrongKey = reader(ContactlessMifareReader, u"FFFFFFFFFFFF"_s);
    // Under the wrong key, Mifare shows the same two warnings the fake-based tests expect.
    EXPECT_FALSE(wrongKey->readCard(ui));
    EXPECT_EQ(ui.shown, QStringList({u"warn:此卡不是本公司发行的IC卡。"_s, u"warn:读卡错误。"_s}));
    EXPECT_EQ(wrongKey->memberInfo(), TMemberInfo{});

    ui.shown.clear();
    EXPECT_FALSE(wrongKey->writeCard(ui, {u"B2"_s, Money(), 0, {}}));
    EXPECT_EQ(ui.shown, QStringList({u"warn:此卡不是本公司发行的IC卡。"_s, u"warn:写卡失败"_s}));
    // The failed write leaves the image written under the right key untouched.
    EXPECT_EQ(card().memberInfo(), kMember);
}

TEST_F(CardSimulator, Sle4442WrongCodeUsesUpTheAttemptsAndLocksTheCard)
{
    put(CardKind::Sle4442, u"123456"_s);
    ASSERT_TRUE(reader(ContactSle4442Reader, u"123456"_s)->writeCard(ui, kMember));
    ui.shown.clear();

    const auto wrongCode = reader(ContactSle4442Reader, u"654321"_s);
    EXPECT_FALSE(wrongCode->readCard(ui));
    EXPECT_EQ(ui.shown, QStringList{u"warn:此卡不是本公司发行的IC卡。"_s});
    // Each wrong code presented takes one attempt from the counter, which starts at 3 on this
    // card.
    EXPECT_EQ(card().errorCounter(), 2);
    // The right code gives the attempts back.
    EXPECT_TRUE(reader(ContactSle4442Reader, u"123456"_s)->readCard(ui));
    EXPECT_EQ(card().errorCounter(), 3);

    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(wrongCode->writeCard(ui, {u"B2"_s, Money(), 0, {}}));
    // Three more wrong codes bring the counter to 0. After that even the right code is refused,
    // while the stored image stays as it was.
    EXPECT_EQ(card().errorCounter(), 0);
    ui.shown.clear();
    EXPECT_FALSE(reader(ContactSle4442Reader, u"123456"_s)->readCard(ui));
    EXPECT_EQ(ui.shown, QStringList{u"warn:此卡不是本公司发行的IC卡。"_s});
    EXPECT_EQ(card().memberInfo(), kMember);
}

TEST_F(CardSimulator, NoCardOrTheOtherKindOfCard)
{
    struct Case
    {
        const char *name;
        std::optional<CardKind> onReader; // nullopt: no card file at all
        bool present;
        int device;
        QStringList shown;
    };
    const QStringList mifareMissing = {u"warn:此卡不是本公司发行的IC卡。"_s, u"warn:读卡错误。"_s};
    const QStringList sleMissing = {u"warn:请插入IC卡。"_s};
    const Case cases[] = {
        {"never a card", std::nullopt, false, ContactlessMifareReader, mifareMissing},
        {"never a card", std::nullopt, false, ContactSle4442Reader, sleMissing},
        {"card taken away", CardKind::MifareOne, false, ContactlessMifareReader, mifareMissing},
        {"card taken away", CardKind::Sle4442, false, ContactSle4442Reader, sleMissing},
        {"contact card on the contactless reader", CardKind::Sle4442, true, ContactlessMifareReader,
         mifareMissing},
        {"contactless card at the contact reader", CardKind::MifareOne, true, ContactSle4442Reader,
         sleMissing},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the file gives the "never a card" cases no card at all.
        QFile::remove(file);
        if (c.onReader) {
            put(*c.onReader);
            SimulatedCardFile onReader = card();
            // A card file that is there but not present stands for a card taken off the reader.
            onReader.setPresent(c.present);
            ASSERT_TRUE(onReader.save(file));
        }
        ui.shown.clear();
        // Mifare takes a 12-character hex key and SLE4442 a 6-character one.
        const QString key = c.device == ContactlessMifareReader ? u"FFFFFFFFFFFF"_s : u"FFFFFF"_s;
        EXPECT_FALSE(reader(c.device, key)->readCard(ui));
        EXPECT_EQ(ui.shown, c.shown);
    }
}

TEST_F(CardSimulator, FactoryFreshCardHasNoImageToRead)
{
    for (CardKind kind : {CardKind::MifareOne, CardKind::Sle4442}) {
        put(kind);
        ui.shown.clear();
        const int device =
            kind == CardKind::MifareOne ? ContactlessMifareReader : ContactSle4442Reader;
        const QString key = kind == CardKind::MifareOne ? u"FFFFFFFFFFFF"_s : u"FFFFFF"_s;
        // A blank card fails the strict read with the not-a-number warning. Its Mifare blocks are
        // NULs and its SLE4442 bytes are 0xFF, as CardSwappedMidwayIsNotWritten shows.
        EXPECT_FALSE(reader(device, key)->readCard(ui));
        EXPECT_EQ(ui.shown, QStringList{u"warn:IC卡中的余额或积分不是有效的数字。"_s});
    }
}

TEST_F(CardSimulator, FactoryFreshCardReadsRawAsNoTextAndTakesAnImage)
{
    for (CardKind kind : {CardKind::MifareOne, CardKind::Sle4442}) {
        put(kind);
        ui.shown.clear();
        const int device =
            kind == CardKind::MifareOne ? ContactlessMifareReader : ContactSle4442Reader;
        const QString key = kind == CardKind::MifareOne ? u"FFFFFFFFFFFF"_s : u"FFFFFF"_s;
        const std::unique_ptr<CardReader> r = reader(device, key);
        EXPECT_EQ(r->readRaw(ui), std::optional(CardTexts{}));
        EXPECT_TRUE(ui.shown.isEmpty()) << ui.shown.join(u'|').toStdString();

        // A one-space card number with zero balance and points is enough for the strict read to
        // succeed. Read raw, it gives an empty card number and "0" for the other two.
        ASSERT_TRUE(r->writeCard(ui, {u" "_s, Money(), 0, {}}));
        EXPECT_EQ(r->readRaw(ui), std::optional(CardTexts{{}, u"0"_s, u"0"_s}));
        EXPECT_TRUE(r->readCard(ui));
        EXPECT_TRUE(ui.shown.isEmpty()) << ui.shown.join(u'|').toStdString();
    }
}

TEST_F(CardSimulator, CardSwappedMidwayIsNotWritten)
{
    // Mifare: authenticated on one card, then another card lies on the reader.
    put(CardKind::MifareOne);
    SimulatedMifareReader mifare(file);
    // The simulated reader is driven directly here, to place a card change between authentication
    // and write.
    const int h = mifare.rf_init(0, 115200);
    quint32 serial = 0;
    ASSERT_EQ(mifare.rf_card(h, 1, &serial), 0);
    ASSERT_EQ(mifare.rf_load_key_hex(h, 0, 1, "FFFFFFFFFFFF"), 0);
    ASSERT_EQ(mifare.rf_authentication(h, 0, 1), 0);
    // Putting a new card replaces the file, so the authenticated session now meets a different
    // card.
    put(CardKind::MifareOne);
    EXPECT_NE(mifare.rf_write(h, 4, QByteArray(16, 'x')), 0);
    // The refused write leaves the new card's block 4 as a blank card's NULs.
    EXPECT_EQ(card().block(4), QByteArray(16, '\0'));

    // SLE4442: the code was presented to one card, the write meets another.
    put(CardKind::Sle4442);
    SimulatedSle4442Reader sle(file);
    const int s = sle.auto_init(0, 9600);
    ASSERT_EQ(sle.csc_4442(s, 3, QByteArray(3, char(0xFF))), 0);
    ASSERT_EQ(sle.swr_4442(s, 32, 2, "ok"), 0);
    put(CardKind::Sle4442);
    // The code was presented to the earlier card, so the write to the replacing card is refused
    // and its 0xFF bytes stay.
    EXPECT_NE(sle.swr_4442(s, 32, 2, "no"), 0);
    EXPECT_EQ(card().read(32, 2), QByteArray(2, char(0xFF)));
    // Without the code nothing is written, and the maker's bytes are kept.
    const int t = sle.auto_init(0, 9600);
    EXPECT_NE(sle.swr_4442(t, 32, 2, "no"), 0);
    ASSERT_EQ(sle.csc_4442(t, 3, QByteArray(3, char(0xFF))), 0);
    // Even with the code presented, writing from address 0 is refused.
    EXPECT_NE(sle.swr_4442(t, 0, 4, "nope"), 0);
}

TEST_F(CardSimulator, BadKeysAndDamagedFilesAreRefused)
{
    SimulatedCardFile c;
    QString error;
    // A four-character key is refused for Mifare, and a key with a non-hex character for SLE4442.
    // Both report an error text.
    EXPECT_FALSE(SimulatedCardFile::makeBlank(CardKind::MifareOne, u"FFFF"_s, &c, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(SimulatedCardFile::makeBlank(CardKind::Sle4442, u"12345G"_s, &c, &error));

    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A Mifare card file with a single block must be refused as damaged. A reader on that file
    // then fails to read.
    f.write(R"({"kind":"m1","present":true,"serial":"01020304","blocks":["00"]})");
    f.close();
    EXPECT_FALSE(c.load(file, &error));
    EXPECT_TRUE(error.contains(u"损坏"_s));
    EXPECT_FALSE(reader(ContactlessMifareReader, u"FFFFFFFFFFFF"_s)->readCard(ui));
}

// What a card operation puts back when it cannot be stored after writing the
// card: the image as it was, or a blank one for a card that held none of ours.
TEST_F(CardSimulator, ImageToRestoreAndTheCardNumberEachCardHolds)
{
    struct Case
    {
        const char *name;
        CardKind kind;
        int device;
        QString key;
        bool written; // a member's image on the card, else factory-fresh
        int capacity;
    };
    // The capacity is the card-number length each card takes: 16 bytes on Mifare and 12 on
    // SLE4442.
    const Case cases[] = {
        {"m1 written", CardKind::MifareOne, ContactlessMifareReader, u"FFFFFFFFFFFF"_s, true, 16},
        {"m1 fresh", CardKind::MifareOne, ContactlessMifareReader, u"FFFFFFFFFFFF"_s, false, 16},
        {"4442 written", CardKind::Sle4442, ContactSle4442Reader, u"FFFFFF"_s, true, 12},
        {"4442 fresh", CardKind::Sle4442, ContactSle4442Reader, u"FFFFFF"_s, false, 12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        put(c.kind, c.key);
        const auto r = reader(c.device, c.key);
        if (c.written) {
            ASSERT_TRUE(r->writeCard(ui, kMember));
        }
        ui.shown.clear();
        EXPECT_EQ(r->cardNoCapacity(), c.capacity);
        // A fresh card gives back an image whose card number is one space. Written to the card,
        // that reads as an empty card number.
        const TMemberInfo blank{u" "_s, Money(), 0, {}};
        const TMemberInfo wiped{QString(), Money(), 0, {}};
        const std::optional<TMemberInfo> image = r->imageToRestore(ui);
        EXPECT_EQ(image, c.written ? kMember : blank);
        EXPECT_TRUE(ui.shown.isEmpty()) << ui.shown.join(u'|').toStdString();
        // Written back, the card reads as it did (a fresh one as wiped).
        ASSERT_TRUE(r->writeCard(ui, *image));
        EXPECT_EQ(card().memberInfo(), c.written ? kMember : wiped);
    }
    // A card that cannot be read has nothing to put back; without a chip
    // reader there is no card at all.
    put(CardKind::MifareOne);
    // The card was made with the default key, so a reader with another key cannot read it and has
    // no image to give back.
    EXPECT_FALSE(reader(ContactlessMifareReader, u"A0A1A2A3A4A5"_s)->imageToRestore(ui));
    // Devices without a chip sequence report capacity 0 and no image, SerialPortCardReader
    // included.
    for (const int device : {NoCardDevice, MagneticStripeReader, SerialPortCardReader}) {
        EXPECT_EQ(reader(device, {})->cardNoCapacity(), 0);
        EXPECT_FALSE(reader(device, {})->imageToRestore(ui));
    }
}
