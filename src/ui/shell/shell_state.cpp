/*
 * Holds the shell's run-wide texts and settings. load() writes the current version into the config
 * file, then reads the settings and the title and technology lines. The heading methods join these
 * texts into captions, falling back to applicationName() when no title was read.
 */
#include "ui/shell/shell_state.h"

using namespace Qt::Literals::StringLiterals;

namespace velora {

QString ShellState::applicationName()
{
    return u"Ardent"_s;
}

QString ShellState::currentVersion()
{
    return u"V5.04"_s;
}

bool ShellState::load(const QString &configPath, QString *error)
{
    m_appVersion = currentVersion();
    // A failed version write only makes load() return false; the settings and both texts are still
    // read after it.
    const bool written = SaveConfigVersion(configPath, m_appVersion, error);
    m_config = LoadConfig(configPath);
    m_appTitle = ReadSystemText(configPath, 1);
    m_appTechnology = ReadSystemText(configPath, 2);
    return written;
}

QString ShellState::shownTitle() const
{
    // A shop without a title of its own still gets a recognisable caption.
    return m_appTitle.isEmpty() ? applicationName() : m_appTitle;
}

QString ShellState::windowCaption() const
{
    // There is no gap between title and version. Title "Shop", version "V1" and technology "T"
    // give "ShopV1   T"; with an empty technology the caption is just "ShopV1".
    QString caption = shownTitle() + m_appVersion;
    if (!m_appTechnology.isEmpty())
        caption += u"   "_s + m_appTechnology;
    return caption;
}

QString ShellState::loginHeading() const
{
    return shownTitle() + u' ' + m_appVersion;
}

QString ShellState::aboutHeading() const
{
    return shownTitle() + u"   "_s + m_appVersion;
}

} // namespace velora
