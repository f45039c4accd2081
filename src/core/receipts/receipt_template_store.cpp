/*
 * Reads, writes and seeds receipt template files in the shop's Report folder. find() matches a
 * name to a file there ignoring case, and pathFor() picks where a save goes; load() and save()
 * build on these two. ensureDefaults() copies the program's built-in templates for names find()
 * cannot locate. Shipped templates are read from the resource path that resourcePath() builds.
 */
#include "core/receipts/receipt_template_store.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

// Built into the program from resources/Report.
QString resourcePath(const QString &name)
{
    return u":/Report/"_s + name + ReceiptTemplateStore::extension();
}

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

QString ReceiptTemplateStore::find(const QString &name) const
{
    const QString wanted = name.trimmed() + extension();
    const QDir dir(m_folder.reportDir());
    QString match;
    const QStringList files = dir.entryList(QDir::Files, QDir::Name);
    for (const QString &file : files) {
        // An exact spelling returns at once. Otherwise the first case-insensitive hit in the
        // name-sorted listing is kept, so with hykk.json and HYKK.json both present, asking for
        // HYKK gets HYKK.json.
        if (file == wanted)
            return dir.filePath(file);
        if (match.isEmpty() && file.compare(wanted, Qt::CaseInsensitive) == 0)
            match = dir.filePath(file);
    }
    return match;
}

QString ReceiptTemplateStore::pathFor(const QString &name) const
{
    const QString found = find(name);
    if (!found.isEmpty())
        return found;
    // One spelling for the shipped ones, whoever asks ("hykk" or "HYKK").
    QString file = name.trimmed();
    // With no file found, a shipped name asked for as "hykk" becomes "HYKK", so the new file takes
    // the shipped spelling; other names keep their trimmed spelling.
    for (const QString &known : defaultNames()) {
        if (known.compare(file, Qt::CaseInsensitive) == 0)
            file = known;
    }
    return QDir(m_folder.reportDir()).filePath(file + extension());
}

Result<ReceiptTemplate> ReceiptTemplateStore::load(const QString &name) const
{
    const QString path = find(name);
    if (path.isEmpty())
        return Result<ReceiptTemplate>::refuse(
            u"找不到小票模板文件：%1"_s.arg(shown(pathFor(name))));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result<ReceiptTemplate>::refuse(
            u"无法读取小票模板文件：%1（%2）"_s.arg(shown(path), file.errorString()));
    Result<ReceiptTemplate> parsed = ReceiptTemplate::parse(file.readAll());
    if (!parsed)
        return Result<ReceiptTemplate>::refuse(
            u"小票模板文件有误：%1\n%2"_s.arg(shown(path), parsed.message));
    return parsed;
}

Result<void> ReceiptTemplateStore::save(const QString &name, const ReceiptTemplate &tmpl) const
{
    if (!QDir().mkpath(m_folder.reportDir()))
        return Result<void>::refuse(u"无法创建文件夹：%1"_s.arg(shown(m_folder.reportDir())));
    const QString path = pathFor(name);
    // Written whole or not at all: a half-written template would stop every
    // receipt of its kind.
    QSaveFile file(path);
    // commit() moves the temporary file into place only after every write succeeded; any failure
    // leaves the earlier file untouched.
    if (!file.open(QIODevice::WriteOnly) || file.write(tmpl.toJson()) < 0 || !file.commit())
        return Result<void>::refuse(
            u"无法保存小票模板文件：%1（%2）"_s.arg(shown(path), file.errorString()));
    return Result<void>::success();
}

Result<void> ReceiptTemplateStore::ensureDefaults() const
{
    if (!QDir().mkpath(m_folder.reportDir()))
        return Result<void>::refuse(u"无法创建文件夹：%1"_s.arg(shown(m_folder.reportDir())));
    for (const QString &name : defaultNames()) {
        // Any spelling of the file counts, so a shop's own hykk.json is not overwritten.
        if (!find(name).isEmpty())
            continue;
        const QString target = QDir(m_folder.reportDir()).filePath(name + extension());
        QFile source(resourcePath(name));
        QFile out(target);
        // If the resource opened, the failure was on the target, so the target's error is
        // reported; otherwise the resource's error is.
        if (!source.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly) ||
            out.write(source.readAll()) < 0)
            return Result<void>::refuse(u"无法复制默认小票模板：%1（%2）"_s.arg(
                shown(target), source.isOpen() ? out.errorString() : source.errorString()));
    }
    return Result<void>::success();
}

QStringList ReceiptTemplateStore::defaultNames()
{
    return {u"HYKK"_s, u"sypt"_s, u"JF"_s};
}

std::optional<ReceiptTemplate> ReceiptTemplateStore::defaultTemplate(const QString &name)
{
    for (const QString &known : defaultNames()) {
        // Matching ignores case and surrounding spaces; the resource is then read under its
        // shipped spelling.
        if (known.compare(name.trimmed(), Qt::CaseInsensitive) != 0)
            continue;
        QFile file(resourcePath(known));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        Result<ReceiptTemplate> parsed = ReceiptTemplate::parse(file.readAll());
        if (parsed)
            return *parsed;
        // A shipped resource that does not parse gives nullopt, as does a name that is not
        // shipped.
        return std::nullopt;
    }
    return std::nullopt;
}

Result<void> EnsureDefaultTemplates(const ShopFolder &folder)
{
    // A temporary store is enough here, since it only holds a reference to folder for the length
    // of this call.
    return ReceiptTemplateStore(folder).ensureDefaults();
}

} // namespace velora
