// cardsim: the hand that puts cards on the simulated card reader of a shop.
//   cardsim <shop-folder> put <m1|4442> [--key HEX] [--card NO [--balance X] [--points Y]]
//   cardsim <shop-folder> remove
//   cardsim <shop-folder> insert
//   cardsim <shop-folder> show
#include "core/settings/app_config.h"
#include "core/shell/shop_folder.h"
#include "devices/simulated_card_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

const char *kUsage =
    "usage:\n"
    "  cardsim <shop-folder> put <m1|4442> [--key HEX] [--card NO [--balance X] [--points Y]]\n"
    "      lays a new card on the reader; the key (Mifare: key A of sector 1, 12 hex digits;\n"
    "      SLE4442: the security code, 6 hex digits) defaults to [Card Setting] Pwd of the\n"
    "      shop, else to the factory key; with --card the card image is written as well\n"
    "  cardsim <shop-folder> remove     takes the card off the reader\n"
    "  cardsim <shop-folder> insert     lays the same card on the reader again\n"
    "  cardsim <shop-folder> show       prints what is on the card\n";

// Writes the message to standard error after the program name and gives exit status 1, which main
// returns at once.
int fail(const QString &message)
{
    std::fprintf(stderr, "cardsim: %s\n", qUtf8Printable(message));
    return 1;
}

// Exit status 2 sets a command line that cannot be read apart from a refused operation, which
// gives 1.
int usage()
{
    std::fputs(kUsage, stderr);
    return 2;
}

