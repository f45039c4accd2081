#pragma once

#include "core/settings/app_config.h"

#include <QString>

namespace velora {

// What the shell keeps for the whole run besides the shared window context:
// the workstation settings and the texts of the window caption and about box.
class ShellState
{
public:
    // The application title when config.ini names none.
    static QString applicationName();
    // The version written to config.ini at every start.
    static QString currentVersion();

    // Start-up and handover step: writes the version to config.ini, then loads
    // the settings and the decoded title and technology lines. A version that
    // cannot be written is reported in *error but does not stop the load.
    bool load(const QString &configPath, QString *error = nullptr);

    const AppConfig &config() const { return m_config; }
    AppConfig &config() { return m_config; }

    QString appTitle() const { return m_appTitle; }
    QString appVersion() const { return m_appVersion; }
    QString appTechnology() const { return m_appTechnology; }
    void setAppTitle(const QString &title) { m_appTitle = title; }
    void setAppTechnology(const QString &technology) { m_appTechnology = technology; }

    // AppTitle + AppVersion + "   " + AppTechnology.
    QString windowCaption() const;
    // AppTitle + " " + AppVersion, the login window's heading.
    QString loginHeading() const;
    // AppTitle + "   " + AppVersion, the about box's first line.
    QString aboutHeading() const;

private:
    QString shownTitle() const;

    AppConfig m_config;
    QString m_appTitle;
    QString m_appVersion = currentVersion();
    QString m_appTechnology;
};

} // namespace velora
