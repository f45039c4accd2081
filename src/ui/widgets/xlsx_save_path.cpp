/*
 * Picks the save path for an xlsx export and clears the way for writing it, with the overwrite
 * question asked by the program's own box.
 */
#include "ui/widgets/xlsx_save_path.h"

#include "ui/widgets/message_box.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace velora {

QString ChooseXlsxSavePath(QWidget *parent, const QString &proposedPath, const QString &filter,
                           const SavePathChooser &chooser)
{
    const QString path =
        chooser ? chooser(parent, proposedPath)
                : QFileDialog::getSaveFileName(parent, u"另存为"_s, proposedPath, filter, nullptr,
                                               QFileDialog::DontConfirmOverwrite);
    // An empty result means cancelled and is returned as is; otherwise "report" becomes
    // "report.xlsx" while "A.XLSX" is kept.
    return path.isEmpty() ? path : WithXlsxSuffix(path);
}

QString WithXlsxSuffix(const QString &path)
{
    return path.endsWith(u".xlsx"_s, Qt::CaseInsensitive) ? path : path + u".xlsx"_s;
}

bool ReplaceExistingFile(QWidget *parent, const QString &path)
{
    // Nothing there, so nothing to ask or remove.
    if (!QFileInfo::exists(path))
        return true;
    if (!MessageBox::ask(parent, u"该文件已经存在，要覆盖吗？"_s, u"询问"_s))
        return false;
    QFile old(path);
    // The old file is removed before the export, so a file that cannot be removed stops it with
    // the reason shown.
    if (!old.remove()) {
        MessageBox::error(parent, u"导出失败："_s + old.errorString());
        return false;
    }
    return true;
}

} // namespace velora
