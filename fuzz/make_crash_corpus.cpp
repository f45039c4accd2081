// Writes the inputs of fuzz/corpus/: the files once found to crash, hang or
// exhaust a reader, and one sound file per target for the fuzzer to start
// from. Run by hand when an input is added:
//   make_crash_corpus <source>/fuzz/corpus
#include "core/receipts/receipt_template.h"
#include "devices/simulated_card_file.h"
#include "support/hostile_files.h"
#include "support/spreadsheet_fixtures.h"

#include <QDir>
#include <QFile>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;
using namespace velora;

namespace {

// The file is opened with Truncate so a rerun replaces an earlier file instead of leaving its old
// tail. Success needs every byte written, so a short write counts as a failure.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

} // namespace

int main(int argc, char **argv)
{
    // Exactly one argument, the corpus folder, is accepted. Anything else prints the usage and
    // exits with 2, which keeps it apart from the 1 used for a failed write.
    if (argc != 2) {
        std::fputs("usage: make_crash_corpus <corpus folder>\n", stderr);
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    // One subfolder per target, named as in kTargets, so each write below lands in a folder that
    // exists. mkpath's result is not checked; a folder that could not be made shows up as a failed
    // write instead.
    for (const char *target : {"xlsx", "xls", "config_ini", "receipt_template", "card_file"})
        root.mkpath(QString::fromLatin1(target));
    auto at = [&root](const QString &file) { return root.filePath(file); };

    // One small sheet with a header row and two data rows. It is written both as xlsx and as xls,
    // so the two readers start from the same sound content.
    const test::FixtureSheet sheet = {u"sheet2"_s,
                                      {{u"编码"_s, u"名称"_s, u"售价(元)"_s},
                                       {u"0012"_s, u"洗发"_s, 38.5},
                                       {u"0013"_s, u"剪发"_s, 20}}};
    SimulatedCardFile mifare;
    SimulatedCardFile sle;
    // The writes are chained with &&, so the first failure skips all the rest and leaves ok false.
    bool ok =
        test::WriteXlsxFixture(at(u"xlsx/sound.xlsx"_s), {sheet}) &&
        test::WriteDeeplyNestedXlsx(at(u"xlsx/nested_runs.xlsx"_s), 100000) &&
        test::WriteFarColumnXlsx(at(u"xlsx/column_zzz.xlsx"_s), u"ZZZ"_s, 50000) &&
        // Unpacks past the 16 MB the fuzz entry allows.
        test::WriteZipBombXlsx(at(u"xlsx/zip_bomb.xlsx"_s), qint64(20) * 1024 * 1024) &&
        test::WriteXlsFixture(at(u"xls/sound.xls"_s), {sheet}) &&
        test::WriteForgedRowCountXls(at(u"xls/forged_row_count.xls"_s), 1860000000u) &&
        writeFile(at(u"config_ini/sound.ini"_s),
                  "[System]\r\nTitle=\r\n[FrontCasher]\r\nprintNum=1\r\n") &&
        writeFile(
            at(u"receipt_template/page_1e300.json"_s),
            R"({"format": "velora-receipt", "version": 1, "pages": [)"
            R"({"name": "P", "width": 1e300, "height": 1e300, "bands": [)"
            R"({"kind": "header", "height": 5, "items": [{"type": "text", "text": "x"}]}]}]})") &&
        SimulatedCardFile::makeBlank(CardKind::MifareOne, u"FFFFFFFFFFFF"_s, &mifare) &&
        mifare.save(at(u"card_file/mifare.card"_s)) &&
        SimulatedCardFile::makeBlank(CardKind::Sle4442, u"FFFFFF"_s, &sle) &&
        sle.save(at(u"card_file/sle4442.card"_s));
    // The shipped template is copied from the source tree named at build time by
    // VELORA_SOURCE_DIR. It serves as a second sound start input for the receipt template target.
    QFile sound(QStringLiteral(VELORA_SOURCE_DIR "/resources/Report/HYKK.json"));
    ok = ok && sound.open(QIODevice::ReadOnly) &&
         writeFile(at(u"receipt_template/HYKK.json"_s), sound.readAll());
    if (!ok)
        std::fputs("could not write the corpus\n", stderr);
    // Returns 0 only when every file was written, 1 otherwise.
    return ok ? 0 : 1;
}
