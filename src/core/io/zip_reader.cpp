/*
 * Reads a zip package with zlib. open() scans the file's tail for the end record, follows the
 * ZIP64 locator when a field is saturated, and parses every central directory entry into
 * m_entries, keyed by lower-case name, and into m_names. read() looks up an entry and checks
 * encryption, method, the per-entry cap and the running unpacked budget. It then finds the data
 * through the local header, copies or inflates it, and checks the length and CRC. m_unpacked
 * accumulates across reads, so all reads share one limit; open() must succeed before the lookups
 * return anything.
 */
#include "core/io/zip_reader.h"

#include <zlib.h>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

constexpr quint32 kLocalHeader = 0x04034b50;
constexpr quint32 kCentralHeader = 0x02014b50;
constexpr quint32 kEndOfCentralDir = 0x06054b50;
constexpr quint32 kZip64EndLocator = 0x07064b50;
constexpr quint32 kZip64End = 0x06064b50;
// kEndRecordSize is the end record without its comment; kMaxComment is the largest length its
// 2-byte comment field allows.
constexpr qint64 kEndRecordSize = 22;
constexpr qint64 kMaxComment = 0xFFFF;
// No part of a real workbook comes near this packed; a larger claim is a
// damaged or hostile file, not something to read.
constexpr quint64 kMaxEntrySize = quint64(1) << 30;

// Assembles `bytes` little-endian bytes, highest first. For example, 0x34 0x12 with bytes = 2
// gives 0x1234. A range outside the buffer gives 0, so truncated records read as zeros instead of
// past the end.
quint64 le(const QByteArray &b, qsizetype at, int bytes)
{
    quint64 v = 0;
    if (at < 0 || at + bytes > b.size())
        return 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | static_cast<quint8>(b.at(at + i));
    return v;
}

Result<void> damaged()
{
    return Result<void>::refuse(u"压缩包已损坏"_s);
}

} // namespace

ZipReader::ZipReader(const QString &path, qint64 maxUnpackedBytes)
    : m_file(path), m_maxUnpacked(maxUnpackedBytes)
{
}

Result<void> ZipReader::open()
{
    if (!m_file.open(QIODevice::ReadOnly))
        return Result<void>::refuse(m_file.errorString());
    return readCentralDirectory();
}

Result<void> ZipReader::readCentralDirectory()
{
    const qint64 fileSize = m_file.size();
    if (fileSize < kEndRecordSize)
        return Result<void>::refuse(u"不是压缩包"_s);

    // The end record is last, followed only by a comment of up to 64 KB.
    const qint64 tailStart = qMax<qint64>(0, fileSize - kEndRecordSize - kMaxComment);
    if (!m_file.seek(tailStart))
        return Result<void>::refuse(m_file.errorString());
    const QByteArray tail = m_file.read(fileSize - tailStart);
    qsizetype eocd = -1;
    // Scans backwards from the last offset where a whole record fits, so the signature closest to
    // the end is taken.
    for (qsizetype i = tail.size() - kEndRecordSize; i >= 0; --i) {
        if (le(tail, i, 4) == kEndOfCentralDir) {
            eocd = i;
            break;
        }
    }
    if (eocd < 0)
        return Result<void>::refuse(u"不是压缩包"_s);

    // The record holds the entry count at offset 10, the directory size at 12 and the directory
    // offset at 16.
    quint64 count = le(tail, eocd + 10, 2);
    quint64 dirSize = le(tail, eocd + 12, 4);
    quint64 dirOffset = le(tail, eocd + 16, 4);
    // A field with all bits set means its real value is in the ZIP64 end record.
    if (count == 0xFFFF || dirSize == 0xFFFFFFFF || dirOffset == 0xFFFFFFFF) {
        // ZIP64: the locator just before the end record points at the real one.
        if (eocd < 20 || le(tail, eocd - 20, 4) != kZip64EndLocator)
            return damaged();
        // The locator stores the ZIP64 record's absolute offset at its byte 8.
        const quint64 recordAt = le(tail, eocd - 20 + 8, 8);
        if (recordAt > quint64(fileSize) || !m_file.seek(qint64(recordAt)))
            return damaged();
        const QByteArray record = m_file.read(56);
        if (record.size() < 56 || le(record, 0, 4) != kZip64End)
            return damaged();
        count = le(record, 32, 8);
        dirSize = le(record, 40, 8);
        dirOffset = le(record, 48, 8);
    }
    // The directory must lie wholly inside the file and be read in full before any entry is
    // parsed.
    if (dirOffset + dirSize > quint64(fileSize) || !m_file.seek(qint64(dirOffset)))
        return damaged();
    const QByteArray dir = m_file.read(qint64(dirSize));
    if (quint64(dir.size()) != dirSize)
        return damaged();

    qsizetype p = 0;
    for (quint64 i = 0; i < count; ++i) {
        // Each central header is 46 fixed bytes followed by name, extra field and comment; p
        // advances over the whole record.
        if (p + 46 > dir.size() || le(dir, p, 4) != kCentralHeader)
            return damaged();
        Entry e;
        e.flags = quint16(le(dir, p + 8, 2));
        e.method = quint16(le(dir, p + 10, 2));
        e.crc = quint32(le(dir, p + 16, 4));
        e.compressedSize = le(dir, p + 20, 4);
        e.size = le(dir, p + 24, 4);
        const qsizetype nameLen = qsizetype(le(dir, p + 28, 2));
        const qsizetype extraLen = qsizetype(le(dir, p + 30, 2));
        const qsizetype commentLen = qsizetype(le(dir, p + 32, 2));
        e.localHeaderOffset = le(dir, p + 42, 4);
        if (p + 46 + nameLen + extraLen + commentLen > dir.size())
            return damaged();
        const QByteArray rawName = dir.mid(p + 46, nameLen);
        // Bit 11 marks UTF-8 names; package part names are ASCII either way.
        e.name = (e.flags & 0x0800) ? QString::fromUtf8(rawName) : QString::fromLatin1(rawName);

        // ZIP64 extra field: the values that did not fit, in this order.
        qsizetype x = p + 46 + nameLen;
        const qsizetype xEnd = x + extraLen;
        // Walks blocks made of a 2-byte id and a 2-byte length. In block 0x0001, values appear
        // only for saturated fields, in the order size, compressed size, offset. An entry with
        // only its offset saturated holds one 8-byte value, and that value becomes the offset.
        while (x + 4 <= xEnd) {
            const quint64 id = le(dir, x, 2);
            const qsizetype len = qsizetype(le(dir, x + 2, 2));
            if (id == 0x0001) {
                qsizetype v = x + 4;
                if (e.size == 0xFFFFFFFF && v + 8 <= x + 4 + len) {
                    e.size = le(dir, v, 8);
                    v += 8;
                }
                if (e.compressedSize == 0xFFFFFFFF && v + 8 <= x + 4 + len) {
                    e.compressedSize = le(dir, v, 8);
                    v += 8;
                }
                if (e.localHeaderOffset == 0xFFFFFFFF && v + 8 <= x + 4 + len)
                    e.localHeaderOffset = le(dir, v, 8);
            }
            x += 4 + len;
        }
        p += 46 + nameLen + extraLen + commentLen;

        // m_names keeps the original case and directory order, duplicates included; for names
        // differing only in case, the hash keeps the last entry.
        m_names << e.name;
        m_entries.insert(e.name.toLower(), e);
    }
    return Result<void>::success();
}

