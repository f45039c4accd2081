#pragma once

#include "devices/cash_drawer.h"

#include <QByteArrayList>

namespace velora {

// A drawer without hardware, for tests, demos and training: it keeps every
// command it was sent, and can be told to fail.
class RecordingCashDrawer : public CashDrawer
{
public:
    Result<void> open() override;

    // Every job sent, in order.
    const QByteArrayList &jobs() const { return m_jobs; }
    // While set, open() refuses with this text and records nothing.
    void setFailure(const QString &message) { m_failure = message; }

private:
    QByteArrayList m_jobs;
    QString m_failure;
};

} // namespace velora
