#include "core/shell/password_guess_throttle.h"

namespace velora {

qint64 PasswordGuessThrottle::waitSecs(const QDateTime &now) const
{
    if (!m_nextTry.isValid() || now >= m_nextTry)
        return 0;
    // Rounded up: "1秒" while any part of the last second is left.
    return (now.msecsTo(m_nextTry) + 999) / 1000;
}

void PasswordGuessThrottle::failed(const QDateTime &now)
{
    ++m_failures;
    if (m_failures < kFreeTries)
        return;
    const int doublings = m_failures - kFreeTries;
    const qint64 wait =
        doublings >= 5 ? kMaxWaitSecs : qMin<qint64>(kMaxWaitSecs, 1LL << doublings);
    m_nextTry = now.addSecs(wait);
}

void PasswordGuessThrottle::succeeded()
{
    m_failures = 0;
    m_nextTry = {};
}

} // namespace velora
