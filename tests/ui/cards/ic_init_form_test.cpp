// "IC卡初始化" on the simulated card reader.
#include "devices/card_reader.h"
#include "devices/mifare_reader_api.h"
#include "devices/simulated_card_file.h"
#include "devices/simulated_mifare_reader.h"
#include "devices/simulated_sle4442_reader.h"
#include "support/qt_printers.h"
#include "support/scripted_message_boxes.h"
#include "support/temp_shop.h"
#include "support/unwritable_mifare.h"
#include "support/window_test_helpers.h"
#include "ui/cards/ic_init_form.h"
#include "ui/widgets/ui_context.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

// Looks a push button up by its caption. The form has more than one button, and each test picks
// the one it needs by the text shown on it.
QPushButton *button(QWidget &w, const QString &caption)
{
    return test::findButton<QPushButton>(&w, caption);
}

// F12 is a window shortcut: it reaches only the active window.
void open(QWidget &w)
{
    w.show();
    w.activateWindow();
    // Waits until the window manager has really activated the form. Otherwise a later F12 key
    // click could be delivered before activation and be ignored.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

// Reads the card-number, balance and points edits, in that order. Every expectation in this file
// compares against a three-element list in the same order.
QStringList fields(QWidget &w)
{
    return {w.findChild<QLineEdit *>(u"cardNoEdit"_s)->text(),
            w.findChild<QLineEdit *>(u"balanceEdit"_s)->text(),
            w.findChild<QLineEdit *>(u"pointsEdit"_s)->text()};
}

using test::UnwritableMifare;

// Counts every call into either reader contract.
class CountingReaders : public MifareReaderApi, public Sle4442ReaderApi
{
public:
    // Every override below increments this counter. A test that expects zero therefore proves that
    // no method of either reader contract was reached.
    int calls = 0;
    // The comma expression counts the call and then yields the return value. rf_init and auto_init
    // return 1, and every other method returns 0.
    int rf_init(int, long) override { return ++calls, 1; }
    int rf_beep(int, int) override { return ++calls, 0; }
    int rf_card(int, int, quint32 *) override { return ++calls, 0; }
    int rf_load_key_hex(int, int, int, const QByteArray &) override { return ++calls, 0; }
    int rf_authentication(int, int, int) override { return ++calls, 0; }
    int rf_read(int, int, QByteArray *) override { return ++calls, 0; }
    int rf_write(int, int, const QByteArray &) override { return ++calls, 0; }
    int rf_halt(int) override { return ++calls, 0; }
    int rf_reset(int, int) override { return ++calls, 0; }
    int rf_exit(int) override { return ++calls, 0; }
    int auto_init(int, long) override { return ++calls, 1; }
    int dv_beep(int, int) override { return ++calls, 0; }
    int get_status(int, qint16 *) override { return ++calls, 0; }
    int chk_4442(int) override { return ++calls, 0; }
    int csc_4442(int, int, const QByteArray &) override { return ++calls, 0; }
    int srd_4442(int, int, int, QByteArray *) override { return ++calls, 0; }
    int swr_4442(int, int, int, const QByteArray &) override { return ++calls, 0; }
    int ic_exit(int) override { return ++calls, 0; }
};

// Each test gets a temporary shop, a UiContext over that shop's database, clock and folder, the
// path of the simulated card file inside the shop folder, and message boxes that record each
// message as "kind:text".
class IcInitForm : public ::testing::Test
{
protected:
    test::TempShop shop;
    UiContext ctx{shop.db(), shop.clock(), shop.folder(), u"丽影美发"_s, u"管理员"_s, u"admin"_s};
    // Both simulated readers in every test are opened on this path. put() and onCard() also write
    // and read this path, so they all share one card image.
    QString file = SimulatedCardFile::pathIn(shop.folder().root());
    test::ScriptedMessageBoxes boxes;

    // Replaces whatever card is in the file with a fresh blank card of the given kind that carries
    // the given member info. Calling it again between steps stands for putting another card on the
    // reader.
    void put(CardKind kind, const TMemberInfo &info)
    {
        SimulatedCardFile card;
        ASSERT_TRUE(SimulatedCardFile::makeBlank(kind, {}, &card));
        ASSERT_TRUE(card.writeMemberInfo(info).ok());
        ASSERT_TRUE(card.save(file));
    }
    // Reloads the file on each call, so it sees what the form last wrote. It uses EXPECT because
    // gtest's ASSERT can only be used in functions returning void, and this one returns a value.
    std::optional<TMemberInfo> onCard() const
    {
        SimulatedCardFile card;
        EXPECT_TRUE(card.load(file));
        return card.memberInfo();
    }
};

} // namespace

