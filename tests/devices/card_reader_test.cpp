// The card sequences against recording fakes of the two reader contracts:
// which calls, in which order, with which values, and which messages.
#include "core/base/interaction.h"
#include "devices/card_reader.h"
#include "devices/mifare_reader_api.h"
#include "devices/sle4442_reader_api.h"
#include "support/card_image_printer.h"
#include "support/qt_printers.h"

#include <QMap>
#include <QStringList>

#include <gtest/gtest.h>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

// Calls and messages go to one log so that their order can be checked.
class LoggingInteraction : public Interaction
{
public:
    // Keeps a reference to the shared log, so the log must outlive this object; Rig declares the
    // log first for that reason.
    explicit LoggingInteraction(QStringList &log) : m_log(log) {}
    // Always answers yes, so any confirmation the reader asks for goes ahead, and the question is
    // still logged in order.
    bool ask(const QString &text) override
    {
        m_log << u"ask:"_s + text;
        return true;
    }
    void inform(const QString &text) override { m_log << u"info:"_s + text; }
    void warn(const QString &text) override { m_log << u"warn:"_s + text; }
    void error(const QString &text) override { m_log << u"error:"_s + text; }

private:
    QStringList &m_log;
};

// Puts the written bytes in single quotes so leading and trailing spaces stay visible in the log,
// e.g. "  A1" is logged as "'  A1'".
QString quoted(const QByteArray &bytes)
{
    return u"'"_s + QString::fromUtf8(bytes) + u"'"_s;
}

// Records every call as text, e.g. "rf_read(7,5)"; `results` overrides the
// return value of a call by that text (the handle for rf_init).
class RecordingMifare : public MifareReaderApi
{
public:
    explicit RecordingMifare(QStringList &log) : m_log(log) {}

    // Return values by exact call text. A call whose text is not in the map returns the default
    // passed to call(): 0 for most calls, `handle` for rf_init. Setting a text to 1 makes only
    // that call fail.
    QMap<QString, int> results;
    // Block number to its 16 bytes. rf_read hands these out and rf_write replaces them, but only
    // when the call succeeds.
    QMap<int, QByteArray> blocks;
    // Returned by rf_init. The tests set 0 or -1 to make opening the reader fail.
    int handle = 7;

    int rf_init(int port, long baud) override
    {
        return call(u"rf_init(%1,%2)"_s.arg(port).arg(baud), handle);
    }
    int rf_beep(int h, int msec) override { return call(u"rf_beep(%1,%2)"_s.arg(h).arg(msec)); }
    // The serial is filled in but not logged, so the expected call texts do not depend on it.
    int rf_card(int h, int mode, quint32 *serial) override
    {
        *serial = 0x11223344;
        return call(u"rf_card(%1,%2)"_s.arg(h).arg(mode));
    }
    int rf_load_key_hex(int h, int mode, int sector, const QByteArray &key) override
    {
        return call(u"rf_load_key_hex(%1,%2,%3,%4)"_s.arg(h).arg(mode).arg(sector).arg(
            QString::fromLatin1(key)));
    }
    int rf_authentication(int h, int mode, int sector) override
    {
        return call(u"rf_authentication(%1,%2,%3)"_s.arg(h).arg(mode).arg(sector));
    }
    // A failing read leaves *data untouched, so the reader under test only sees what a successful
    // read gives it.
    int rf_read(int h, int block, QByteArray *data) override
    {
        const int r = call(u"rf_read(%1,%2)"_s.arg(h).arg(block));
        if (r == 0)
            *data = blocks.value(block);
        return r;
    }
    int rf_write(int h, int block, const QByteArray &data) override
    {
        const int r = call(u"rf_write(%1,%2,%3)"_s.arg(h).arg(block).arg(quoted(data)));
        if (r == 0)
            blocks[block] = data;
        return r;
    }
    int rf_halt(int h) override { return call(u"rf_halt(%1)"_s.arg(h)); }
    int rf_reset(int h, int msec) override { return call(u"rf_reset(%1,%2)"_s.arg(h).arg(msec)); }
    int rf_exit(int h) override { return call(u"rf_exit(%1)"_s.arg(h)); }

private:
    // Logs before deciding the result, so every call appears in the log even when it fails. This
    // is what lets the tests check that later steps still run after one fails.
    int call(const QString &text, int ok = 0)
    {
        m_log << text;
        return results.value(text, ok);
    }
    QStringList &m_log;
};

