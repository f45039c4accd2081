#pragma once

#include "ui/shell/node_dispatcher.h"

#include <QMainWindow>

#include <memory>

class QLabel;
class QLineEdit;
class QTabWidget;
class QTimer;
class QTreeWidget;

namespace velora {

class CardReader;
class CashDrawer;
class ShellState;
class SmsGateway;
struct UiContext;

// The main window: tool bar, the menu of permission nodes, the pages of
// buttons and report links, the reminder panel and the status bar. Every
// business window is opened through dispatcher().
class TMainForm : public QMainWindow
{
    Q_OBJECT
public:
    TMainForm(UiContext &ctx, ShellState &state, QWidget *parent = nullptr);
    ~TMainForm() override;

    NodeDispatcher &dispatcher() { return m_dispatcher; }

    // The show sequence: reads the settings and sets the caption, runs the
    // login, then loads the phone book and the shop name and fills the status
    // bar. False when the login ended the program; the window stays hidden.
    bool startSession();
    // The card reader and SMS gateway of config.ini, made once and handed to
    // every window through the context, unless the context already has its
    // own (tests).
    void createDevices();

    // "交班管理": hides the window and logs in again; a failed login emits
    // programEndRequested() instead of showing the window again.
    void handover();
    // "锁屏".
    void lockScreen();
    // "短信群发" / "发送短信".
    void startSmsProgram();
    // Where the SMS program is looked for (the program's own folder by default).
    void setProgramDir(const QString &dir) { m_programDir = dir; }

    // F12 ("IC刷卡请按F12"): reads the member's card and opens the member.
    void readMemberCard();

    void refreshStatusBar();
    void loadPhoneBook();
    void rebuildMenu();

signals:
    // The program must end now, without the exit dialog.
    void programEndRequested();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildToolBar();
    QWidget *buildPages();
    QWidget *buildReminderPanel();
    void buildStatusBar();
    void updateClock();
    void runNode(const QString &key);
    bool confirmExit();

    UiContext &m_ctx;
    ShellState &m_state;
    NodeDispatcher m_dispatcher;
    QString m_programDir;
    bool m_exitAllowed = false;
    std::unique_ptr<CardReader> m_cardReader;
    std::unique_ptr<SmsGateway> m_smsGateway;
    std::unique_ptr<CashDrawer> m_cashDrawer;

    QTabWidget *m_pages = nullptr;
    QTreeWidget *m_phoneBook = nullptr;
    QLineEdit *m_clockEdit = nullptr;
    QTimer *m_timer = nullptr;
    QLabel *m_userLabel = nullptr;
    QLabel *m_shopLabel = nullptr;
};

} // namespace velora
