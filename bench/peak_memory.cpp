#include "peak_memory.h"

#include <QFile>

#include <malloc.h>

using namespace Qt::Literals::StringLiterals;

namespace velora::bench {

namespace {

// A "Name:  1234 kB" line of /proc/self/status, in bytes; -1 when missing.
qint64 statusBytes(const QByteArray &name)
{
    QFile f(u"/proc/self/status"_s);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (!line.startsWith(name + ':'))
            continue;
        const QList<QByteArray> parts = line.mid(name.size() + 1).simplified().split(' ');
        return parts.value(0).toLongLong() * 1024;
    }
    return -1;
}

bool resetHighWaterMark()
{
    // Writing 5 resets the peak resident set size to the current one (Linux 4.0+).
    QFile f(u"/proc/self/clear_refs"_s);
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

} // namespace

qint64 PeakMemory::extraBytes(const std::function<void()> &work)
{
    malloc_trim(0);
    if (!resetHighWaterMark()) {
        work();
        return -1;
    }
    const qint64 before = statusBytes("VmRSS");
    work();
    const qint64 peak = statusBytes("VmHWM");
    if (before < 0 || peak < 0)
        return -1;
    return qMax<qint64>(0, peak - before);
}

} // namespace velora::bench
