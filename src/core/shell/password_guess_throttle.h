#pragma once

#include <QDateTime>

namespace velora {

// Slows down guessing a password: after three wrong passwords in a row each
// further try must wait, 1 s after the third, then 2 s, 4 s … up to 30 s. A
// right password starts the count again.
class PasswordGuessThrottle
{
public:
    static constexpr int kFreeTries = 3;
    static constexpr int kMaxWaitSecs = 30;

    // Whole seconds still to wait before a try may be checked (0: go ahead).
    qint64 waitSecs(const QDateTime &now) const;
    void failed(const QDateTime &now);
    void succeeded();
    int failuresInARow() const { return m_failures; }

private:
    int m_failures = 0;
    QDateTime m_nextTry;
};

} // namespace velora
