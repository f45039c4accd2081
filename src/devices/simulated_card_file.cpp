/*
 * Models the simulated card and stores it as JSON. makeBlank builds a fresh Mifare One or SLE4442
 * image, and load() and save() move the whole card between the object and the file. The block,
 * key, read and write accessors work on the raw image. texts(), memberInfo() and writeMemberInfo()
 * pass that image through CardLayout, so the member data sits where the real card sequences put
 * it. load() and makeBlank only change their target once the whole card has been checked.
 */
#include "devices/simulated_card_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSaveFile>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

constexpr int kBlockSize = 16;
const QByteArray kFactoryMifareKey = QByteArray(6, char(0xFF));
const QByteArray kFactorySleCode = QByteArray(3, char(0xFF));
// Access bits of a fresh card: key A reads and writes the data blocks.
const QByteArray kTransportAccess = QByteArray::fromHex("FF078069");

// The trimmed text must have exactly two hex digits per byte: with bytes = 3, " ffffff " is
// accepted and "FFFFF" is refused. *key is left alone when the text is refused.
bool parseKey(const QString &text, int bytes, QByteArray *key)
{
    const QString trimmed = text.trimmed();
    if (trimmed.size() != 2 * bytes)
        return false;
    for (QChar c : trimmed) {
        if (!c.isDigit() && !QStringLiteral("abcdefABCDEF").contains(c))
            return false;
    }
    *key = QByteArray::fromHex(trimmed.toLatin1());
    return true;
}

// This holds for 1K cards, whose sectors are four blocks each: sector 1 has its trailer at block
// 7.
int trailerOf(int sector)
{
    return sector * 4 + 3;
}

// These names are the "kind" values that load() accepts.
QString kindName(CardKind kind)
{
    return kind == CardKind::MifareOne ? u"m1"_s : u"4442"_s;
}

} // namespace

QString SimulatedCardFile::pathIn(const QString &shopRoot)
{
    return QDir(shopRoot).filePath(u"cardsim/card.json"_s);
}

bool SimulatedCardFile::makeBlank(CardKind kind, const QString &key, SimulatedCardFile *card,
                                  QString *error)
{
    SimulatedCardFile c;
    c.m_kind = kind;
    c.m_present = true;
    // A zero serial is drawn again, so a blank card never has serial 0.
    do {
        c.m_serial = QRandomGenerator::global()->generate();
    } while (c.m_serial == 0);

    if (kind == CardKind::MifareOne) {
        QByteArray keyA = kFactoryMifareKey;
        if (!key.trimmed().isEmpty() && !parseKey(key, 6, &keyA)) {
            if (error)
                *error = u"Mifare One 的密钥应为12位十六进制数字"_s;
            return false;
        }
        c.m_blocks = QByteArray(kMifareBlocks * kBlockSize, '\0');
        // Block 0: serial, its check byte, maker data.
        QByteArray block0(kBlockSize, '\0');
        // The check byte is the XOR of the four serial bytes: serial 0x44332211 gives 11 ^ 22 ^ 33
        // ^ 44 = 0x44.
        quint8 bcc = 0;
        for (int i = 0; i < 4; ++i) {
            block0[i] = char((c.m_serial >> (8 * i)) & 0xFF);
            bcc ^= quint8(block0[i]);
        }
        block0[4] = char(bcc);
        block0[5] = char(0x08);
        block0[6] = char(0x04);
        c.m_blocks.replace(0, kBlockSize, block0);
        for (int sector = 0; sector < kMifareBlocks / 4; ++sector) {
            // Each trailer is key A (6 bytes), access bits (4) and key B (6), 16 bytes in all.
            // Only the sector CardLayout uses gets the given key A; every other key stays the
            // factory one.
            const QByteArray trailer =
                (sector == CardLayout::kMifareSector ? keyA : kFactoryMifareKey) +
                kTransportAccess + kFactoryMifareKey;
            c.m_blocks.replace(trailerOf(sector) * kBlockSize, kBlockSize, trailer);
        }
    } else {
        QByteArray code = kFactorySleCode;
        // Only the first six characters of the key are parsed as the code.
        if (!key.trimmed().isEmpty() && !parseKey(key.left(6), 3, &code)) {
            if (error)
                *error = u"SLE4442 的密码应为6位十六进制数字"_s;
            return false;
        }
        c.m_memory = QByteArray(kSleMemorySize, char(0xFF));
        // The answer to reset an SLE4442 carries in its first bytes.
        c.m_memory.replace(0, 4, QByteArray::fromHex("A2131091"));
        c.m_code = code;
        c.m_errorCounter = kSleAttempts;
    }
    *card = c;
    return true;
}

