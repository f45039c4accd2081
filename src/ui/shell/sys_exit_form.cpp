#include "ui/shell/sys_exit_form.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velora {

// Builds the exit prompt: two exclusive radio choices with backup first preselected, a wrapped
// reminder, and the confirm buttons, whose confirm accepts the dialog. The caller reads choice()
// once the dialog has closed as accepted.
TSysExitForm::TSysExitForm(QWidget *parent) : TBaseForm(parent)
{
    setWindowTitle(u"系统退出提示"_s);

    m_backupFirst = new QRadioButton(u"数据备份后退出"_s, this);
    m_backupFirst->setAccessibleName(m_backupFirst->text());
    // Preselected, so a user who only confirms gets the backup path.
    m_backupFirst->setChecked(true);
    m_exitNow = new QRadioButton(u"直接退出系统"_s, this);
    m_exitNow->setAccessibleName(m_exitNow->text());
    // The group, owned by the form, keeps the two choices mutually exclusive.
    auto *group = new QButtonGroup(this);
    group->addButton(m_backupFirst);
    group->addButton(m_exitNow);

    auto *choices = new QVBoxLayout;
    choices->addWidget(m_backupFirst);
    choices->addWidget(m_exitNow);

    auto *reminder = new QLabel(u"为了保证数据安全，建议您每天退出系统前进行数据备份。"_s, this);
    reminder->setObjectName(u"reminder"_s);
    reminder->setWordWrap(true);

    QHBoxLayout *buttons = makeConfirmButtons([this] { accept(); });

    QVBoxLayout *layout = contentLayout();
    layout->addLayout(choices);
    layout->addWidget(reminder);
    layout->addLayout(buttons);
    setMinimumWidth(340);
}

TSysExitForm::Choice TSysExitForm::choice() const
{
    // Only a checked exit-now button reads as ExitNow; any other state, including neither being
    // checked, reads as backup first.
    return m_exitNow->isChecked() ? Choice::ExitNow : Choice::BackupThenExit;
}

} // namespace velora
