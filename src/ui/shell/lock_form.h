#pragma once

#include <QDialog>

class QLineEdit;

namespace velora {

struct UiContext;

// The lock screen: covers the whole screen until the logged-in account's
// password is typed. Closing, Escape and window commands are ignored.
class TLockForm : public QDialog
{
    Q_OBJECT
public:
    explicit TLockForm(UiContext &ctx, QWidget *parent = nullptr);

    // Shows the window full screen and returns once it is unlocked.
    void lock();
    bool isUnlocked() const { return m_unlocked; }

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

private:
    void unlock();

    UiContext &m_ctx;
    QLineEdit *m_passwordEdit = nullptr;
    bool m_unlocked = false;
};

} // namespace velora
