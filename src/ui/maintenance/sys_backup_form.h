#pragma once

#include "ui/widgets/base_form.h"

#include <functional>

QT_BEGIN_NAMESPACE
class QPushButton;
QT_END_NAMESPACE

namespace velora {

struct UiContext;

// "数据备份": a copy of the whole database into the backup folder or into a
// file the user names.
class TSysBackUpForm : public TBaseForm
{
    Q_OBJECT

public:
    // Asks for the file to write, starting from the proposed path; an empty
    // result means the user cancelled.
    using FileChooser = std::function<QString(QWidget *parent, const QString &proposedPath)>;

    explicit TSysBackUpForm(UiContext &ctx, QWidget *parent = nullptr);

    // Replaces the save dialog (tests choose a path or cancel).
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }
    // The folder and name "备份到文件" proposes: the backup folder of the
    // settings (the shop's own when none is set) and the name for now.
    QString proposedPath() const;

    void defaultBackup(); // "默认备份"
    void backupToFile();  // "备份到文件"

private:
    static QString askForFile(QWidget *parent, const QString &proposedPath);

    UiContext &m_ctx;
    FileChooser m_chooseFile;
    QPushButton *m_defaultButton = nullptr;
    QPushButton *m_fileButton = nullptr;
    QPushButton *m_exitButton = nullptr;
};

} // namespace velora
