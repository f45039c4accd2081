/*
 * Starts the bulk-SMS program, a file named tidewell in the given directory, as a detached process
 * with no arguments. Its working directory is its own folder.
 */
#include "ui/shell/tidewell_launcher.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

using namespace Qt::Literals::StringLiterals;

namespace velora {

TidewellLauncher::TidewellLauncher(QString programDir) : m_programDir(std::move(programDir)) {}

QString TidewellLauncher::programPath() const
{
    return QDir(m_programDir).filePath(u"tidewell"_s);
}

Result<void> TidewellLauncher::start() const
{
    const QString path = programPath();
    const QFileInfo info(path);
    // Checked first, so a missing or non-executable file gets its own message rather than the
    // generic start failure.
    if (!info.isFile() || !info.isExecutable())
        return Result<void>::refuse(u"找不到短信群发程序："_s + QDir::toNativeSeparators(path));
    // Its own folder as working directory, as when started from the desktop.
    if (!QProcess::startDetached(path, {}, info.absolutePath()))
        return Result<void>::refuse(u"无法启动短信群发程序："_s + QDir::toNativeSeparators(path));
    return Result<void>::success();
}

} // namespace velora
