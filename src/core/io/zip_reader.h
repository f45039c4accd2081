#pragma once

#include "core/base/result.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>

namespace velora {

// Reads the files of a zip package (an .xlsx workbook is one): stored and
// deflated entries, ZIP64 sizes, the CRC of every entry checked.
//
// Built on zlib alone: the zip libraries packaged for Qt carry their own copy
// of minizip under minizip's symbol names with other signatures, and loaded
// beside libxlsxwriter (which calls the real minizip) one of the two crashes.
class ZipReader
{
public:
    // `maxUnpackedBytes` bounds what all reads together may unpack: a small
    // archive can claim gigabytes.
    explicit ZipReader(const QString &path, qint64 maxUnpackedBytes);

    // Opens the file and reads its central directory. Refused with the reason
    // when the file cannot be opened or is not a zip package.
    Result<void> open();

    QStringList entryNames() const;
    // Entry names in a package compare without regard to case.
    bool contains(const QString &name) const;
    // The whole uncompressed content of one entry. Refused without
    // unpacking when it would take the reads past the limit (see overLimit).
    Result<QByteArray> read(const QString &name);
    // Whether the last refused read was refused for the limit.
    bool overLimit() const { return m_overLimit; }

private:
    struct Entry
    {
        QString name;
        quint16 method = 0;
        quint16 flags = 0;
        quint32 crc = 0;
        quint64 compressedSize = 0;
        quint64 size = 0;
        quint64 localHeaderOffset = 0;
    };

    Result<void> readCentralDirectory();

    QFile m_file;
    QHash<QString, Entry> m_entries; // by lower-case name
    QStringList m_names;
    qint64 m_maxUnpacked = 0;
    qint64 m_unpacked = 0;
    bool m_overLimit = false;
};

} // namespace velora