class RecordingSle4442 : public Sle4442ReaderApi
{
public:
    explicit RecordingSle4442(QStringList &log) : m_log(log) {}

    QMap<QString, int> results;
    QByteArray memory; // from address 32
    // Copied into the status flag by get_status. 0 stands for no card in the tests.
    qint16 present = 1;
    int handle = 3;

    int auto_init(int port, long baud) override
    {
        return call(u"auto_init(%1,%2)"_s.arg(port).arg(baud), handle);
    }
    int dv_beep(int h, int msec) override { return call(u"dv_beep(%1,%2)"_s.arg(h).arg(msec)); }
    int get_status(int h, qint16 *flag) override
    {
        *flag = present;
        return call(u"get_status(%1)"_s.arg(h));
    }
    int chk_4442(int h) override { return call(u"chk_4442(%1)"_s.arg(h)); }
    int asc_hex(const QByteArray &ascii, QByteArray *hex, int length) override
    {
        // The real conversion, so that a key that is not hex text fails as it would.
        const int converted = Sle4442ReaderApi::asc_hex(ascii, hex, length);
        // The default result is the real conversion's result, so a key that cannot be converted
        // fails as it would with the real reader. An entry in `results` still overrides it.
        return call(u"asc_hex(%1,%2)"_s.arg(QString::fromLatin1(ascii)).arg(length), converted);
    }
    int csc_4442(int h, int length, const QByteArray &code) override
    {
        // The code bytes are logged as upper-case hex, so three 0xFF bytes appear as FFFFFF.
        return call(u"csc_4442(%1,%2,%3)"_s.arg(h).arg(length).arg(
            QString::fromLatin1(code.toHex().toUpper())));
    }
    int srd_4442(int h, int address, int length, QByteArray *data) override
    {
        const int r = call(u"srd_4442(%1,%2,%3)"_s.arg(h).arg(address).arg(length));
        // leftJustified with truncate set pads with NULs or cuts to `length`. A 32-byte memory
        // read with length 64 comes back as those 32 bytes followed by 32 NULs.
        if (r == 0)
            *data = memory.leftJustified(length, '\0', true);
        return r;
    }
    int swr_4442(int h, int address, int length, const QByteArray &data) override
    {
        const int r =
            call(u"swr_4442(%1,%2,%3,%4)"_s.arg(h).arg(address).arg(length).arg(quoted(data)));
        if (r == 0)
            memory = data;
        return r;
    }
    int ic_exit(int h) override { return call(u"ic_exit(%1)"_s.arg(h)); }

private:
    int call(const QString &text, int ok = 0)
    {
        m_log << text;
        return results.value(text, ok);
    }
    QStringList &m_log;
};

// Messages are compared with the level prefix that LoggingInteraction adds.
const QString kNotOurCard = u"warn:此卡不是本公司发行的IC卡。"_s;
const QString kReadError = u"warn:读卡错误。"_s;

// The member order is needed: log comes first because ui, mifare and sle hold references to it,
// and reader is built last from the two fakes.
struct Rig
{
    explicit Rig(int deviceType, const QString &key = u"FFFFFFFFFFFF"_s)
        : ui(log), mifare(log), sle(log), reader(mifare, sle, CardReaderSettings{deviceType, key})
    {
    }
    QStringList log;
    LoggingInteraction ui;
    RecordingMifare mifare;
    RecordingSle4442 sle;
    CardReader reader;
};

// Dereferences the parse result, so the balance text must parse. The fourth field is left empty.
TMemberInfo image(const QString &cardNo, const QString &balance, qint64 points)
{
    return {cardNo, *Money::parse(balance), points, {}};
}