QStringList ZipReader::entryNames() const
{
    return m_names;
}

bool ZipReader::contains(const QString &name) const
{
    return m_entries.contains(name.toLower());
}

Result<QByteArray> ZipReader::read(const QString &name)
{
    const auto it = m_entries.constFind(name.toLower());
    if (it == m_entries.cend())
        return Result<QByteArray>::refuse(u"压缩包中没有“%1”"_s.arg(name));
    const Entry &e = *it;
    // Flag bit 0 marks encryption.
    if (e.flags & 0x0001)
        return Result<QByteArray>::refuse(u"“%1”已加密"_s.arg(name));
    // Method 0 is stored and method 8 is deflated.
    if (e.method != 0 && e.method != 8)
        return Result<QByteArray>::refuse(u"“%1”的压缩方式不受支持"_s.arg(name));
    if (e.compressedSize > kMaxEntrySize)
        return Result<QByteArray>::refuse(u"“%1”过大"_s.arg(name));
    // Inflating never produces more than the size the entry declares (a
    // stream that wants to is refused as damaged), so the declared size is
    // what counts against the limit, before anything is allocated.
    m_overLimit = e.size > quint64(m_maxUnpacked - m_unpacked);
    if (m_overLimit)
        return Result<QByteArray>::refuse(u"“%1”过大"_s.arg(name));
    // Counted before unpacking, so a read that fails later still uses up its share.
    m_unpacked += qint64(e.size);

    // The local header repeats name and extra field with lengths of its own.
    if (!m_file.seek(qint64(e.localHeaderOffset)))
        return Result<QByteArray>::refuse(damaged().message);
    const QByteArray local = m_file.read(30);
    if (local.size() < 30 || le(local, 0, 4) != kLocalHeader)
        return Result<QByteArray>::refuse(damaged().message);
    // Data starts after the 30-byte local header plus the local name length (offset 26) and extra
    // length (offset 28), which may differ from the central directory's.
    const qint64 dataAt =
        qint64(e.localHeaderOffset) + 30 + qint64(le(local, 26, 2)) + qint64(le(local, 28, 2));
    if (!m_file.seek(dataAt))
        return Result<QByteArray>::refuse(damaged().message);
    const QByteArray packed = m_file.read(qint64(e.compressedSize));
    if (quint64(packed.size()) != e.compressedSize)
        return Result<QByteArray>::refuse(damaged().message);

    QByteArray out;
    if (e.method == 0) {
        out = packed;
    } else {
        // The buffer is exactly the declared size. A stream that would produce more runs out of
        // room, never reaches Z_STREAM_END, and is refused.
        out.resize(qsizetype(e.size));
        z_stream zs{};
        // Negative window bits select raw deflate with no zlib header, the form zip entries use.
        if (inflateInit2(&zs, -MAX_WBITS) != Z_OK)
            return Result<QByteArray>::refuse(u"内存不足"_s);
        zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.constData()));
        zs.avail_in = static_cast<uInt>(packed.size());
        zs.next_out = reinterpret_cast<Bytef *>(out.data());
        zs.avail_out = static_cast<uInt>(out.size());
        const int rc = inflate(&zs, Z_FINISH);
        const quint64 produced = zs.total_out;
        inflateEnd(&zs);
        if (rc != Z_STREAM_END || produced != e.size)
            return Result<QByteArray>::refuse(damaged().message);
    }
    // For stored entries, this is the check that the copied length matches the declared size.
    if (quint64(out.size()) != e.size)
        return Result<QByteArray>::refuse(damaged().message);
    // crc32(0L, Z_NULL, 0) supplies the initial CRC value; the whole output is checked in one
    // call.
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(out.constData()),
                            static_cast<uInt>(out.size()));
    if (quint32(crc) != e.crc)
        return Result<QByteArray>::refuse(damaged().message);
    return Result<QByteArray>::success(out);
}

} // namespace velora
