#include "fuzz_entries.h"

#include "core/io/xls_reader.h"
#include "core/io/xlsx_reader.h"
#include "core/receipts/receipt_template.h"
#include "core/settings/app_config.h"
#include "devices/simulated_card_file.h"

#include <QFile>
#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;

namespace velora::fuzz {

namespace {

// The readers take file names; every input is written to the same file of
// one folder that lives as long as the process.
QString asFile(const QByteArray &data)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(u"input"_s);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(data);
    return path;
}

// Far below the program's own limits, so that a run stays within the
// fuzzer's memory and time budget while the limits are still reached.
SheetLimits fuzzLimits()
{
    SheetLimits limits;
    limits.maxUnpackedBytes = qint64(16) * 1024 * 1024;
    limits.maxCells = 200000;
    return limits;
}

} // namespace

void ReadXlsxInput(const QByteArray &data)
{
    (void)ReadXlsxSheet(asFile(data), u"sheet2"_s, fuzzLimits());
}

void ReadXlsInput(const QByteArray &data)
{
    (void)ReadXlsSheet(asFile(data), u"sheet2"_s, fuzzLimits());
}

void ReadConfigIniInput(const QByteArray &data)
{
    const QString path = asFile(data);
    (void)LoadConfig(path);
    (void)ReadSystemText(path, 1);
    (void)ReadSystemText(path, 2);
}

void ReadReceiptTemplateInput(const QByteArray &data)
{
    const Result<ReceiptTemplate> parsed = ReceiptTemplate::parse(data);
    // What was accepted is written back as a template that is accepted again
    // and writes the same text (a line's text, say, is not written at all).
    if (!parsed)
        return;
    const QByteArray written = parsed->toJson();
    const Result<ReceiptTemplate> again = ReceiptTemplate::parse(written);
    if (!again || again->toJson() != written)
        qFatal("receipt template does not read back");
}

void ReadCardFileInput(const QByteArray &data)
{
    SimulatedCardFile card;
    if (!card.load(asFile(data)))
        return;
    (void)card.texts();
    (void)card.memberInfo();
    if (card.kind() == CardKind::MifareOne) {
        for (int b = 0; b < SimulatedCardFile::kMifareBlocks; ++b)
            (void)card.block(b);
        for (int s = 0; s < SimulatedCardFile::kMifareBlocks / 4; ++s)
            (void)card.keyA(s);
    } else {
        (void)card.read(0, SimulatedCardFile::kSleMemorySize);
    }
}

} // namespace velora::fuzz