bool SimulatedCardFile::load(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = u"模拟读卡器上没有卡：%1"_s.arg(QDir::toNativeSeparators(path));
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    // A parse failure gives an empty object and so an empty kind, which is then refused.
    const QJsonObject o = doc.object();
    const QString kind = o.value(u"kind"_s).toString();
    SimulatedCardFile c;
    bool ok = parseError.error == QJsonParseError::NoError && (kind == u"m1" || kind == u"4442");
    if (ok) {
        c.m_kind = kind == u"m1" ? CardKind::MifareOne : CardKind::Sle4442;
        c.m_present = o.value(u"present"_s).toBool();
        // The serial is stored as hex text. A missing "present" reads as false, meaning the card
        // is not on the reader.
        c.m_serial = o.value(u"serial"_s).toString().toUInt(&ok, 16);
    }
    if (ok && c.m_kind == CardKind::MifareOne) {
        const QJsonArray blocks = o.value(u"blocks"_s).toArray();
        // Exactly 64 blocks are needed, and each must decode to 16 bytes.
        ok = blocks.size() == kMifareBlocks;
        for (const QJsonValue &b : blocks) {
            const QByteArray bytes = QByteArray::fromHex(b.toString().toLatin1());
            ok = ok && bytes.size() == kBlockSize;
            c.m_blocks += bytes;
        }
    } else if (ok) {
        c.m_memory = QByteArray::fromHex(o.value(u"memory"_s).toString().toLatin1());
        c.m_code = QByteArray::fromHex(o.value(u"code"_s).toString().toLatin1());
        // A missing counter becomes -1, which the range check below refuses.
        c.m_errorCounter = o.value(u"errorCounter"_s).toInt(-1);
        ok = c.m_memory.size() == kSleMemorySize && c.m_code.size() == 3 && c.m_errorCounter >= 0 &&
             c.m_errorCounter <= kSleAttempts;
    }
    if (!ok) {
        if (error)
            *error = u"模拟卡文件已损坏：%1"_s.arg(QDir::toNativeSeparators(path));
        return false;
    }
    *this = c;
    return true;
}

bool SimulatedCardFile::save(const QString &path, QString *error) const
{
    QJsonObject o;
    o.insert(u"kind"_s, kindName(m_kind));
    o.insert(u"present"_s, m_present);
    // The serial is written as eight upper-case hex digits: 0x1A2B is written as 00001A2B.
    o.insert(u"serial"_s, QString::number(m_serial, 16).rightJustified(8, u'0').toUpper());
    if (m_kind == CardKind::MifareOne) {
        QJsonArray blocks;
        for (int i = 0; i < kMifareBlocks; ++i)
            blocks.append(QString::fromLatin1(block(i).toHex().toUpper()));
        o.insert(u"blocks"_s, blocks);
    } else {
        o.insert(u"memory"_s, QString::fromLatin1(m_memory.toHex().toUpper()));
        o.insert(u"code"_s, QString::fromLatin1(m_code.toHex().toUpper()));
        o.insert(u"errorCounter"_s, m_errorCounter);
    }

    // This creates the cardsim folder on the first save.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed
    // save keeps the previous card file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(o).toJson()) < 0 ||
        !file.commit()) {
        if (error)
            *error = u"无法保存模拟卡文件：%1"_s.arg(file.errorString());
        return false;
    }
    return true;
}

QByteArray SimulatedCardFile::block(int number) const
{
    // An image that is not exactly 64 × 16 bytes, such as an SLE4442 card's, gives an empty result
    // for every block.
    if (number < 0 || number >= kMifareBlocks || m_blocks.size() != kMifareBlocks * kBlockSize)
        return {};
    return m_blocks.mid(number * kBlockSize, kBlockSize);
}

bool SimulatedCardFile::setBlock(int number, const QByteArray &data)
{
    // Block 0 is written by the maker only.
    if (number <= 0 || number >= kMifareBlocks || data.size() != kBlockSize ||
        m_blocks.size() != kMifareBlocks * kBlockSize)
        return false;
    m_blocks.replace(number * kBlockSize, kBlockSize, data);
    return true;
}

QByteArray SimulatedCardFile::keyA(int sector) const
{
    // A sector whose trailer lies outside the 64 blocks gives an empty key.
    return block(trailerOf(sector)).left(6);
}

QByteArray SimulatedCardFile::keyB(int sector) const
{
    return block(trailerOf(sector)).right(6);
}

QByteArray SimulatedCardFile::read(int address, int length) const
{
    // Both address and length must fall inside the memory; an empty memory refuses every nonzero
    // length.
    if (address < 0 || length < 0 || address + length > m_memory.size())
        return {};
    return m_memory.mid(address, length);
}

bool SimulatedCardFile::write(int address, const QByteArray &data)
{
    // The first 32 bytes are the maker's and are protected on a card in use.
    if (address < CardLayout::kSleAddress || address + data.size() > m_memory.size())
        return false;
    m_memory.replace(address, data.size(), data);
    return true;
}

CardTexts SimulatedCardFile::texts() const
{
    if (m_kind == CardKind::MifareOne) {
        return {CardLayout::mifareText(block(CardLayout::kMifareCardNoBlock)),
                CardLayout::mifareText(block(CardLayout::kMifareBalanceBlock)),
                CardLayout::mifareText(block(CardLayout::kMifarePointsBlock))};
    }
    // For SLE4442 the texts come from the fixed read window at CardLayout::kSleAddress.
    return CardLayout::sle4442Texts(read(CardLayout::kSleAddress, CardLayout::kSleReadLength));
}

std::optional<TMemberInfo> SimulatedCardFile::memberInfo() const
{
    return CardLayout::fromTexts(texts());
}

Result<void> SimulatedCardFile::writeMemberInfo(const TMemberInfo &info)
{
    const Result<CardTexts> image = CardLayout::forWrite(m_kind, info);
    // A refusal from CardLayout is passed on with its message and the field it names.
    if (!image)
        return Result<void>::refuse(image.message, image.field);
    if (m_kind == CardKind::MifareOne) {
        setBlock(CardLayout::kMifareCardNoBlock, CardLayout::mifareBlock(image->cardNo));
        setBlock(CardLayout::kMifareBalanceBlock, CardLayout::mifareBlock(image->balance));
        setBlock(CardLayout::kMifarePointsBlock, CardLayout::mifareBlock(image->points));
    } else {
        // The whole SLE4442 text area is written in one call starting at kSleAddress.
        write(CardLayout::kSleAddress, CardLayout::sle4442Memory(*image));
    }
    return Result<void>::success();
}

} // namespace velora
