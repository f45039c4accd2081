/*
 * Drives the two chip-card readers through their call sequences and turns their output into card
 * texts and the shared card image. readCard, readRaw and imageToRestore go through readTexts;
 * writeCard goes through CardLayout::forWrite. Both then dispatch on cardKind() to the Mifare One
 * or the SLE4442 sequence. Each Mifare sequence opens and closes its own handle, while the SLE4442
 * sequences share openSle4442 and closeSle4442 and keep the open handle in m_sleHandle. Failures
 * are shown through the Interaction and come back as nothing or false.
 */
#include "devices/card_reader.h"

#include "core/base/interaction.h"
#include "devices/mifare_reader_api.h"
#include "devices/sle4442_reader_api.h"

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

// The values the reader libraries are opened with; the implementations map
// them onto the real reader.
constexpr int kPort = 0;
constexpr long kMifareBaud = 115200;
constexpr long kSleBaud = 9600;
constexpr int kMifareBeepMs = 8;
constexpr int kMifareResetMs = 10;
constexpr int kSleBeepMs = 10;
constexpr int kSleCodeLength = 3;

// Each message is built once as a function-local static and returned by reference.
const QString &notOurCard()
{
    static const QString text = u"此卡不是本公司发行的IC卡。"_s;
    return text;
}

const QString &readError()
{
    static const QString text = u"读卡错误。"_s;
    return text;
}

const QString &notNumbers()
{
    static const QString text = u"IC卡中的余额或积分不是有效的数字。"_s;
    return text;
}

} // namespace

CardReader::CardReader(MifareReaderApi &mifare, Sle4442ReaderApi &sle4442,
                       CardReaderSettings settings)
    : m_mifare(mifare), m_sle4442(sle4442), m_settings(std::move(settings))
{
}

// The owning pointers are declared before the references, so they are set first and m_mifare and
// m_sle4442 bind to objects that already exist.
CardReader::CardReader(std::unique_ptr<MifareReaderApi> mifare,
                       std::unique_ptr<Sle4442ReaderApi> sle4442, CardReaderSettings settings)
    : m_ownedMifare(std::move(mifare)), m_ownedSle4442(std::move(sle4442)),
      m_mifare(*m_ownedMifare), m_sle4442(*m_ownedSle4442), m_settings(std::move(settings))
{
}

CardReader::~CardReader()
{
    closeSle4442();
}

void CardReader::setSettings(const CardReaderSettings &settings)
{
    m_settings = settings;
}

std::optional<CardKind> CardReader::cardKind() const
{
    switch (m_settings.deviceType) {
    case ContactlessMifareReader:
        return CardKind::MifareOne;
    case ContactSle4442Reader:
        return CardKind::Sle4442;
    default:
        // No reader, a stripe reader that types like a keyboard, or the
        // serial reader that has no card sequence: nothing to call.
        return std::nullopt;
    }
}

std::optional<CardTexts> CardReader::readTexts(Interaction &ui)
{
    const std::optional<CardKind> kind = cardKind();
    if (!kind)
        return std::nullopt;
    return *kind == CardKind::MifareOne ? readMifare(ui) : readSle4442(ui);
}

bool CardReader::readCard(Interaction &ui)
{
    const std::optional<CardTexts> texts = readTexts(ui);
    if (!texts)
        return false;
    const std::optional<TMemberInfo> info = CardLayout::fromTexts(*texts);
    if (!info) {
        ui.warn(notNumbers());
        return false;
    }
    // Only number, balance and points come from the card; the extra text keeps its old value,
    // because fromTexts always leaves it empty.
    m_info = {info->cardNo, info->balance, info->points, m_info.extra};
    return true;
}

std::optional<CardTexts> CardReader::readRaw(Interaction &ui)
{
    return readTexts(ui);
}

int CardReader::cardNoCapacity() const
{
    const std::optional<CardKind> kind = cardKind();
    if (!kind)
        return 0;
    return *kind == CardKind::MifareOne ? CardLayout::kMifareBlockSize
                                        : CardLayout::kSleCardNoWidth;
}

