#include "support/recording_cash_drawer.h"

namespace velora {

Status RecordingCashDrawer::open()
{
    if (!m_failure.isEmpty())
        return Status::refuse(m_failure);
    m_jobs.append(kickCommand());
    return Status::success();
}

} // namespace velora
