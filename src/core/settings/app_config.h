#pragma once

#include "core/base/result.h"
#include "core/db/database.h"

#include <QString>
#include <QStringList>

namespace velora {

// One numbering rule of section [DJDY]: prefix, date part, serial width, daily restart.
struct DocNoRule
{
    QString prefix;
    QString dateFormat;
    int width = 1;
    bool dailyRestart = false;
};

// The workstation settings of config.ini, loaded once at start-up.
struct AppConfig
{
    // [Card Setting]
    int icSet = 0;
    QString icPwd;    // hex in the file
    QString icOldPwd; // hex in the file
    QString icPort;
    QString icBtl;
    bool icSimulator = false; // Simulator: the simulated reader of the shop folder
    QString icReader;         // Reader: PC/SC reader name; empty = the first one listed
    // [JFSet]
    bool isJEJF = false;
    QString JEJF;
    bool isCKJF = false;
    QString CKJF;
    bool isYD = false;
    // [PrintSet]
    int printNum = 1;
    bool openCashDrawer = false; // key QX
    // [SMS]
    QString bftime = QStringLiteral("1");
    bool zdbf = false;
    QString smsEcode;
    QString smsUser;
    QString smsPwd; // hex in the file
    QString
        smsEndpoint; // key url: the provider's HTTP endpoint (docs/sms-gateway.md); edited by hand
    // [System]
    int frontCasher = 0;
    bool isHelp = false;
    QString title;      // hex in the file
    QString technology; // hex in the file
    QString version;
    // [DJDY]
    DocNoRule sales;      // SYDJF, SYDJRQ, SYDJLS, SYDJQL
    DocNoRule stockIn;    // RK…
    DocNoRule stockOut;   // CK…
    DocNoRule stockCheck; // PD…
};

// Reads every key; a missing file or key gives the default. A number outside
// its range (serial width 1–12, reader kind 0–4, copies 1–20, points divisors
// and backup hours above 0) gives the default as well, with a line in the log
// and in *warnings.
AppConfig LoadConfig(const QString &path, QStringList *warnings = nullptr);
// Writes the keys the parameter, card type and guide windows change, and
// FrontCasher; keys it does not write (ecode, user, pwd, Title, Technology,
// Version) stay as they are in the file.
bool SaveConfig(const QString &path, const AppConfig &config, QString *error = nullptr);
// [System] Version, written at every start.
bool SaveConfigVersion(const QString &path, const QString &version, QString *error = nullptr);
// The SMS account of [SMS] (ecode, user, pwd), written by the account window.
bool SaveSmsAccount(const QString &path, const AppConfig &config, QString *error = nullptr);
// [Database]: where the shop database lives. Driver "sqlite" (the default)
// is the file `sqliteFile`; "postgresql" the server of Host, Port (5432),
// Name, User and Password (hex, like the other secrets). Any other driver is
// refused with a message naming it.
Result<DatabaseLocation> LoadDatabaseLocation(const QString &path, const QString &sqliteFile);
// Writes [Database] for a server location (the password hex-coded), or
// Driver=sqlite for a file.
bool SaveDatabaseLocation(const QString &path, const DatabaseLocation &location,
                          QString *error = nullptr);

// [System] Title (kind 1) or Technology (kind 2), decoded.
QString ReadSystemText(const QString &path, int kind);

} // namespace velora
