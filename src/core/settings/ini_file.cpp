/*
 * Parses a sectioned key=value text file into a list of sections, each holding its lines with
 * their raw text, so comments, blanks and unknown keys are written back unchanged. load rebuilds
 * that list from scratch; value and contains look keys up through find; setValue edits a line in
 * place or inserts a new one; save regenerates the whole text from the list and writes it through
 * QSaveFile. Section and key lookups ignore case.
 */
#include "ini_file.h"

#include <QFile>
#include <QSaveFile>
#include <QTextStream>

namespace velora {

bool IniFile::load(const QString &path)
{
    m_sections.clear();
    // This headerless section is pushed before anything else, so lines before the first header
    // have a home and back() below always has a section.
    m_sections.push_back(Section{{}, {}, false});
    QFile f(path);
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // Splitting on '\n' and chopping a trailing '\r' reads CRLF files like LF files; save writes
    // '\n' only.
    const QString text = QString::fromUtf8(f.readAll());
    for (const QString &raw : text.split(u'\n')) {
        QString line = raw;
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString t = line.trimmed();
        if (t.startsWith(u'[') && t.endsWith(u']')) {
            // The header itself is not kept as a line: save rebuilds it from the trimmed name, so
            // "[ DJDY ]" is written back as "[DJDY]".
            m_sections.push_back(Section{t.mid(1, t.size() - 2).trimmed(), {}});
            continue;
        }
        Line l{line, {}, {}};
        const qsizetype eq = line.indexOf(u'=');
        // eq > 0 leaves a line starting with '=' unkeyed, and comment lines stay unkeyed even when
        // they contain '='.
        if (!t.isEmpty() && !t.startsWith(u';') && !t.startsWith(u'#') && eq > 0) {
            l.key = line.left(eq).trimmed();
            l.value = line.mid(eq + 1).trimmed();
        }
        m_sections.back().lines.push_back(l);
    }
    // A trailing newline leaves one empty line; drop it so saves do not grow the file.
    auto &last = m_sections.back().lines;
    // "a=1\n" splits into "a=1" and "", and save appends '\n' after every line, so dropping the ""
    // writes back exactly "a=1\n".
    if (!last.isEmpty() && last.back().raw.isEmpty() && last.back().key.isEmpty())
        last.pop_back();
    return true;
}

bool IniFile::save(const QString &path, QString *error) const
{
    QString out;
    for (const Section &s : m_sections) {
        if (s.hasHeader)
            out += u'[' + s.name + QStringLiteral("]\n");
        for (const Line &l : s.lines)
            out += (l.key.isEmpty() ? l.raw : l.key + u'=' + l.value) + u'\n';
    }
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    // Owner-only permissions are set on the temporary file before the write and again on the final
    // path after commit.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(out.toUtf8());
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

// Every section with a matching name is searched in order and the first matching key wins. The
// pointer is valid only until m_sections changes.
const IniFile::Line *IniFile::find(const QString &section, const QString &key) const
{
    for (const Section &s : m_sections) {
        if (s.name.compare(section, Qt::CaseInsensitive) != 0)
            continue;
        for (const Line &l : s.lines) {
            if (!l.key.isEmpty() && l.key.compare(key, Qt::CaseInsensitive) == 0)
                return &l;
        }
    }
    return nullptr;
}

QString IniFile::value(const QString &section, const QString &key, const QString &def) const
{
    const Line *l = find(section, key);
    return l ? l->value : def;
}

bool IniFile::contains(const QString &section, const QString &key) const
{
    return find(section, key) != nullptr;
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    // Covers setValue on an object that was never loaded.
    if (m_sections.isEmpty())
        m_sections.push_back(Section{{}, {}, false});
    // Only the first section with the name is changed: a missing key is added there, never to a
    // later duplicate.
    for (Section &s : m_sections) {
        if (s.name.compare(section, Qt::CaseInsensitive) != 0)
            continue;
        for (Line &l : s.lines) {
            if (!l.key.isEmpty() && l.key.compare(key, Qt::CaseInsensitive) == 0) {
                l.value = value;
                return;
            }
        }
        // Insert after the last key of the section, before trailing blank lines.
        qsizetype pos = s.lines.size();
        // For lines "a=1", "", "" pos ends at 1, so the key goes right after "a=1"; a non-blank
        // comment stops the walk.
        while (pos > 0 && s.lines.at(pos - 1).key.isEmpty() &&
               s.lines.at(pos - 1).raw.trimmed().isEmpty())
            --pos;
        s.lines.insert(pos, Line{{}, key, value});
        return;
    }
    // A new section is appended at the end of the file with the name as given.
    m_sections.push_back(Section{section, {Line{{}, key, value}}});
}

} // namespace velora
