#pragma once

// Reading back a printed PDF: the page count from the file itself, the text
// through pdftotext when it is installed.
#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace velora::test {

inline int pdfPageCount(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray pdf = f.readAll();
    // Page objects are "/Type /Page"; the page tree is "/Type /Pages".
    int pages = 0;
    for (qsizetype at = pdf.indexOf("/Type /Page"); at >= 0;
         at = pdf.indexOf("/Type /Page", at + 1)) {
        if (pdf.mid(at + 11, 1) != "s")
            ++pages;
    }
    return pages;
}

// Fonts that draw a CJK radical and the ideograph with one glyph make the
// PDF's text map give back the radical (U+2F47 for 日); fold them back.
inline QString foldRadicals(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c.unicode() >= 0x2F00 && c.unicode() <= 0x2FD5) // Kangxi radicals
            c = QString(c).normalized(QString::NormalizationForm_KC).at(0);
    }
    static const std::pair<char16_t, char16_t> supplement[] = {
        {0x2EC5, u'见'}, {0x2EC9, u'贝'}, {0x2ECB, u'车'}, {0x2ED3, u'长'}, {0x2ED4, u'门'},
        {0x2EDA, u'页'}, {0x2EDC, u'飞'}, {0x2EE0, u'饣'}, {0x2EE2, u'马'}, {0x2EE5, u'鱼'},
        {0x2EE6, u'鸟'}, {0x2EE9, u'黄'}, {0x2EEC, u'齐'}, {0x2EEE, u'齿'}, {0x2EF3, u'龟'},
    };
    for (const auto &[radical, ideograph] : supplement)
        out.replace(QChar(radical), QChar(ideograph));
    return out;
}

// The text of each page (radicals folded), or nothing when pdftotext is not
// installed.
inline std::optional<QStringList> pdfPages(const QString &path)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty())
        return std::nullopt;
    QProcess p;
    p.start(tool, {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path,
                   QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringList();
    QStringList pages =
        foldRadicals(QString::fromUtf8(p.readAllStandardOutput())).split(QChar(u'\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

} // namespace velora::test
