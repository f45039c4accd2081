#include "core/accounts/member_photo.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace velora::MemberPhoto {

namespace {

bool unusable(QChar c)
{
    static const QString forbidden = u"/\\:*?\"<>|"_s;
    return c.unicode() < 0x20 || c.unicode() == 0x7f || forbidden.contains(c);
}

// Inside the folder, compared as cleaned absolute paths.
bool inside(const QString &root, const QString &path)
{
    if (root.isEmpty() || path.isEmpty())
        return false;
    const QString base = root.endsWith(u'/') ? root : root + u'/';
    return path.startsWith(base);
}

} // namespace

QString noPhoto()
{
    return u"Report\\nopic.jpg"_s;
}

QString relativeFileName(const QString &memberCode, const QDateTime &at)
{
    QString name;
    for (const QChar c : memberCode) {
        if (!unusable(c))
            name += c;
    }
    // Windows drops dots and spaces at the end of a name; a leading dot
    // hides the file.
    while (!name.isEmpty() && (name.front() == u'.' || name.front().isSpace()))
        name.remove(0, 1);
    while (!name.isEmpty() && (name.back() == u'.' || name.back().isSpace()))
        name.chop(1);
    if (name.isEmpty())
        name = u"member"_s;
    return u"Photo/"_s + name + at.toString(u"yyMMddhhmmss"_s) + u".jpg"_s;
}

QString safePath(const QString &shopRoot, const QString &stored)
{
    QString relative = stored.trimmed();
    relative.replace(u'\\', u'/');
    if (relative.isEmpty() || shopRoot.isEmpty())
        return {};
    // "C:/..." and "/..." name a place outside the folder whatever it is.
    if (QDir::isAbsolutePath(relative) || (relative.size() > 1 && relative.at(1) == u':'))
        return {};

    const QString root = QDir::cleanPath(QDir(shopRoot).absolutePath());
    const QString path = QDir::cleanPath(root + u'/' + relative);
    if (!inside(root, path))
        return {};
    const QFileInfo file(path);
    if (!file.isFile())
        return {};
    // A link inside the folder may still point out of it.
    const QString realRoot = QFileInfo(root).canonicalFilePath();
    const QString realPath = file.canonicalFilePath();
    if (!inside(realRoot, realPath))
        return {};
    return realPath;
}

} // namespace velora::MemberPhoto