std::optional<TMemberInfo> CardReader::imageToRestore(Interaction &ui)
{
    const std::optional<CardTexts> texts = readTexts(ui);
    if (!texts)
        return std::nullopt;
    // An image is kept only when balance and points parse and the card number is not empty. For
    // example, a card reading "", "0", "0" falls through to the blank image below.
    if (const std::optional<TMemberInfo> info = CardLayout::fromTexts(*texts);
        info && !info->cardNo.isEmpty())
        return TMemberInfo{info->cardNo, info->balance, info->points, m_info.extra};
    // A factory-fresh, wiped or foreign card: it goes back to what
    // "IC卡初始化" leaves.
    return TMemberInfo{u" "_s, Money(), 0, m_info.extra};
}

bool CardReader::writeCard(Interaction &ui, const TMemberInfo &info)
{
    // The image is stored before the write, so memberInfo() holds the new values even when the
    // write fails.
    m_info = info;
    return writeCard(ui);
}

bool CardReader::writeCard(Interaction &ui)
{
    const std::optional<CardKind> kind = cardKind();
    if (!kind)
        return false;
    // The length check happens before any reader call, so a text too long for this card kind never
    // reaches the reader.
    const Result<CardTexts> image = CardLayout::forWrite(*kind, m_info);
    if (!image) {
        ui.warn(image.message);
        return false;
    }
    return *kind == CardKind::MifareOne ? writeMifare(ui, *image) : writeSle4442(ui, *image);
}

std::optional<CardTexts> CardReader::readMifare(Interaction &ui)
{
    const int handle = m_mifare.rf_init(kPort, kMifareBaud);
    if (handle <= 0) {
        ui.error(u"设备初始化失败"_s);
        return std::nullopt;
    }
    const QByteArray key = m_settings.key.trimmed().toLatin1();
    quint32 serial = 0;
    m_mifare.rf_beep(handle, kMifareBeepMs);
    m_mifare.rf_card(handle, 0, &serial);
    m_mifare.rf_load_key_hex(handle, CardLayout::kMifareKeyMode, CardLayout::kMifareSector, key);
    // A wrong key is shown, and the reads that follow fail and say so.
    const bool authenticated = m_mifare.rf_authentication(handle, CardLayout::kMifareKeyMode,
                                                          CardLayout::kMifareSector) == 0;
    if (!authenticated)
        ui.warn(notOurCard());

    QByteArray blocks[3];
    const int numbers[3] = {CardLayout::kMifareCardNoBlock, CardLayout::kMifareBalanceBlock,
                            CardLayout::kMifarePointsBlock};
    bool allRead = true;
    // All three blocks are read even after one fails, and a block shorter than 16 bytes counts as
    // a failed read.
    for (int i = 0; i < 3; ++i) {
        const bool read = m_mifare.rf_read(handle, numbers[i], &blocks[i]) == 0 &&
                          blocks[i].size() >= CardLayout::kMifareBlockSize;
        allRead = allRead && read;
    }

    std::optional<CardTexts> texts;
    // Texts come back only when authentication and all three reads succeeded. An unauthenticated
    // card whose reads succeed still yields nothing, and its warning has already been shown.
    if (!allRead)
        ui.warn(readError());
    else if (authenticated)
        texts = CardTexts{CardLayout::mifareText(blocks[0]), CardLayout::mifareText(blocks[1]),
                          CardLayout::mifareText(blocks[2])};

    // Halt, reset and exit run on every path after a successful init.
    m_mifare.rf_halt(handle);
    m_mifare.rf_reset(handle, kMifareResetMs);
    m_mifare.rf_exit(handle);
    return texts;
}

