#pragma once

#include "core/base/result.h"
#include "ui/widgets/base_form.h"

#include <functional>
#include <memory>

QT_BEGIN_NAMESPACE
class QPushButton;
class QThread;
QT_END_NAMESPACE

namespace velora {

class ProgressWindow;
struct UiContext;

// "数据备份": a copy of the whole database into the backup folder or into a
// file the user names (a pg_dump archive for a shop on a server). The copy
// of a big shop takes seconds: it runs on a worker thread through a
// connection of its own while the progress window shows and this window
// keeps answering; it cannot be closed meanwhile.
class TSysBackUpForm : public TBaseForm
{
    Q_OBJECT

public:
    // Asks for the file to write, starting from the proposed path; an empty
    // result means the user cancelled.
    using FileChooser = std::function<QString(QWidget *parent, const QString &proposedPath)>;

    explicit TSysBackUpForm(UiContext &ctx, QWidget *parent = nullptr);
    ~TSysBackUpForm() override;

    // Replaces the save dialog (tests choose a path or cancel).
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }
    // The folder and name "备份到文件" proposes: the backup folder of the
    // settings (the shop's own when none is set) and the name for now.
    QString proposedPath() const;

    // Both start the copy and return; backupFinished tells when it is over
    // and its outcome was shown.
    void defaultBackup(); // "默认备份"
    void backupToFile();  // "备份到文件"
    bool isBackingUp() const { return m_worker != nullptr; }

    void reject() override;

signals:
    void backupFinished(bool ok);

private:
    static QString askForFile(QWidget *parent, const QString &proposedPath);
    void startBackup(const QString &path, bool replace);
    void showOutcome(const Result<void> &outcome);
    void setButtonsEnabled(bool enabled);

    UiContext &m_ctx;
    FileChooser m_chooseFile;
    QThread *m_worker = nullptr;
    std::unique_ptr<ProgressWindow> m_progress;
    QPushButton *m_defaultButton = nullptr;
    QPushButton *m_fileButton = nullptr;
    QPushButton *m_exitButton = nullptr;
};

} // namespace velora
