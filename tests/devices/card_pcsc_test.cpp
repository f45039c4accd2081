// The PC/SC readers. The command decoding is checked on its own; the whole
// road (CardReader -> pcsc-lite -> pcscd -> a virtual reader -> a small
// virtual card of ours answering the storage-card commands) runs when pcscd
// and the vpcd reader driver are installed, and is skipped otherwise.
#include "devices/card_reader.h"
#include "devices/pcsc_mifare_reader.h"
#include "devices/pcsc_session.h"
#include "devices/pcsc_sle4442_reader.h"
#include "support/card_image_printer.h"
#include "support/qt_printers.h"
#include "support/scripted_interaction.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

// chooseReader takes the first reader when the wanted name is empty or only spaces. Otherwise it
// takes a reader whose name contains the given text without regard to case, so picc matches PICC.
// It returns empty text when nothing matches or the list is empty.
TEST(PcscCommands, ReaderChoiceAndAnswers)
{
    const QStringList readers = {u"Generic USB Smart Card Reader 00 00"_s,
                                 u"Dual Interface Reader [Dual Interface Reader PICC] 01 00"_s};
    EXPECT_EQ(PcscSession::chooseReader(readers, {}), readers.at(0));
    EXPECT_EQ(PcscSession::chooseReader(readers, u"  "_s), readers.at(0));
    EXPECT_EQ(PcscSession::chooseReader(readers, readers.at(1)), readers.at(1));
    EXPECT_EQ(PcscSession::chooseReader(readers, u"picc"_s), readers.at(1));
    EXPECT_EQ(PcscSession::chooseReader(readers, u"Contact Only"_s), QString());
    EXPECT_EQ(PcscSession::chooseReader({}, {}), QString());

    // Only answers ending in 9000 pass: 6300 fails, and a single byte is too short to hold a
    // status.
    EXPECT_TRUE(PcscSession::statusOk(QByteArray::fromHex("01029000")));
    EXPECT_FALSE(PcscSession::statusOk(QByteArray::fromHex("6300")));
    EXPECT_FALSE(PcscSession::statusOk(QByteArray::fromHex("90")));

    struct Case
    {
        const char *hex;
        bool accepted;
    };
    // Accepted are the two-byte 9007 and a longer answer that starts with 07 and ends with 9000;
    // 03 in the same places, a bare 9000 and 6982 are refused. The virtual card below answers with
    // one bit per attempt left, so 07 means three remain.
    const Case answers[] = {{"9007", true},         {"9003", false},         {"9000", false},
                            {"07FFFFFF9000", true}, {"03FFFFFF9000", false}, {"6982", false}};
    for (const Case &c : answers)
        EXPECT_EQ(PcscSle4442Reader::codeAccepted(QByteArray::fromHex(c.hex)), c.accepted) << c.hex;
}

TEST(PcscCommands, ReaderThatIsNotThereCannotBeOpened)
{
    // ScriptedInteraction records each message as kind:text in shown, which the expectations
    // compare.
    test::ScriptedInteraction ui;
    const QString name = u"No Such Reader In This Shop"_s;
    // The device number given with the key selects the contactless setting here and the contact
    // setting below; both readers are named after a reader pcscd does not have.
    CardReader mifare(std::make_unique<PcscMifareReader>(name),
                      std::make_unique<PcscSle4442Reader>(name),
                      {ContactlessMifareReader, u"FFFFFFFFFFFF"_s});
    EXPECT_FALSE(mifare.readCard(ui));
    CardReader sle(std::make_unique<PcscMifareReader>(name),
                   std::make_unique<PcscSle4442Reader>(name), {ContactSle4442Reader, u"FFFFFF"_s});
    EXPECT_FALSE(sle.writeCard(ui, {u"88001"_s, Money(), 0, {}}));
    // Both calls fail before any card is touched, and shown holds one error per failed call, in
    // the order of the calls.
    EXPECT_EQ(ui.shown, QStringList({u"error:设备初始化失败"_s, u"error:读卡器初始化失败。"_s}));
}