// The three closing calls every Mifare sequence ends with, on handle 7.
const QStringList kMifareClose = {u"rf_halt(7)"_s, u"rf_reset(7,10)"_s, u"rf_exit(7)"_s};

} // namespace

TEST(CardReaderMifare, ReadRunsTheSequenceAndTrimsTheBlocks)
{
    // The key is passed through to rf_load_key_hex unchanged.
    Rig rig(ContactlessMifareReader, u"A0A1A2A3A4A5"_s);
    // Each block holds a value right-justified to 16 characters. readCard must trim the spaces and
    // turn "350.5" into 35050 fen.
    rig.mifare.blocks = {{4, "           A1001"}, {5, "           350.5"}, {6, "             120"}};
    // The fourth field is set beforehand to check that readCard keeps it while replacing the first
    // three.
    rig.reader.setMemberInfo({u"old"_s, Money::fromYuan(1), 2, u"kept"_s});

    ASSERT_TRUE(rig.reader.readCard(rig.ui));

    // For reading, the beep comes before rf_card and the card is selected with mode 0. Each block
    // is read after one authentication of sector 1.
    EXPECT_EQ(rig.log,
              QStringList({u"rf_init(0,115200)"_s, u"rf_beep(7,8)"_s, u"rf_card(7,0)"_s,
                           u"rf_load_key_hex(7,0,1,A0A1A2A3A4A5)"_s, u"rf_authentication(7,0,1)"_s,
                           u"rf_read(7,4)"_s, u"rf_read(7,5)"_s, u"rf_read(7,6)"_s}) +
                  kMifareClose);
    EXPECT_EQ(rig.reader.memberInfo(),
              (TMemberInfo{u"A1001"_s, Money::fromFen(35050), 120, u"kept"_s}));
}

TEST(CardReaderMifare, WriteRunsTheSequenceWithSixteenCharacterBlocks)
{
    // The default key of twelve F characters is used.
    Rig rig(ContactlessMifareReader);

    ASSERT_TRUE(rig.reader.writeCard(rig.ui, image(u"A1001"_s, u"350.5"_s, 120)));

    // Writing orders things differently from reading: the key is loaded before rf_card, rf_card
    // uses mode 1, and the beep comes after authentication. "A1001" gets 11 leading spaces to fill
    // 16 characters.
    EXPECT_EQ(
        rig.log,
        QStringList({u"rf_init(0,115200)"_s, u"rf_load_key_hex(7,0,1,FFFFFFFFFFFF)"_s,
                     u"rf_card(7,1)"_s, u"rf_authentication(7,0,1)"_s, u"rf_beep(7,8)"_s,
                     u"rf_write(7,4,'           A1001')"_s, u"rf_write(7,5,'           350.5')"_s,
                     u"rf_write(7,6,'             120')"_s}) +
            kMifareClose);
}

