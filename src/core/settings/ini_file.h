#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace velora {

// A plain sectioned key=value file that keeps every line it does not change
// (comments, unknown keys, order). Sections and keys match without regard to
// case, as on the desktop the settings come from.
class IniFile
{
public:
    bool load(const QString &path); // a missing file is an empty one (returns true)
    // Writes atomically, readable and writable by its owner only (it holds secrets).
    bool save(const QString &path, QString *error = nullptr) const;

    QString value(const QString &section, const QString &key, const QString &def = {}) const;
    bool contains(const QString &section, const QString &key) const;
    void setValue(const QString &section, const QString &key, const QString &value);

private:
    struct Line
    {
        QString raw; // the line as read (kept for comments and blanks)
        QString key; // empty for comment/blank lines
        QString value;
    };
    struct Section
    {
        QString name;
        QVector<Line> lines;
        // False only for the lines before the first header; "[]" is a header
        // of its own and stays one when the file is saved.
        bool hasHeader = true;
    };
    const Line *find(const QString &section, const QString &key) const;
    QVector<Section> m_sections; // the first entry (empty name) holds lines before any section
};

} // namespace velora
