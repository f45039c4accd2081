/*
 * Checks two MemberPhoto helpers through tables of cases, each under a SCOPED_TRACE so a failure
 * names its case. relativeFileName turns a member code and a time into a name under Photo/.
 * safePath resolves a stored path against the shop folder and gives its canonical path only for a
 * file that stays inside, or an empty string otherwise.
 */
#include "core/accounts/member_photo.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

void touch(const QString &path)
{
    // Makes the parent folders first, since QFile::open does not; a failed ASSERT here leaves only
    // this helper, not the calling test.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write("jpg");
}

} // namespace

TEST(MemberPhoto, FileNameKeepsOnlyWhatAFileNameMayHold)
{
    const QDateTime at(QDate(2026, 12, 11), QTime(9, 30, 5));
    struct Case
    {
        const char *what;
        QString code;
        QString name;
    };
    // The name is the cleaned code followed by two-digit year, month, day, hour, minute and
    // second, so 2026-12-11 09:30:05 gives 261211093005; when cleaning leaves nothing, "member"
    // takes the code's place.
    const Case cases[] = {
        {"plain", u"1024"_s, u"Photo/1024261211093005.jpg"_s},
        {"Chinese", u"会员七"_s, u"Photo/会员七261211093005.jpg"_s},
        {"separators", u"../../etc/passwd"_s, u"Photo/etcpasswd261211093005.jpg"_s},
        {"backslashes and drive", u"C:\\Windows\\x"_s, u"Photo/CWindowsx261211093005.jpg"_s},
        {"forbidden characters", u"a*b?c\"d<e>f|g\tz"_s, u"Photo/abcdefgz261211093005.jpg"_s},
        {"dots and spaces at the ends", u" .hidden. "_s, u"Photo/hidden261211093005.jpg"_s},
        {"nothing left", u"/\\.."_s, u"Photo/member261211093005.jpg"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MemberPhoto::relativeFileName(c.code, at), c.name);
    }
}

TEST(MemberPhoto, OnlyFilesInsideTheShopFolderAreUsed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.filePath(u"shop"_s);
    touch(root + u"/Photo/7.jpg"_s);
    touch(root + u"/Report/nopic.jpg"_s);
    touch(dir.filePath(u"outside.jpg"_s));
    touch(dir.filePath(u"shop-other/x.jpg"_s));
    // Taken once the folder exists, since a missing path has no canonical form; results are
    // compared against it so a temporary folder reached through a link still matches.
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    // A link inside Photo that points at a file outside the shop folder.
    ASSERT_TRUE(QFile::link(dir.filePath(u"outside.jpg"_s), root + u"/Photo/link.jpg"_s));

    struct Case
    {
        const char *what;
        QString stored;
        QString found; // relative to the shop folder; empty: not used
    };
    const Case cases[] = {
        {"relative", u"Photo/7.jpg"_s, u"Photo/7.jpg"_s},
        {"old backslashes", u"Photo\\7.jpg"_s, u"Photo/7.jpg"_s},
        {"old no-photo picture", u"Report\\nopic.jpg"_s, u"Report/nopic.jpg"_s},
        {"dots that stay inside", u"Photo/../Photo/./7.jpg"_s, u"Photo/7.jpg"_s},
        {"empty", u""_s, {}},
        {"missing file", u"Photo/8.jpg"_s, {}},
        {"a folder", u"Photo"_s, {}},
        {"leaves by ..", u"../outside.jpg"_s, {}},
        {"leaves by ..\\", u"Photo\\..\\..\\outside.jpg"_s, {}},
        {"sibling folder with the same prefix", u"../shop-other/x.jpg"_s, {}},
        {"absolute", dir.filePath(u"outside.jpg"_s), {}},
        {"drive letter", u"C:/outside.jpg"_s, {}},
        {"link out of the folder", u"Photo/link.jpg"_s, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // An empty found means safePath must return an empty string.
        const QString expected = c.found.isEmpty() ? QString() : canonicalRoot + u'/' + c.found;
        EXPECT_EQ(MemberPhoto::safePath(root, c.stored), expected);
    }
    // With no shop folder, even a path that exists above gives nothing.
    EXPECT_EQ(MemberPhoto::safePath(QString(), u"Photo/7.jpg"_s), QString());
}