QString hex(const QByteArray &bytes)
{
    // Upper-case hex pairs separated by spaces: bytes 0x0a and 0xff give "0A FF".
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

// Printable bytes as they are, others as dots.
QString visible(const QByteArray &bytes)
{
    QString text;
    for (char c : bytes)
        text += (c >= 0x20 && c < 0x7F) ? QChar::fromLatin1(c) : u'.';
    return text;
}

// A field as written, or a note when the bytes there are no text (a new card).
QString field(const QString &text)
{
    for (QChar c : text) {
        // A single replacement or non-printing character marks the whole field as no text. Empty
        // text passes and shows as two quotes.
        if (c == QChar::ReplacementCharacter || !c.isPrint())
            return u"(no text)"_s;
    }
    return u"\""_s + text + u"\""_s;
}

void show(const QString &path, const SimulatedCardFile &card)
{
    const bool mifare = card.kind() == CardKind::MifareOne;
    const CardTexts info = card.texts();
    QString out;
    out += u"card file:     %1\n"_s.arg(QDir::toNativeSeparators(path));
    out += u"kind:          %1\n"_s.arg(mifare ? u"Mifare One (m1)"_s : u"SLE4442 (4442)"_s);
    out += u"on the reader: %1\n"_s.arg(card.present() ? u"yes"_s : u"no"_s);
    // The serial in upper-case hex, zero-padded to eight digits: 0x1a2b gives 00001A2B.
    out += u"serial:        %1\n"_s.arg(
        QString::number(card.serial(), 16).rightJustified(8, u'0').toUpper());
    if (mifare) {
        out += u"key A, sector 1: %1\n"_s.arg(QString::fromLatin1(card.keyA(1).toHex().toUpper()));
    } else {
        out += u"security code: %1 (%2 of 3 attempts left)\n"_s
                   .arg(QString::fromLatin1(card.securityCode().toHex().toUpper()))
                   .arg(card.errorCounter());
    }
    out += u"card number:   %1\n"_s.arg(field(info.cardNo));
    out += u"balance:       %1\n"_s.arg(field(info.balance));
    out += u"points:        %1\n"_s.arg(field(info.points));
    if (mifare) {
        // A Mifare card dumps blocks 4 to 6, hex beside the printable text.
        for (int block = 4; block <= 6; ++block) {
            const QByteArray bytes = card.block(block);
            out += u"block %1:  %2  |%3|\n"_s.arg(block).arg(hex(bytes), visible(bytes));
        }
    } else {
        // An SLE4442 card dumps two 16-byte rows, at addresses 32 and 48.
        for (int address = 32; address < 64; address += 16) {
            const QByteArray bytes = card.read(address, 16);
            out += u"address %1: %2  |%3|\n"_s.arg(address).arg(hex(bytes), visible(bytes));
        }
    }
    std::fputs(out.toUtf8().constData(), stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The program name is dropped, then folder and command are taken off the front, so fewer than
    // two arguments is a usage error. What is left belongs to the command.
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() < 2)
        return usage();
    // A relative folder is made absolute against the working directory.
    const ShopFolder folder(QDir(args.takeFirst()).absolutePath());
    const QString command = args.takeFirst();
    // Every command works on this one card file in the shop folder.
    const QString path = SimulatedCardFile::pathIn(folder.root());

    if (command == u"put") {
        if (args.isEmpty() || (args.first() != u"m1" && args.first() != u"4442"))
            return usage();
        const CardKind kind = args.takeFirst() == u"m1" ? CardKind::MifareOne : CardKind::Sle4442;
        QString key;
        bool keyGiven = false;
        TMemberInfo info;
        bool withImage = false;
        bool withNumbers = false;
        // Options come in option-value pairs. An option with no value after it, or an unknown
        // option, prints usage, and a repeated option keeps its last value.
        while (!args.isEmpty()) {
            const QString option = args.takeFirst();
            if (args.isEmpty())
                return usage();
            const QString value = args.takeFirst();
            if (option == u"--key") {
                key = value;
                keyGiven = true;
            } else if (option == u"--card") {
                info.cardNo = value;
                withImage = true;
            } else if (option == u"--balance") {
                const std::optional<Money> balance = Money::parse(value);
                if (!balance)
                    return fail(u"余额不是有效的数字，不能写入IC卡。"_s);
                info.balance = *balance;
                withNumbers = true;
            } else if (option == u"--points") {
                bool whole = false;
                // whole stays false unless the trimmed text is an integer, so 12.5 is refused.
                info.points = value.trimmed().toLongLong(&whole);
                if (!whole)
                    return fail(u"积分不是有效的数字，不能写入IC卡。"_s);
                withNumbers = true;
            } else {
                return usage();
            }
        }
        // Balance and points go only into the card image, which only --card turns on.
        if (!withImage && withNumbers)
            return fail(u"--balance and --points need --card"_s);
        if (!keyGiven) {
            // The card the shop's own settings open.
            key = LoadConfig(folder.configPath()).icPwd.trimmed();
            if (kind == CardKind::Sle4442)
                key = key.left(6);
        }
        SimulatedCardFile card;
        QString error;
        if (!SimulatedCardFile::makeBlank(kind, key, &card, &error))
            return fail(error + (keyGiven ? QString()
                                          : u" ([Card Setting] Pwd of the shop; give --key)"_s));
        if (withImage) {
            const Result<void> written = card.writeMemberInfo(info);
            if (!written)
                return fail(written.message);
        }
        // Nothing is written until the blank card and its image are both made, so a refused key or
        // image leaves any existing card file as it was.
        if (!card.save(path, &error))
            return fail(error);
        show(path, card);
        return 0;
    }

    if (command == u"remove" || command == u"insert" || command == u"show") {
        if (!args.isEmpty())
            return usage();
        SimulatedCardFile card;
        QString error;
        // remove with no card file succeeds, since the reader is already empty; insert and show
        // refuse.
        if (!QFile::exists(path)) {
            if (command == u"remove")
                return 0; // nothing on the reader already
            return fail(
                u"no card on the simulated reader of %1; use: cardsim <shop-folder> put m1"_s.arg(
                    QDir::toNativeSeparators(folder.root())));
        }
        if (!card.load(path, &error))
            return fail(error);
        // remove and insert only change the present flag and save the card back, so its contents
        // survive taking it off the reader and laying it on again.
        if (command != u"show") {
            card.setPresent(command == u"insert");
            if (!card.save(path, &error))
                return fail(error);
        }
        show(path, card);
        return 0;
    }
    // An unknown command prints usage.
    return usage();
}
