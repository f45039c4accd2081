/*
 * Each open() records the drawer's kick command, unless a failure message makes it refuse.
 */
#include "support/recording_cash_drawer.h"

namespace velora {

Result<void> RecordingCashDrawer::open()
{
    if (!m_failure.isEmpty())
        return Result<void>::refuse(m_failure);
    m_jobs.append(kickCommand());
    return Result<void>::success();
}

} // namespace velora