namespace {

// A card behind the virtual reader: it speaks the reader's socket protocol
// (two length bytes, then a control byte or a command) and answers the
// storage-card commands a contactless reader or a memory-card contact reader
// would answer for a Mifare One 1K or an SLE4442.
class VirtualCard
{
public:
    enum Kind { Mifare, Sle4442 };

    // A Mifare card gets 64 zeroed blocks of 16 bytes, and the last block of each sector holds key
    // A, four fixed bytes and key B. Sector 1's key A is the given secret; every other key is six
    // FF bytes. An Sle4442 card gets 256 bytes of FF and keeps the secret as the code that the
    // 0x20 command compares against.
    VirtualCard(Kind kind, const QByteArray &secret) : m_kind(kind)
    {
        if (kind == Mifare) {
            m_memory = QByteArray(64 * 16, '\0');
            for (int sector = 0; sector < 16; ++sector) {
                const QByteArray keyA = sector == 1 ? secret : QByteArray(6, char(0xFF));
                // (sector * 4 + 3) * 16 is the offset of the sector's last block; for sector 1
                // that is byte 112.
                m_memory.replace((sector * 4 + 3) * 16, 16,
                                 keyA + QByteArray::fromHex("FF078069") +
                                     QByteArray(6, char(0xFF)));
            }
        } else {
            m_memory = QByteArray(256, char(0xFF));
            m_code = secret;
        }
    }
    // Removing in the destructor joins the serving thread before the members it uses go away.
    ~VirtualCard() { remove(); }

    // Retries the connection every 50 ms for up to three seconds, because the reader side may not
    // be listening yet. On success a thread serves the connection until remove.
    bool insert(quint16 port)
    {
        const QDeadlineTimer deadline(3000);
        while (!deadline.hasExpired()) {
            m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(port);
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::connect(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0) {
                m_thread = std::thread([this] { serve(); });
                return true;
            }
            ::close(m_socket);
            m_socket = -1;
            QThread::msleep(50);
        }
        return false;
    }