TEST(CardReaderMifare, ReadFailsUnlessEveryStepSucceeded)
{
    struct Case
    {
        const char *name;
        QStringList failing;
        QStringList messages;
    };
    // The first two cases differ in whether the reads also fail. When authentication fails but the
    // reads still hand out data, only the not-our-card warning appears, yet readCard still returns
    // false.
    const Case cases[] = {
        {"wrong key: the reads go on and fail",
         {u"rf_authentication(7,0,1)"_s, u"rf_read(7,4)"_s, u"rf_read(7,5)"_s, u"rf_read(7,6)"_s},
         {kNotOurCard, kReadError}},
        {"wrong key although the reader hands out data",
         {u"rf_authentication(7,0,1)"_s},
         {kNotOurCard}},
        {"card number block", {u"rf_read(7,4)"_s}, {kReadError}},
        {"balance block", {u"rf_read(7,5)"_s}, {kReadError}},
        {"points block", {u"rf_read(7,6)"_s}, {kReadError}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(ContactlessMifareReader);
        rig.mifare.blocks = {
            {4, "           A1001"}, {5, "           350.5"}, {6, "             120"}};
        for (const QString &call : c.failing)
            rig.mifare.results[call] = 1;
        const TMemberInfo before{u"B7"_s, Money::fromYuan(9), 8, {}};
        rig.reader.setMemberInfo(before);

        EXPECT_FALSE(rig.reader.readCard(rig.ui));

        // Every read is attempted, the messages come before the reader is closed.
        const QStringList calls = {u"rf_read(7,4)"_s, u"rf_read(7,5)"_s, u"rf_read(7,6)"_s};
        // The three reads are consecutive from the first one, so a failing step does not stop the
        // later reads.
        EXPECT_EQ(rig.log.mid(rig.log.indexOf(u"rf_read(7,4)"_s), 3), calls);
        EXPECT_EQ(rig.log.mid(rig.log.size() - 3), kMifareClose);
        // Only message entries contain a colon, since call texts here carry none. This filter
        // separates the messages from the calls.
        QStringList shown = rig.log.filter(u":"_s);
        EXPECT_EQ(shown, c.messages);
        // On failure the previous image is kept, not cleared.
        EXPECT_EQ(rig.reader.memberInfo(), before);
    }
}

TEST(CardReaderMifare, ReaderThatDoesNotOpenEndsAtOnce)
{
    // Both zero and a negative handle count as a reader that did not open.
    for (int handle : {0, -1}) {
        Rig rig(ContactlessMifareReader);
        rig.mifare.handle = handle;
        EXPECT_FALSE(rig.reader.readCard(rig.ui));
        EXPECT_FALSE(rig.reader.writeCard(rig.ui, image(u"A1"_s, u"0"_s, 0)));
        // Each operation reopens the reader on its own. A failed open logs only rf_init and the
        // error, with no rf_exit.
        EXPECT_EQ(rig.log, QStringList({u"rf_init(0,115200)"_s, u"error:设备初始化失败"_s,
                                        u"rf_init(0,115200)"_s, u"error:设备初始化失败"_s}));
    }
}

TEST(CardReaderMifare, WriteFailsUnlessAllThreeBlocksWereWritten)
{
    struct Case
    {
        const char *name;
        QStringList failing;
        QStringList messages;
    };
    const Case cases[] = {
        {"wrong key",
         {u"rf_authentication(7,0,1)"_s, u"rf_write(7,4,'              A1')"_s,
          u"rf_write(7,5,'               5')"_s, u"rf_write(7,6,'               6')"_s},
         {kNotOurCard, u"warn:写卡失败"_s}},
        {"card number block", {u"rf_write(7,4,'              A1')"_s}, {u"warn:写卡失败"_s}},
        {"balance block", {u"rf_write(7,5,'               5')"_s}, {u"warn:写卡失败"_s}},
        {"points block", {u"rf_write(7,6,'               6')"_s}, {u"warn:写卡失败"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(ContactlessMifareReader);
        for (const QString &call : c.failing)
            rig.mifare.results[call] = 1;

        EXPECT_FALSE(rig.reader.writeCard(rig.ui, image(u"A1"_s, u"5"_s, 6)));

        // All three writes are attempted even when one of them fails.
        EXPECT_EQ(rig.log.filter(u"rf_write"_s).size(), 3);
        EXPECT_EQ(rig.log.mid(rig.log.size() - 3), kMifareClose);
        EXPECT_EQ(rig.log.filter(u":"_s), c.messages);
    }
}

TEST(CardReaderMifare, ReadOfTextsThatAreNotNumbersFails)
{
    // Letters, sixteen NULs, and digits followed by a non-digit character must each be refused as
    // a balance.
    const QByteArray balances[] = {"             abc", QByteArray(16, '\0'), "            12元"};
    for (const QByteArray &balance : balances) {
        Rig rig(ContactlessMifareReader);
        rig.mifare.blocks = {{4, "           A1001"}, {5, balance}, {6, "             120"}};
        EXPECT_FALSE(rig.reader.readCard(rig.ui));
        EXPECT_EQ(rig.log.filter(u":"_s),
                  QStringList{u"warn:IC卡中的余额或积分不是有效的数字。"_s});
        // No image is taken when a value is not a number; memberInfo stays at the empty default.
        EXPECT_EQ(rig.reader.memberInfo(), TMemberInfo{});
    }
}

// The raw read of the initialisation window: the same calls and the same
// failures as readCard(), but the texts come back as they stand on the card.
TEST(CardReader, RawReadKeepsTheTextsAsTheyStandOnTheCard)
{
    {
        // Both rigs see the same blocks. The strict read fails on them because the balance block
        // is all NULs and the points block is letters.
        Rig strict(ContactlessMifareReader);
        Rig rig(ContactlessMifareReader);
        for (Rig *r : {&strict, &rig})
            r->mifare.blocks = {
                {4, "           A1001"}, {5, QByteArray(16, '\0')}, {6, "             abc"}};
        rig.reader.setMemberInfo({u"old"_s, Money::fromYuan(1), 2, u"kept"_s});

        EXPECT_FALSE(strict.reader.readCard(strict.ui));
        const std::optional<CardTexts> texts = rig.reader.readRaw(rig.ui);
        ASSERT_TRUE(texts.has_value());
        // The raw texts are trimmed like the strict read's, and the NUL block becomes an empty
        // text.
        EXPECT_EQ(*texts, (CardTexts{u"A1001"_s, {}, u"abc"_s}));
        // Filtering the strict log by "(" keeps only its calls, so the raw read makes exactly the
        // same calls and shows no message.
        EXPECT_EQ(rig.log, strict.log.filter(u"("_s));
        EXPECT_TRUE(rig.log.filter(u":"_s).isEmpty());
        // The card image belongs to the strict read only.
        EXPECT_EQ(rig.reader.memberInfo(),
                  (TMemberInfo{u"old"_s, Money::fromYuan(1), 2, u"kept"_s}));
    }
    {
        Rig rig(ContactSle4442Reader, u"FFFFFF"_s);
        // An SLE4442 memory of all 0xFF bytes reads raw as three empty texts.
        rig.sle.memory = QByteArray(64, char(0xFF));
        const std::optional<CardTexts> texts = rig.reader.readRaw(rig.ui);
        ASSERT_TRUE(texts.has_value());
        EXPECT_EQ(*texts, CardTexts{});
        EXPECT_EQ(rig.log.last(), u"ic_exit(3)"_s);
    }
    // Failures are what they are for the strict read.
    {
        Rig rig(ContactlessMifareReader);
        // Authentication and the first read fail, which gives the same two messages the strict
        // read shows.
        rig.mifare.results[u"rf_authentication(7,0,1)"_s] = 1;
        rig.mifare.results[u"rf_read(7,4)"_s] = 1;
        EXPECT_FALSE(rig.reader.readRaw(rig.ui).has_value());
        EXPECT_EQ(rig.log.filter(u":"_s), QStringList({kNotOurCard, kReadError}));
        EXPECT_EQ(rig.log.mid(rig.log.size() - 3), kMifareClose);
    }
    {
        Rig rig(ContactSle4442Reader, u"FFFFFF"_s);
        rig.sle.results[u"csc_4442(3,3,FFFFFF)"_s] = 1;
        EXPECT_FALSE(rig.reader.readRaw(rig.ui).has_value());
        EXPECT_EQ(rig.log.filter(u":"_s), QStringList{kNotOurCard});
    }
    {
        // With no card device, readRaw makes no call and shows nothing.
        Rig rig(NoCardDevice);
        EXPECT_FALSE(rig.reader.readRaw(rig.ui).has_value());
        EXPECT_TRUE(rig.log.isEmpty());
    }
}

TEST(CardReaderSle4442, ReadRunsTheSequenceAndSplitsThirtyTwoCharacters)
{
    // Only the first six characters of the key are converted. asc_hex is asked for 3 bytes, and
    // csc_4442 receives A1B2C3.
    Rig rig(ContactSle4442Reader, u"A1B2C3D4E5F6"_s);
    // The 32 characters split as 12 for the card number, then 10 each for the balance and points.
    // "       88001" is 7 spaces plus 5 digits.
    rig.sle.memory = "       88001    350.50       120";

    ASSERT_TRUE(rig.reader.readCard(rig.ui));

    // The SLE4442 sequence reads 64 bytes from address 32 in one call and always ends with
    // ic_exit. The baud rate and beep length differ from Mifare.
    EXPECT_EQ(rig.log,
              QStringList({u"auto_init(0,9600)"_s, u"dv_beep(3,10)"_s, u"get_status(3)"_s,
                           u"chk_4442(3)"_s, u"asc_hex(A1B2C3,3)"_s, u"csc_4442(3,3,A1B2C3)"_s,
                           u"srd_4442(3,32,64)"_s, u"ic_exit(3)"_s}));
    EXPECT_EQ(rig.reader.memberInfo(), image(u"88001"_s, u"350.50"_s, 120));
}

TEST(CardReaderSle4442, WriteSendsTheThirtyTwoCharacterImage)
{
    Rig rig(ContactSle4442Reader, u"FFFFFF"_s);

    // Card number 88001 fills 12 characters; balance 0 and points 0 are each right-justified to
    // 10.
    ASSERT_TRUE(rig.reader.writeCard(rig.ui, image(u"88001"_s, u"0"_s, 0)));

    EXPECT_EQ(
        rig.log,
        QStringList({u"auto_init(0,9600)"_s, u"dv_beep(3,10)"_s, u"get_status(3)"_s,
                     u"chk_4442(3)"_s, u"asc_hex(FFFFFF,3)"_s, u"csc_4442(3,3,FFFFFF)"_s,
                     u"swr_4442(3,32,32,'       88001         0         0')"_s, u"ic_exit(3)"_s}));
}

TEST(CardReaderSle4442, EachCheckStopsTheSequenceWithItsMessage)
{
    struct Case
    {
        const char *name;
        QString failing;
        qint16 present;
        QString key;
        QString lastCall;
        QString message;
    };
    // Each case gives the call made to fail, the presence flag, the key, the call expected just
    // before the message, and the message. The key cases fail inside asc_hex itself, through the
    // real conversion.
    const Case cases[] = {
        {"reader does not answer", u"get_status(3)"_s, 1, u"FFFFFF"_s, u"get_status(3)"_s,
         u"error:读卡器未就绪。"_s},
        {"no card", {}, 0, u"FFFFFF"_s, u"get_status(3)"_s, u"warn:请插入IC卡。"_s},
        {"not an SLE4442", u"chk_4442(3)"_s, 1, u"FFFFFF"_s, u"chk_4442(3)"_s,
         u"warn:请插入正确的SLE4442卡。"_s},
        {"key is not hex text",
         {},
         1,
         u"GGGGGG"_s,
         u"asc_hex(GGGGGG,3)"_s,
         u"error:设备密码由ASCII码转换为十六进制数据出错。"_s},
        {"key too short",
         {},
         1,
         u"FFF"_s,
         u"asc_hex(FFF,3)"_s,
         u"error:设备密码由ASCII码转换为十六进制数据出错。"_s},
        {"code refused", u"csc_4442(3,3,FFFFFF)"_s, 1, u"FFFFFF"_s, u"csc_4442(3,3,FFFFFF)"_s,
         kNotOurCard},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Reading and writing must stop at the same check with the same message.
        for (bool writing : {false, true}) {
            Rig rig(ContactSle4442Reader, c.key);
            rig.sle.present = c.present;
            if (!c.failing.isEmpty())
                rig.sle.results[c.failing] = 1;
            rig.sle.memory = "       88001         0         0";

            const bool ok = writing ? rig.reader.writeCard(rig.ui, image(u"88001"_s, u"5"_s, 0))
                                    : rig.reader.readCard(rig.ui);
            EXPECT_FALSE(ok);
            ASSERT_GE(rig.log.size(), 2);
            // The message is the last entry, right after the failing call, so nothing else runs
            // after a failed check.
            EXPECT_EQ(rig.log.at(rig.log.size() - 2), c.lastCall);
            EXPECT_EQ(rig.log.last(), c.message);
            EXPECT_TRUE(rig.log.filter(u"srd_4442"_s).isEmpty());
            EXPECT_TRUE(rig.log.filter(u"swr_4442"_s).isEmpty());

            // The handle stays open until the next sequence closes it first.
            EXPECT_TRUE(rig.log.filter(u"ic_exit"_s).isEmpty());
            // The log and fakes are reset, and a new handle 4 is set, to tell the old handle from
            // the new one in the next sequence.
            rig.log.clear();
            rig.sle.results.clear();
            rig.sle.present = 1;
            rig.sle.handle = 4;
            // Even after setSettings, the next sequence starts by closing the handle 3 left open,
            // then opens a new one and closes that at its end.
            rig.reader.setSettings({ContactSle4442Reader, u"FFFFFF"_s});
            EXPECT_TRUE(rig.reader.readCard(rig.ui));
            EXPECT_EQ(rig.log.mid(0, 2), QStringList({u"ic_exit(3)"_s, u"auto_init(0,9600)"_s}));
            EXPECT_EQ(rig.log.last(), u"ic_exit(4)"_s);
        }
    }
}

TEST(CardReaderSle4442, ReaderThatDoesNotOpenEndsAtOnce)
{
    Rig rig(ContactSle4442Reader, u"FFFFFF"_s);
    // A zero handle from auto_init ends the sequence with the error and no ic_exit.
    rig.sle.handle = 0;
    EXPECT_FALSE(rig.reader.readCard(rig.ui));
    EXPECT_EQ(rig.log, QStringList({u"auto_init(0,9600)"_s, u"error:读卡器初始化失败。"_s}));
}

TEST(CardReaderSle4442, FailedReadOrWriteIsShownAndTheReaderClosed)
{
    Rig rig(ContactSle4442Reader, u"FFFFFF"_s);
    // Both the read and the write call fail, so each operation is tested past all the checks.
    rig.sle.results[u"srd_4442(3,32,64)"_s] = 1;
    rig.sle.results[u"swr_4442(3,32,32,'       88001         0         0')"_s] = 1;
    rig.reader.setMemberInfo(image(u"X"_s, u"1"_s, 1));

    EXPECT_FALSE(rig.reader.readCard(rig.ui));
    // The read error is shown before the reader is closed, and the earlier image is kept.
    EXPECT_EQ(rig.log.mid(rig.log.size() - 3),
              QStringList({u"srd_4442(3,32,64)"_s, kReadError, u"ic_exit(3)"_s}));
    EXPECT_EQ(rig.reader.memberInfo(), image(u"X"_s, u"1"_s, 1));

    rig.log.clear();
    EXPECT_FALSE(rig.reader.writeCard(rig.ui, image(u"88001"_s, u"0"_s, 0)));
    // A failed write shows its own message, then closes the reader.
    EXPECT_EQ(rig.log.mid(rig.log.size() - 2),
              QStringList({u"warn:发卡失败。"_s, u"ic_exit(3)"_s}));
    EXPECT_EQ(rig.log.first(), u"auto_init(0,9600)"_s); // the read closed its handle
}

TEST(CardReader, DevicesWithoutACardSequenceMakeNoCall)
{
    // The list covers the device types without a chip sequence plus the out-of-range values 5 and
    // -1. None of them may touch either fake.
    for (int device :
         {int(NoCardDevice), int(MagneticStripeReader), int(SerialPortCardReader), 5, -1}) {
        SCOPED_TRACE(device);
        Rig rig(device);
        rig.reader.setMemberInfo(image(u"A1"_s, u"1"_s, 2));
        EXPECT_FALSE(rig.reader.readCard(rig.ui));
        // The one-argument writeCard also makes no call and returns false for these devices.
        EXPECT_FALSE(rig.reader.writeCard(rig.ui));
        EXPECT_TRUE(rig.log.isEmpty()) << rig.log.join(u'|').toStdString();
        EXPECT_EQ(rig.reader.memberInfo(), image(u"A1"_s, u"1"_s, 2));
    }
    EXPECT_FALSE(CardReaderSettings(MagneticStripeReader, {}).hasChipReader());
    // SerialPortCardReader counts as having a chip reader, even though readCard and writeCard make
    // no call for it here.
    EXPECT_TRUE(CardReaderSettings(SerialPortCardReader, {}).hasChipReader());
}

TEST(CardReader, ValuesThatDoNotFitAreRefusedBeforeTheReaderIsTouched)
{
    struct Case
    {
        int device;
        TMemberInfo info;
        QString message;
    };
    const QString cardNo = u"warn:卡号超出IC卡可写入的长度。"_s;
    const QString balance = u"warn:余额超出IC卡可写入的长度。"_s;
    const QString points = u"warn:积分超出IC卡可写入的长度。"_s;
    // Limits are 16 bytes per field for Mifare, and 12, 10 and 10 for SLE4442, counted in UTF-8
    // bytes rather than characters. For example, six CJK characters are 18 bytes, and
    // "-12345678.9" is 11 characters. Each case expects only the warning, with no reader call.
    const Case cases[] = {
        {ContactlessMifareReader, image(u"A2345678901234567"_s, u"0"_s, 0), cardNo},
        {ContactlessMifareReader, image(u"会员卡号一二"_s, u"0"_s, 0), cardNo}, // 18 bytes
        {ContactlessMifareReader, image(u"A1"_s, u"12345678901234.56"_s, 0), balance},
        {ContactlessMifareReader, image(u"A1"_s, u"0"_s, 12345678901234567), points},
        {ContactSle4442Reader, image(u"A234567890123"_s, u"0"_s, 0), cardNo},
        {ContactSle4442Reader, image(u"会员卡0001"_s, u"0"_s, 0), cardNo}, // 13 bytes
        {ContactSle4442Reader, image(u"A1"_s, u"12345678.91"_s, 0), balance},
        {ContactSle4442Reader, image(u"A1"_s, u"-12345678.9"_s, 0), balance},
        {ContactSle4442Reader, image(u"A1"_s, u"0"_s, 12345678901), points},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.info.cardNo.toStdString() + " " + c.info.balance.toString().toStdString());
        Rig rig(c.device, u"FFFFFFFFFFFF"_s);
        EXPECT_FALSE(rig.reader.writeCard(rig.ui, c.info));
        EXPECT_EQ(rig.log, QStringList{c.message});
    }
}

TEST(CardReader, ValuesAtTheLimitAreWrittenAsTheyAre)
{
    struct Case
    {
        int device;
        TMemberInfo info;
        QString call;
    };
    // Values exactly at the limits are written without cutting. A one-space card number becomes 16
    // spaces. "会员0001" is 10 bytes and gets two spaces to reach 12. The balance 1.10 is written as
    // "1.1".
    const Case cases[] = {
        {ContactlessMifareReader, image(u"A234567890123456"_s, u"1234567890123.45"_s, 120),
         u"rf_write(7,5,'1234567890123.45')"_s},
        {ContactlessMifareReader, image(u" "_s, u"0.00"_s, 0),
         u"rf_write(7,4,'                ')"_s},
        {ContactSle4442Reader, image(u"A23456789012"_s, u"1234567.89"_s, 1234567890),
         u"swr_4442(3,32,32,'A234567890121234567.891234567890')"_s},
        {ContactSle4442Reader, image(u"会员0001"_s, u"1.10"_s, 0),
         u"swr_4442(3,32,32,'  会员0001       1.1         0')"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.call.toStdString());
        Rig rig(c.device, u"FFFFFFFFFFFF"_s);
        EXPECT_TRUE(rig.reader.writeCard(rig.ui, c.info));
        EXPECT_TRUE(rig.log.contains(c.call)) << rig.log.join(u'\n').toStdString();
        // After a successful write, the written image becomes memberInfo.
        EXPECT_EQ(rig.reader.memberInfo(), c.info);
    }
}
