#pragma once

#include "core/base/result.h"

#include <QString>

namespace velora {

// Starts the bulk-SMS program that is installed next to this one, as a
// separate process with its own window; nothing is passed and nobody waits.
class TidewellLauncher
{
public:
    explicit TidewellLauncher(QString programDir);

    QString programPath() const;
    // Refused with a message naming the path when the program is missing or
    // cannot be started.
    Result<void> start() const;

private:
    QString m_programDir;
};

} // namespace velora