    // shutdown makes the recv that serve is blocked in return, so join can finish; the socket is
    // closed only after the thread has stopped using it.
    void remove()
    {
        if (m_socket >= 0)
            ::shutdown(m_socket, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        if (m_socket >= 0)
            ::close(m_socket);
        m_socket = -1;
    }

    // memory and attemptsLeft take the mutex because serve changes the same state on its own
    // thread.
    QByteArray memory(int offset, int length)
    {
        std::lock_guard lock(m_mutex);
        return m_memory.mid(offset, length);
    }
    int attemptsLeft()
    {
        std::lock_guard lock(m_mutex);
        return m_attempts;
    }

private:
    static QByteArray sw(int sw1, int sw2) { return QByteArray(1, char(sw1)) + char(sw2); }

    // Loops because recv may return fewer bytes than asked for; returns false on an error or when
    // the peer closes.
    bool receive(char *data, size_t size)
    {
        while (size > 0) {
            // The reader side sends length and command separately; acknowledge
            // at once so that its second write does not wait for a delayed ACK.
            const int on = 1;
            ::setsockopt(m_socket, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
            const ssize_t n = ::recv(m_socket, data, size, 0);
            if (n <= 0)
                return false;
            data += n;
            size -= size_t(n);
        }
        return true;
    }
    // Prefixes the payload with its length as two bytes, high byte first, so a two-byte answer
    // goes out as 00 02 followed by the answer. MSG_NOSIGNAL keeps a closed peer from raising
    // SIGPIPE.
    bool send(const QByteArray &payload)
    {
        QByteArray frame(2, '\0');
        frame[0] = char((payload.size() >> 8) & 0xFF);
        frame[1] = char(payload.size() & 0xFF);
        frame += payload;
        return ::send(m_socket, frame.constData(), size_t(frame.size()), MSG_NOSIGNAL) ==
               frame.size();
    }

    // Reads one frame at a time. A one-byte message is a control byte: 0x04 asks for the ATR, and
    // any other value resets the authentication and the verification. Longer messages are commands
    // passed to answer, and an empty message is skipped. The loop ends when the connection fails,
    // which is how remove stops it.
    void serve()
    {
        for (;;) {
            unsigned char length[2];
            if (!receive(reinterpret_cast<char *>(length), 2))
                return;
            // The length comes from the two bytes, high byte first: 01 05 gives 261.
            QByteArray message((length[0] << 8) | length[1], '\0');
            if (!message.isEmpty() && !receive(message.data(), size_t(message.size())))
                return;
            if (message.size() == 1) {
                constexpr char kGetAtr = 0x04;
                if (message.at(0) == kGetAtr && !send(atr()))
                    return;
                if (message.at(0) != kGetAtr)
                    reset();
                continue;
            }
            if (!message.isEmpty() && !send(answer(message)))
                return;
        }
    }

    QByteArray atr() const
    {
        // A contactless storage card as PC/SC readers report it; the header
        // bytes of an SLE4442 behind a memory-card reader.
        return m_kind == Mifare ? QByteArray::fromHex("3B8F8001804F0CA000000306030001000000006A")
                                : QByteArray::fromHex("3B04A2131091");
    }

    // After this, any further read or write needs a fresh authentication (Mifare) or a fresh code
    // check (Sle4442).
    void reset()
    {
        std::lock_guard lock(m_mutex);
        m_authenticated = -1;
        m_verified = false;
    }

    // A command shorter than four bytes, or one whose first byte is not FF, gets 6E00. p2 is the
    // block number for Mifare and the byte address for Sle4442. Byte 4 is taken as the length, and
    // data is everything after it.
    QByteArray answer(const QByteArray &apdu)
    {
        std::lock_guard lock(m_mutex);
        if (apdu.size() < 4 || quint8(apdu.at(0)) != 0xFF)
            return sw(0x6E, 0x00);
        const quint8 ins = quint8(apdu.at(1));
        const int p2 = quint8(apdu.at(3));
        const QByteArray data = apdu.mid(5);
        const int le = apdu.size() > 4 ? quint8(apdu.at(4)) : 0;
        if (m_kind == Mifare) {
            switch (ins) {
            case 0xCA:
                return QByteArray::fromHex("04A1B2C3") + sw(0x90, 0x00);
            case 0x82:
                // Stores the key in one of 32 slots chosen by the low five bits of p2.
                m_keys[p2 & 0x1F] = data;
                return sw(0x90, 0x00);
            case 0x86: {
                // Takes the block number, the key type (0x60 is key A, anything else key B) and
                // the key slot from the data. Authentication succeeds only when that slot holds
                // the same key as the sector's last block, and it then opens only that sector
                // (block / 4).
                const int block = quint8(data.at(2));
                const bool keyA = quint8(data.at(3)) == 0x60;
                const QByteArray trailer = m_memory.mid(((block / 4) * 4 + 3) * 16, 16);
                const QByteArray cardKey = keyA ? trailer.left(6) : trailer.right(6);
                m_authenticated = m_keys[quint8(data.at(4)) & 0x1F] == cardKey ? block / 4 : -1;
                return m_authenticated >= 0 ? sw(0x90, 0x00) : sw(0x63, 0x00);
            }
            case 0xB0:
                // Reading or writing a block outside the authenticated sector answers 6982; a
                // write also needs exactly 16 bytes of data.
                if (p2 / 4 != m_authenticated)
                    return sw(0x69, 0x82);
                return m_memory.mid(p2 * 16, 16) + sw(0x90, 0x00);
            case 0xD6:
                if (p2 / 4 != m_authenticated || data.size() != 16)
                    return sw(0x69, 0x82);
                m_memory.replace(p2 * 16, 16, data);
                return sw(0x90, 0x00);
            }
            return sw(0x6D, 0x00);
        }
        switch (ins) {
        case 0xA4:
            // The select succeeds only with the single data byte 06.
            return data == QByteArray(1, 0x06) ? sw(0x90, 0x00) : sw(0x6A, 0x81);
        case 0xB0:
            // Reads from byte address p2; a length byte of 0 reads up to 256 bytes.
            return m_memory.mid(p2, le == 0 ? 256 : le) + sw(0x90, 0x00);
        case 0x20:
            // A correct code while attempts remain restores three attempts; a wrong code uses one
            // up. With no attempts left nothing changes, so even the right code is no longer
            // accepted. Example: one wrong code leaves 2 and answers 9003.
            if (m_attempts > 0 && data == m_code) {
                m_attempts = 3;
                m_verified = true;
            } else if (m_attempts > 0) {
                --m_attempts;
                m_verified = false;
            }
            // One bit per attempt left: 07 means the code was accepted.
            return sw(0x90, m_verified ? 0x07 : (1 << m_attempts) - 1);
        case 0xD0:
            // Writes need a verified code and an address of 32 or more, so bytes below 32 are
            // never changed.
            if (!m_verified || p2 < 32)
                return sw(0x69, 0x82);
            m_memory.replace(p2, data.size(), data);
            return sw(0x90, 0x00);
        }
        return sw(0x6D, 0x00);
    }

    Kind m_kind;
    std::mutex m_mutex;
    QByteArray m_memory;
    QByteArray m_code;
    // Key slots filled by the 0x82 command and indexed by the low five bits of p2.
    QByteArray m_keys[32];
    // The sector opened by the last authentication, or -1 for none.
    int m_authenticated = -1;
    bool m_verified = false;
    int m_attempts = 3;
    // The connection to the virtual reader, or -1 when not connected.
    int m_socket = -1;
    std::thread m_thread;
};

// The reader driver file whose presence decides whether the end-to-end tests run.
constexpr auto kDriver = "/usr/lib/pcsc/drivers/serial/libifdvpcd.so";

} // namespace

// One pcscd for the suite, with one virtual reader of ours. Skipped when the
// daemon or the driver is missing, when a pcscd is already running (it is
// not ours to stop), or when the daemon cannot be started here.
class PcscEndToEnd : public ::testing::Test
{
protected:
    // Every problem sets s_skip rather than failing, and SetUp then skips each test in the suite
    // with that reason. On success s_reader holds the virtual reader's name as pcscd lists it.
    static void SetUpTestSuite()
    {
        s_skip.clear();
        const QString pcscd =
            QStandardPaths::findExecutable(u"pcscd"_s, {u"/usr/sbin"_s, u"/sbin"_s});
        if (pcscd.isEmpty() || !QFile::exists(QString::fromLatin1(kDriver))) {
            s_skip = u"pcscd or the vpcd reader driver is not installed"_s;
            return;
        }
        // Two runs of this executable at the same time take turns.
        s_lock = ::open("/tmp/velora-pcscd-test.lock", O_CREAT | O_RDWR, 0600);
        const QDeadlineTimer lockDeadline(60000);
        // flock is tried without blocking every 100 ms for up to a minute; the lock is held until
        // TearDownTestSuite closes the descriptor.
        while (s_lock >= 0 && ::flock(s_lock, LOCK_EX | LOCK_NB) != 0 && !lockDeadline.hasExpired())
            QThread::msleep(100);
        if (s_lock < 0 || lockDeadline.hasExpired()) {
            s_skip = u"another run holds the PC/SC test lock"_s;
            return;
        }
        if (PcscSession::serviceAvailable()) {
            s_skip = u"a pcscd is already running"_s;
            return;
        }
        // The first port of the pair becomes the channel in the reader file; the virtual reader
        // listens there for its first slot and on the next port for its second.
        s_port = freePortPair();
        s_dir = new QTemporaryDir;
        QFile conf(s_dir->filePath(u"velora-vpcd"_s));
        if (s_port == 0 || !conf.open(QIODevice::WriteOnly)) {
            s_skip = u"no free port for the virtual reader"_s;
            return;
        }
        // Both DEVICENAME and CHANNELID carry the port in hex: port 35963 is written as 0x8c7b.
        conf.write(QStringLiteral("FRIENDLYNAME \"Velora Test PCD\"\nDEVICENAME /dev/null:0x%1\n"
                                  "LIBPATH %2\nCHANNELID 0x%1\n")
                       .arg(QString::number(s_port, 16), QString::fromLatin1(kDriver))
                       .toUtf8());
        conf.close();

        s_pcscd = new QProcess;
        s_pcscd->setStandardOutputFile(QProcess::nullDevice());
        s_pcscd->setStandardErrorFile(QProcess::nullDevice());
        // --foreground keeps pcscd running as the child of this QProcess, so TearDownTestSuite can
        // stop it; it is given the temporary directory that holds the reader file.
        s_pcscd->start(pcscd, {u"--foreground"_s, u"--config"_s, s_dir->path()});
        if (!s_pcscd->waitForStarted(3000)) {
            s_skip = u"pcscd does not start here"_s;
            return;
        }
        const QDeadlineTimer deadline(5000);
        // Polls the reader list every 50 ms for up to five seconds while pcscd is running, because
        // the reader shows up only after the daemon has loaded the driver.
        while (!deadline.hasExpired() && s_pcscd->state() == QProcess::Running) {
            for (const QString &reader : PcscSession::readers()) {
                if (reader.startsWith(u"Velora Test PCD"_s)) {
                    s_reader = reader;
                    return;
                }
            }
            QThread::msleep(50);
        }
        s_skip = u"pcscd did not show the virtual reader"_s;
    }