TEST_F(IcInitForm, ReadsTheCardAndInitialisesIt)
{
    struct Case
    {
        CardKind kind;
        int device;
        QString key;
    };
    // The key string handed to CardReader has a different length for each device. It has 12 hex
    // digits for the Mifare reader and 6 for the SLE4442 reader.
    const Case cases[] = {{CardKind::MifareOne, ContactlessMifareReader, u"FFFFFFFFFFFF"_s},
                          {CardKind::Sle4442, ContactSle4442Reader, u"FFFFFF"_s}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.device);
        // A balance of 35050 fen is 350.50 yuan. The balance edit is expected to show it as
        // "350.5", without the trailing zero.
        put(c.kind, {u"A1001"_s, Money::fromFen(35050), 120, {}});
        SimulatedMifareReader mifare(file);
        SimulatedSle4442Reader sle(file);
        // Both readers are built on the same file. CardReader uses the one named by c.device, so
        // one loop covers both card kinds.
        CardReader reader(mifare, sle, {c.device, c.key});
        TICQCForm form(ctx, reader);
        open(form);
        EXPECT_EQ(form.windowTitle(), u"IC卡初始化"_s);
        QPushButton *init = button(form, u"初始化"_s);
        // Initialisation stays disabled until a card has been read.
        EXPECT_FALSE(init->isEnabled());

        // The first round reads with a mouse click on the button. The second round uses the F12
        // shortcut, so both paths are covered.
        QTest::mouseClick(button(form, u"IC读卡(F12)"_s), Qt::LeftButton);
        EXPECT_EQ(fields(form), QStringList({u"A1001"_s, u"350.5"_s, u"120"_s}));
        ASSERT_TRUE(init->isEnabled());

        // Clears earlier messages, so that only the result of initialisation is compared.
        boxes.shown.clear();
        QTest::mouseClick(init, Qt::LeftButton);
        EXPECT_EQ(boxes.shown, QStringList{u"info:初始化成功！"_s});
        // Right after initialising, the card-number edit holds a single space, not an empty
        // string. Balance and points show "0".
        EXPECT_EQ(fields(form), QStringList({u" "_s, u"0"_s, u"0"_s}));
        EXPECT_EQ(onCard(), (TMemberInfo{{}, Money(), 0, {}}));
        if (c.kind == CardKind::MifareOne) {
            SimulatedCardFile card;
            ASSERT_TRUE(card.load(file));
            // On a Mifare card the number block 4 is left as 16 spaces. Yet onCard() above reports
            // an empty card number for this same card.
            EXPECT_EQ(card.block(4), QByteArray(16, ' '));
        }

        // The wiped card can be read and initialised again.
        boxes.shown.clear();
        // Reading the wiped card gives an empty card number, where the form had left " ".
        // Initialisation is still allowed and succeeds a second time.
        QTest::keyClick(&form, Qt::Key_F12);
        EXPECT_EQ(fields(form), QStringList({QString(), u"0"_s, u"0"_s}));
        QTest::mouseClick(init, Qt::LeftButton);
        EXPECT_EQ(boxes.shown, QStringList{u"info:初始化成功！"_s});
    }
}

