// The generated table against the database it was generated from: every
// character with a Mandarin reading gives the initial of its first reading,
// and every code point between them gives none.
#include "core/base/unihan_initials.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QList>
#include <QString>

#include <bzlib.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

QByteArray readDatabase(const QString &path)
{
    if (!path.endsWith(u".bz2"_s)) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QByteArray data;
    FILE *file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!file)
        return data;
    int status = BZ_OK;
    BZFILE *bz = BZ2_bzReadOpen(&status, file, 0, 0, nullptr, 0);
    char buffer[1 << 16];
    while (status == BZ_OK) {
        const int n = BZ2_bzRead(&status, bz, buffer, int(sizeof buffer));
        if (status == BZ_OK || status == BZ_STREAM_END)
            data.append(buffer, n);
    }
    BZ2_bzReadClose(&status, bz);
    std::fclose(file);
    return data;
}

// The initials the readings start with, accents and all, spelled out rather
// than derived so that the test does not share the generator's way.
char initialOf(const QString &reading)
{
    static const QHash<QChar, char> accented = {
        {u'à', 'A'}, {u'á', 'A'}, {u'ā', 'A'}, {u'ǎ', 'A'}, {u'è', 'E'}, {u'é', 'E'},
        {u'ē', 'E'}, {u'ě', 'E'}, {u'ê', 'E'}, {u'ò', 'O'}, {u'ó', 'O'}, {u'ō', 'O'},
        {u'ǒ', 'O'}, {u'ḿ', 'M'}, {u'ǹ', 'N'}, {u'ň', 'N'}, {u'ń', 'N'},
    };
    const QChar c = reading.at(0);
    if (c >= u'a' && c <= u'z')
        return char(c.unicode() - u'a' + 'A');
    return accented.value(c, 0);
}

} // namespace

TEST(UnihanInitials, EveryReadingOfTheDatabaseAndNothingElse)
{
    const QByteArray data = readDatabase(QStringLiteral(VELORA_UNIHAN_READINGS));
    ASSERT_FALSE(data.isEmpty()) << VELORA_UNIHAN_READINGS;
    std::map<char32_t, char> expected;
    for (const QByteArray &line : data.split('\n')) {
        const QList<QByteArray> f = line.trimmed().split('\t');
        if (f.size() != 3 || f.at(1) != "kMandarin")
            continue;
        const char32_t cp = f.at(0).mid(2).toUInt(nullptr, 16);
        // Several readings, most frequent first: the first counts.
        const QString first = QString::fromUtf8(f.at(2)).split(u' ').first();
        const char letter = initialOf(first);
        ASSERT_NE(letter, 0) << line.toStdString();
        expected[cp] = letter;
    }
    ASSERT_GT(expected.size(), 40000u);

    const char32_t last = expected.rbegin()->first;
    int mismatches = 0;
    for (char32_t cp = 0; cp <= last + 1 && mismatches < 10; ++cp) {
        const auto it = expected.find(cp);
        const char want = it == expected.end() ? 0 : it->second;
        if (UnihanInitial(cp) != want) {
            ++mismatches;
            ADD_FAILURE() << "U+" << std::hex << uint(cp) << ": " << int(UnihanInitial(cp))
                          << " instead of " << int(want);
        }
    }
    EXPECT_EQ(UnihanInitial(0x10FFFF), 0);
}