    // Asks pcscd to end and kills it only if it is still running after three seconds; deleting the
    // QTemporaryDir removes the reader file.
    static void TearDownTestSuite()
    {
        if (s_pcscd) {
            s_pcscd->terminate();
            if (!s_pcscd->waitForFinished(3000))
                s_pcscd->kill();
            s_pcscd->waitForFinished(1000);
        }
        delete s_pcscd;
        s_pcscd = nullptr;
        delete s_dir;
        s_dir = nullptr;
        if (s_lock >= 0)
            ::close(s_lock);
        s_lock = -1;
    }

    void SetUp() override
    {
        if (!s_skip.isEmpty())
            GTEST_SKIP() << s_skip.toStdString();
    }

    // The virtual reader's first slot listens on the port, the second on the next one.
    static quint16 freePortPair()
    {
        // Binding to port 0 lets the system pick a free port, which getsockname reads back. The
        // next port must then bind too. It makes up to 20 tries and returns 0 when none works.
        for (int attempt = 0; attempt < 20; ++attempt) {
            const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            socklen_t size = sizeof address;
            ::bind(probe, reinterpret_cast<sockaddr *>(&address), sizeof address);
            ::getsockname(probe, reinterpret_cast<sockaddr *>(&address), &size);
            ::close(probe);
            const quint16 port = ntohs(address.sin_port);
            const int next = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in second{};
            second.sin_family = AF_INET;
            second.sin_port = htons(port + 1);
            // 65535 is excluded because port + 1 would not fit in a quint16.
            const bool free =
                port != 0 && port < 65535 &&
                ::bind(next, reinterpret_cast<sockaddr *>(&second), sizeof second) == 0;
            ::close(next);
            if (free)
                return port;
        }
        return 0;
    }