bool CardReader::writeMifare(Interaction &ui, const CardTexts &image)
{
    const int handle = m_mifare.rf_init(kPort, kMifareBaud);
    if (handle <= 0) {
        ui.error(u"设备初始化失败"_s);
        return false;
    }
    const QByteArray key = m_settings.key.trimmed().toLatin1();
    quint32 serial = 0;
    m_mifare.rf_load_key_hex(handle, CardLayout::kMifareKeyMode, CardLayout::kMifareSector, key);
    m_mifare.rf_card(handle, 1, &serial);
    const bool authenticated = m_mifare.rf_authentication(handle, CardLayout::kMifareKeyMode,
                                                          CardLayout::kMifareSector) == 0;
    if (!authenticated)
        ui.warn(notOurCard());
    m_mifare.rf_beep(handle, kMifareBeepMs);

    const struct
    {
        int block;
        const QString &text;
    } fields[] = {{CardLayout::kMifareCardNoBlock, image.cardNo},
                  {CardLayout::kMifareBalanceBlock, image.balance},
                  {CardLayout::kMifarePointsBlock, image.points}};
    bool allWritten = true;
    // Every field is written even after an earlier one failed, so one failure can leave the other
    // blocks written; the result is false then.
    for (const auto &f : fields) {
        const bool written =
            m_mifare.rf_write(handle, f.block, CardLayout::mifareBlock(f.text)) == 0;
        allWritten = allWritten && written;
    }
    if (!allWritten)
        ui.warn(u"写卡失败"_s);

    m_mifare.rf_halt(handle);
    m_mifare.rf_reset(handle, kMifareResetMs);
    m_mifare.rf_exit(handle);
    // An unauthenticated write returns false even when every rf_write reported success.
    return authenticated && allWritten;
}

void CardReader::closeSle4442()
{
    if (m_sleHandle > 0)
        m_sle4442.ic_exit(m_sleHandle);
    m_sleHandle = 0;
}

int CardReader::openSle4442(Interaction &ui)
{
    closeSle4442();
    const int handle = m_sle4442.auto_init(kPort, kSleBaud);
    if (handle <= 0) {
        ui.error(u"读卡器初始化失败。"_s);
        return 0;
    }
    // The handle is stored right after a good open, so every early return below leaves it for
    // closeSle4442 to release, either at the next sequence or in the destructor.
    m_sleHandle = handle;
    m_sle4442.dv_beep(handle, kSleBeepMs);

    qint16 present = 0;
    if (m_sle4442.get_status(handle, &present) != 0) {
        ui.error(u"读卡器未就绪。"_s);
        return 0;
    }
    if (present == 0) {
        ui.warn(u"请插入IC卡。"_s);
        return 0;
    }
    if (m_sle4442.chk_4442(handle) != 0) {
        ui.warn(u"请插入正确的SLE4442卡。"_s);
        return 0;
    }
    QByteArray code;
    // Only the first six characters of the key are used, two hex digits for each of the three code
    // bytes.
    if (m_sle4442.asc_hex(m_settings.key.trimmed().left(2 * kSleCodeLength).toLatin1(), &code,
                          kSleCodeLength) != 0) {
        ui.error(u"设备密码由ASCII码转换为十六进制数据出错。"_s);
        return 0;
    }
    if (m_sle4442.csc_4442(handle, kSleCodeLength, code) != 0) {
        ui.warn(notOurCard());
        return 0;
    }
    return handle;
}

std::optional<CardTexts> CardReader::readSle4442(Interaction &ui)
{
    const int handle = openSle4442(ui);
    if (handle <= 0)
        return std::nullopt;

    QByteArray memory;
    // 64 bytes are read from address 32 although only 32 are written. sle4442Texts cuts at the
    // first NUL and takes its three fields from the first 32.
    const bool read = m_sle4442.srd_4442(handle, CardLayout::kSleAddress,
                                         CardLayout::kSleReadLength, &memory) == 0;
    std::optional<CardTexts> texts;
    if (!read)
        ui.warn(readError());
    else
        texts = CardLayout::sle4442Texts(memory);
    closeSle4442();
    return texts;
}

bool CardReader::writeSle4442(Interaction &ui, const CardTexts &image)
{
    const int handle = openSle4442(ui);
    if (handle <= 0)
        return false;

    // sle4442Memory yields exactly 12 + 10 + 10 = 32 bytes, because forWrite has already refused
    // any text longer than its width.
    const bool written =
        m_sle4442.swr_4442(handle, CardLayout::kSleAddress, CardLayout::kSleWriteLength,
                           CardLayout::sle4442Memory(image)) == 0;
    if (!written)
        ui.warn(u"发卡失败。"_s);
    closeSle4442();
    return written;
}

} // namespace velora
