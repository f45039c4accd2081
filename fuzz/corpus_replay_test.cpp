// Every checked-in fuzz input goes through its target's entry once more, in
// the normal build: an input that once crashed or hung a reader must pass.
#include "fuzz_entries.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace velora::fuzz {
namespace {

TEST(FuzzCorpus, EveryInputIsReadWithoutHarm)
{
    for (const Target &target : kTargets) {
        SCOPED_TRACE(target.name);
        const QDir dir(QStringLiteral(VELORA_FUZZ_CORPUS) + u'/' +
                       QString::fromLatin1(target.name));
        const QStringList files = dir.entryList(QDir::Files, QDir::Name);
        EXPECT_FALSE(files.isEmpty()) << "no corpus for this target";
        for (const QString &name : files) {
            SCOPED_TRACE(name.toStdString());
            QFile file(dir.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            target.entry(file.readAll());
        }
    }
}

} // namespace
} // namespace velora::fuzz