// Cards that hold no image the cashier could use: a factory-fresh card, and a
// card whose balance or points another program wrote as no number. The
// window shows them as they stand and wipes them.
TEST_F(IcInitForm, BlankAndForeignCardsAreReadAsTheyStandAndInitialised)
{
    struct Case
    {
        const char *name;
        CardKind kind;
        int device;
        QString key;
        QByteArray balanceBlock; // Mifare block 5 as another program left it; empty: factory
        QStringList shown;
    };
    // The factory cases leave balanceBlock empty, so the card stays blank and all three fields are
    // expected to read empty.
    const Case cases[] = {
        {"factory m1",
         CardKind::MifareOne,
         ContactlessMifareReader,
         u"FFFFFFFFFFFF"_s,
         {},
         {{}, {}, {}}},
        {"factory 4442", CardKind::Sle4442, ContactSle4442Reader, u"FFFFFF"_s, {}, {{}, {}, {}}},
        {"foreign m1",
         CardKind::MifareOne,
         ContactlessMifareReader,
         u"FFFFFFFFFFFF"_s,
         "       12,000\xE5\x85\x83",
         {u"Z9"_s, u"12,000元"_s, u"7"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedCardFile card;
        ASSERT_TRUE(SimulatedCardFile::makeBlank(c.kind, {}, &card));
        // For the foreign card, a card number and points are written first. Block 5 is then
        // overwritten, so only the balance is not a number. The balance edit shows that block text
        // as it stands.
        if (!c.balanceBlock.isEmpty()) {
            ASSERT_TRUE(card.writeMemberInfo({u"Z9"_s, Money(), 7, {}}).ok());
            ASSERT_TRUE(card.setBlock(5, c.balanceBlock));
        }
        ASSERT_TRUE(card.save(file));
        SimulatedMifareReader mifare(file);
        SimulatedSle4442Reader sle(file);
        CardReader reader(mifare, sle, {c.device, c.key});
        TICQCForm form(ctx, reader);
        open(form);
        boxes.shown.clear();

        QTest::keyClick(&form, Qt::Key_F12);
        // Reading such a card raises no message at all, so a balance that is not a number is not
        // treated as a read error. The joined list is printed if this fails.
        EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.join(u'|').toStdString();
        EXPECT_EQ(fields(form), c.shown);
        QPushButton *init = button(form, u"初始化"_s);
        // Initialisation is enabled even when the card read was blank or foreign.
        ASSERT_TRUE(init->isEnabled());

        QTest::mouseClick(init, Qt::LeftButton);
        EXPECT_EQ(boxes.shown, QStringList{u"info:初始化成功！"_s});
        EXPECT_EQ(fields(form), QStringList({u" "_s, u"0"_s, u"0"_s}));
        EXPECT_EQ(onCard(), (TMemberInfo{{}, Money(), 0, {}}));
    }
}

// A blank card has no number to guard it; a numbered card put on the reader
// afterwards is still not wiped, and neither the other way round.
TEST_F(IcInitForm, ABlankCardDoesNotLetAnotherCardBeWiped)
{
    // The readers are built once and shared by both rounds. Each round gets a fresh form, so no
    // read carries over between rounds.
    SimulatedMifareReader mifare(file);
    SimulatedSle4442Reader sle(file);
    CardReader reader(mifare, sle, {ContactlessMifareReader, u"FFFFFFFFFFFF"_s});
    const auto blank = [this] {
        SimulatedCardFile card;
        ASSERT_TRUE(SimulatedCardFile::makeBlank(CardKind::MifareOne, {}, &card));
        ASSERT_TRUE(card.save(file));
    };
    const TMemberInfo numbered{u"B2002"_s, Money::fromYuan(80), 5, {}};

    // When blankFirst is true, a blank card is read and a numbered card is on the reader at
    // initialisation. When it is false, the order is reversed.
    for (bool blankFirst : {true, false}) {
        SCOPED_TRACE(blankFirst);
        TICQCForm form(ctx, reader);
        open(form);
        // The card is put in place only after the form is open. This shows the card is read on
        // F12, not when the window opens.
        if (blankFirst)
            blank();
        else
            put(CardKind::MifareOne, numbered);
        QTest::keyClick(&form, Qt::Key_F12);
        // Initialisation is armed after reading either card, including the blank one.
        ASSERT_TRUE(button(form, u"初始化"_s)->isEnabled());

        if (blankFirst)
            put(CardKind::MifareOne, numbered);
        else
            blank();
        boxes.shown.clear();
        QTest::mouseClick(button(form, u"初始化"_s), Qt::LeftButton);
        // An empty card number that was read matches no number, and a number that was read does
        // not match an empty one. Both orders end in the same warning.
        EXPECT_EQ(boxes.shown, QStringList{u"warn:IC卡号与初始卡号不是同一张卡，请确认后重试"_s});
        // Untouched: the numbered card, or the still factory-fresh one.
        EXPECT_EQ(onCard(), blankFirst ? std::optional(numbered) : std::nullopt);
    }
}

TEST_F(IcInitForm, AnotherCardOnTheReaderIsNotInitialised)
{
    // The test reads card A1001, then swaps in B2002 before initialising.
    put(CardKind::MifareOne, {u"A1001"_s, Money::fromFen(35050), 120, {}});
    SimulatedMifareReader mifare(file);
    SimulatedSle4442Reader sle(file);
    CardReader reader(mifare, sle, {ContactlessMifareReader, u"FFFFFFFFFFFF"_s});
    TICQCForm form(ctx, reader);
    open(form);
    QTest::keyClick(&form, Qt::Key_F12);
    ASSERT_EQ(fields(form).first(), u"A1001"_s);

    // put() overwrites the card file, so the reader now holds a different card number from the one
    // the form read.
    put(CardKind::MifareOne, {u"B2002"_s, Money::fromYuan(80), 5, {}});
    QTest::mouseClick(button(form, u"初始化"_s), Qt::LeftButton);

    EXPECT_EQ(boxes.shown, QStringList{u"warn:IC卡号与初始卡号不是同一张卡，请确认后重试"_s});
    // The mismatch warning is shown under the title "信息提示".
    EXPECT_EQ(boxes.titles, QStringList{u"信息提示"_s});
    // The swapped-in card keeps its number, balance and points.
    EXPECT_EQ(onCard(), (TMemberInfo{u"B2002"_s, Money::fromYuan(80), 5, {}}));
}

TEST_F(IcInitForm, FailedReadAndFailedWriteAreShown)
{
    put(CardKind::MifareOne, {u"A1001"_s, Money::fromFen(35050), 120, {}});
    // The Mifare reader here is the unwritable test double, so reads work but initialisation
    // cannot store its wipe.
    UnwritableMifare mifare(file);
    SimulatedSle4442Reader sle(file);
    CardReader reader(mifare, sle, {ContactlessMifareReader, u"FFFFFFFFFFFF"_s});
    TICQCForm form(ctx, reader);
    open(form);
    QTest::keyClick(&form, Qt::Key_F12);

    QTest::mouseClick(button(form, u"初始化"_s), Qt::LeftButton);
    // A failed write shows two messages in order, the write warning and then the initialisation
    // error. The fields keep the values that were read, and the card keeps its number.
    EXPECT_EQ(boxes.shown, QStringList({u"warn:写卡失败"_s, u"error:初始化失败！"_s}));
    EXPECT_EQ(fields(form), QStringList({u"A1001"_s, u"350.5"_s, u"120"_s}));
    EXPECT_EQ(onCard().value_or(TMemberInfo{}).cardNo, u"A1001"_s);

    // A card that cannot be read empties the window and cannot be initialised.
    SimulatedCardFile card;
    ASSERT_TRUE(card.load(file));
    // The card is marked absent in the same file. The next F12 therefore fails to read while the
    // form still holds the earlier card.
    card.setPresent(false);
    ASSERT_TRUE(card.save(file));
    boxes.shown.clear();
    QTest::keyClick(&form, Qt::Key_F12);
    EXPECT_EQ(boxes.shown,
              QStringList({u"warn:此卡不是本公司发行的IC卡。"_s, u"warn:读卡错误。"_s}));
    // After a failed read the fields are empty strings, not the " " left by a wipe. Initialisation
    // is disabled, so the earlier read can no longer be initialised.
    EXPECT_EQ(fields(form), QStringList({QString(), QString(), QString()}));
    EXPECT_FALSE(button(form, u"初始化"_s)->isEnabled());
}

TEST_F(IcInitForm, WithoutAChipReaderNothingIsRead)
{
    // Only the two chip-card devices read cards. These three device values stand for setups
    // without a chip reader.
    for (int device : {int(NoCardDevice), int(MagneticStripeReader), int(SerialPortCardReader)}) {
        SCOPED_TRACE(device);
        CountingReaders readers;
        // One object serves as both reader contracts, so a single counter covers calls into either
        // one.
        CardReader reader(readers, readers, {device, u"FFFFFFFFFFFF"_s});
        TICQCForm form(ctx, reader);
        open(form);
        // The read button stays enabled for SerialPortCardReader. Even then, neither F12 nor a
        // click reaches a reader method or shows a message.
        EXPECT_EQ(button(form, u"IC读卡(F12)"_s)->isEnabled(), device == SerialPortCardReader);

        QTest::keyClick(&form, Qt::Key_F12);
        QTest::mouseClick(button(form, u"IC读卡(F12)"_s), Qt::LeftButton);
        EXPECT_EQ(readers.calls, 0);
        EXPECT_TRUE(boxes.shown.isEmpty());
        EXPECT_FALSE(button(form, u"初始化"_s)->isEnabled());
    }
}
