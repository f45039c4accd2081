#pragma once

#include "ui/widgets/base_form.h"

class QRadioButton;

namespace velora {

// "系统退出提示": asked when the main window closes. Accepted means the
// program may end; choice() tells whether a backup is wanted first.
class TSysExitForm : public TBaseForm
{
    Q_OBJECT
public:
    enum class Choice { BackupThenExit, ExitNow };

    explicit TSysExitForm(QWidget *parent = nullptr);

    Choice choice() const;

private:
    QRadioButton *m_backupFirst = nullptr;
    QRadioButton *m_exitNow = nullptr;
};

} // namespace velora
