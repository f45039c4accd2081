#pragma once

#include <QString>

#include <functional>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace velora {

// Stands in for the save dialog in tests: receives the proposed path and
// returns the chosen one (empty = cancelled).
using SavePathChooser = std::function<QString(QWidget *parent, const QString &proposedPath)>;

// The save dialog ("另存为" with `filter`) proposing `proposedPath`, or
// `chooser` when one is set. Empty when cancelled, otherwise the chosen path
// ending in ".xlsx". The dialog does not ask about overwriting: that question
// is ReplaceExistingFile's, asked with the program's own box.
QString ChooseXlsxSavePath(QWidget *parent, const QString &proposedPath, const QString &filter,
                           const SavePathChooser &chooser);

// `path` with ".xlsx" appended unless it already ends so (in any case).
QString WithXlsxSuffix(const QString &path);

// Makes way for a new file at `path`: when one exists, asks
// "该文件已经存在，要覆盖吗？" and removes it. False when the user declines or
// the old file cannot be removed (after showing "导出失败：" + the reason).
bool ReplaceExistingFile(QWidget *parent, const QString &path);

} // namespace velora
