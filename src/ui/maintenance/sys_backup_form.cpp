#include "ui/maintenance/sys_backup_form.h"

#include "core/base/clock.h"
#include "core/db/database.h"
#include "core/maintenance/backup.h"
#include "core/settings/shop_settings.h"
#include "core/shell/shop_folder.h"
#include "ui/widgets/form_fields.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/progress_window.h"
#include "ui/widgets/ui_context.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

QPushButton *button(const QString &caption, QWidget *parent)
{
    QPushButton *b = NamedButton(caption, parent);
    b->setMinimumSize(96, 30);
    return b;
}

} // namespace

TSysBackUpForm::TSysBackUpForm(UiContext &ctx, QWidget *parent)
    : TBaseForm(parent), m_ctx(ctx), m_chooseFile(&TSysBackUpForm::askForFile)
{
    setWindowTitle(u"数据备份"_s);
    setObjectName(u"TSysBackUpForm"_s);

    auto *note = new QLabel(u"养成良好的备份习惯，有助于系统恢复，减少损失"_s, this);
    note->setObjectName(u"noteLabel"_s);
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    QFont f = note->font();
    f.setPointSizeF(f.pointSizeF() * 1.15);
    note->setFont(f);

    m_defaultButton = button(u"默认备份"_s, this);
    m_fileButton = button(u"备份到文件"_s, this);
    m_exitButton = button(u"退出"_s, this);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *b : {m_defaultButton, m_fileButton, m_exitButton})
        buttons->addWidget(b);
    buttons->addStretch(1);
    contentLayout()->setContentsMargins(20, 20, 20, 16);
    contentLayout()->addStretch(1);
    contentLayout()->addWidget(note);
    contentLayout()->addStretch(1);
    contentLayout()->addSpacing(12);
    contentLayout()->addLayout(buttons);
    resize(440, 220);

    connect(m_defaultButton, &QPushButton::clicked, this, &TSysBackUpForm::defaultBackup);
    connect(m_fileButton, &QPushButton::clicked, this, &TSysBackUpForm::backupToFile);
    connect(m_exitButton, &QPushButton::clicked, this, &QDialog::close);
}

QString TSysBackUpForm::proposedPath() const
{
    QString folder;
    try {
        folder = GetSetting(m_ctx.db, u"BKPATH"_s).trimmed();
    } catch (const DbError &) {
        // An unreadable setting only changes the proposal; the shop's folder will do.
    }
    if (folder.isEmpty())
        folder = m_ctx.folder.backupDir();
    return QDir(folder).filePath(BackupFileName(m_ctx.clock.now()));
}

TSysBackUpForm::~TSysBackUpForm()
{
    // The copy only reads the file; it is let finish rather than cut off.
    if (m_worker)
        m_worker->wait();
}

void TSysBackUpForm::defaultBackup()
{
    if (isBackingUp())
        return;
    const Result<QString> path =
        DefaultBackupPath(m_ctx.db, m_ctx.folder.backupDir(), m_ctx.clock.now());
    if (!path) {
        showOutcome(Result<void>::refuse(path.message));
        return;
    }
    startBackup(*path, false);
}

void TSysBackUpForm::backupToFile()
{
    if (isBackingUp())
        return;
    const QString path = m_chooseFile ? m_chooseFile(this, proposedPath()) : QString();
    if (path.isEmpty())
        return; // cancelled: nothing copied, nothing said
    // The dialog already asked before an existing file is replaced.
    startBackup(path, true);
}

void TSysBackUpForm::startBackup(const QString &path, bool replace)
{
    // A QSqlDatabase connection belongs to the thread that made it, so the
    // worker opens its own to the same file (WAL lets it read a consistent
    // snapshot while this window's connection stays usable), or on a server
    // waits for pg_dump, which connects by itself.
    const DatabaseLocation source = m_ctx.db.location();
    auto outcome = std::make_shared<Result<void>>();
    m_worker = QThread::create(
        [source, path, replace, outcome] { *outcome = BackupDatabaseAt(source, path, replace); });
    m_worker->setParent(this);
    connect(m_worker, &QThread::finished, this, [this, outcome] {
        m_worker->deleteLater();
        m_worker = nullptr;
        m_progress.reset();
        setButtonsEnabled(true);
        showOutcome(*outcome);
    });
    setButtonsEnabled(false);
    m_progress = ShowProgress(0, this); // no measure of the engine's progress: a busy bar
    m_worker->start();
}

void TSysBackUpForm::showOutcome(const Result<void> &outcome)
{
    if (!outcome.ok()) {
        MessageBox::error(this, outcome.message);
        emit backupFinished(false);
        return;
    }
    MessageBox::info(this, u"数据备份成功"_s);
    accept();
    emit backupFinished(true);
}

void TSysBackUpForm::setButtonsEnabled(bool enabled)
{
    for (QPushButton *b : {m_defaultButton, m_fileButton, m_exitButton})
        b->setEnabled(enabled);
}

void TSysBackUpForm::reject()
{
    // Escape and the title bar's close wait for the copy like "退出" does.
    if (isBackingUp())
        return;
    TBaseForm::reject();
}

QString TSysBackUpForm::askForFile(QWidget *parent, const QString &proposedPath)
{
    QFileDialog dialog(parent, u"请选择备份路径"_s);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(u"数据库备份文件(*.bak)"_s);
    dialog.setDefaultSuffix(u"bak"_s);
    dialog.setDirectory(QFileInfo(proposedPath).absolutePath());
    dialog.selectFile(QFileInfo(proposedPath).fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace velora