    // Waits until pcscd sees the card come or go.
    static bool cardPresent(bool wanted)
    {
        // A separate session for each wait; false when the reader cannot be opened.
        PcscSession session;
        if (!session.open(s_reader))
            return false;
        const QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired()) {
            // A cardPresent with no answer never equals the wanted value, so polling goes on until
            // the five seconds pass.
            if (session.cardPresent() == std::optional<bool>(wanted))
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    // Connecting the card is not enough: the test waits until pcscd reports the card present.
    bool insert(VirtualCard &card) { return card.insert(s_port) && cardPresent(true); }

    CardReader reader(int device, const QString &key) const
    {
        return CardReader(std::make_unique<PcscMifareReader>(s_reader),
                          std::make_unique<PcscSle4442Reader>(s_reader), {device, key});
    }

    // Collects messages across a whole test; tests clear it before checks that compare the full
    // list.
    test::ScriptedInteraction ui;

    static inline QString s_skip;
    static inline QString s_reader;
    static inline quint16 s_port = 0;
    static inline int s_lock = -1;
    static inline QProcess *s_pcscd = nullptr;
    static inline QTemporaryDir *s_dir = nullptr;
};

TEST_F(PcscEndToEnd, MifareCardIsWrittenAndReadThroughTheStorageCardCommands)
{
    // Only sector 1 carries this key, so a read or write that works shows the reader used the
    // configured key.
    VirtualCard card(VirtualCard::Mifare, QByteArray::fromHex("A0A1A2A3A4A5"));
    ASSERT_TRUE(insert(card));

    const TMemberInfo member{u"A1001"_s, Money::fromFen(35050), 120, {}};
    ASSERT_TRUE(reader(ContactlessMifareReader, u"A0A1A2A3A4A5"_s).writeCard(ui, member))
        << ui.shown.join(u'|').toStdString();
    // Blocks 4 to 6, sector 1 before its last block, hold the number, the balance and the points,
    // each right-aligned in 16 bytes.
    EXPECT_EQ(card.memory(4 * 16, 48),
              QByteArray("           A1001           350.5             120"));

    CardReader again = reader(ContactlessMifareReader, u"A0A1A2A3A4A5"_s);
    ASSERT_TRUE(again.readCard(ui));
    EXPECT_EQ(again.memberInfo(), member);
    EXPECT_TRUE(ui.shown.isEmpty()) << ui.shown.join(u'|').toStdString();

    // A key of six FF bytes does not open sector 1, which gives both warnings.
    CardReader wrongKey = reader(ContactlessMifareReader, u"FFFFFFFFFFFF"_s);
    EXPECT_FALSE(wrongKey.readCard(ui));
    EXPECT_EQ(ui.shown, QStringList({u"warn:此卡不是本公司发行的IC卡。"_s, u"warn:读卡错误。"_s}));

    // After the card is removed, the reader that read it before fails and reports a read error.
    card.remove();
    ASSERT_TRUE(cardPresent(false));
    ui.shown.clear();
    EXPECT_FALSE(again.readCard(ui));
    EXPECT_TRUE(ui.shown.contains(u"warn:读卡错误。"_s));
}

TEST_F(PcscEndToEnd, Sle4442CardIsWrittenAfterItsCodeAndReadBack)
{
    // The code 123456 as three bytes; a write has to present it to the card before writing.
    VirtualCard card(VirtualCard::Sle4442, QByteArray::fromHex("123456"));
    ASSERT_TRUE(insert(card));

    const TMemberInfo member{u"88001"_s, Money(), 0, {}};
    ASSERT_TRUE(reader(ContactSle4442Reader, u"123456"_s).writeCard(ui, member))
        << ui.shown.join(u'|').toStdString();
    // The image starts at byte 32, the first address the card accepts writes to.
    EXPECT_EQ(card.memory(32, 32), QByteArray("       88001         0         0"));

    CardReader again = reader(ContactSle4442Reader, u"123456"_s);
    ASSERT_TRUE(again.readCard(ui));
    EXPECT_EQ(again.memberInfo(), member);
    EXPECT_TRUE(ui.shown.isEmpty()) << ui.shown.join(u'|').toStdString();

    // The wrong code leaves the memory as written before and uses one attempt, taking three down
    // to two.
    EXPECT_FALSE(reader(ContactSle4442Reader, u"654321"_s)
                     .writeCard(ui, {u"X"_s, Money::fromYuan(1), 1, {}}));
    EXPECT_EQ(ui.shown, QStringList{u"warn:此卡不是本公司发行的IC卡。"_s});
    EXPECT_EQ(card.attemptsLeft(), 2);
    EXPECT_EQ(card.memory(32, 32), QByteArray("       88001         0         0"));

    card.remove();
    ASSERT_TRUE(cardPresent(false));
    ui.shown.clear();
    EXPECT_FALSE(again.readCard(ui));
    // With no card present, the contact path asks for a card to be inserted rather than reporting
    // a read error.
    EXPECT_EQ(ui.shown, QStringList{u"warn:请插入IC卡。"_s});
}
