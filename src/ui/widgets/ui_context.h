#pragma once

#include "core/shell/password_guess_throttle.h"
#include "ui/widgets/print_context.h"

#include <QString>

namespace velora {

struct AppConfig;
class CardReader;
class CashDrawer;
class Clock;
class Database;
class ShopFolder;
class SmsGateway;

// The one thing every window is given: the services of the running program and
// the state of the session. The main window owns it; the login fills in the
// user, and the shop name comes from the shop's information.
struct UiContext
{
    Database &db;
    const Clock &clock;
    const ShopFolder &folder;
    QString shopName;  // printed as "单位：" + name, shown in the status bar
    QString userName;  // CurUserName: the operator of documents and prints (the
                       // account's employee, else the login name)
    QString loginName; // the account itself
    // The workstation settings of config.ini as loaded at start-up; windows that
    // change them write them back with SaveConfig(folder.configPath(), *config).
    // Set by the main window; tests point it at their own copy.
    AppConfig *config = nullptr;
    // The workstation's chip-card reader and the SMS gateway. The main window
    // creates them from config.ini after loading it; tests and the gallery
    // point them at simulators and recorders. Null: none (no card is read or
    // written, no message is sent).
    CardReader *cardReader = nullptr;
    SmsGateway *smsGateway = nullptr;
    // The drawer under the receipt printer ("开钱箱", and after a settlement
    // with [PrintSet] QX). Null: there is none to open.
    CashDrawer *cashDrawer = nullptr;
    // Wrong administrator passwords in a row, over every prompt of the run.
    PasswordGuessThrottle adminPasswordGuesses{};

    // The shop, user and current time for a printed list.
    PrintContext printContext(const QStringList &extraHeaderLines = {}) const;
};

} // namespace velora
