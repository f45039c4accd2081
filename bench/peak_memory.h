#pragma once

#include <QtGlobal>

#include <functional>

namespace velora::bench {

// Extra memory a piece of work needs at its peak: the resident set's high-water
// mark (VmHWM of /proc/self/status) during the work, less the resident set
// (VmRSS) before it. Freed heap is handed back to the system first and the
// mark is reset (clear_refs), so earlier work does not hide or inflate it.
class PeakMemory
{
public:
    // Bytes; -1 when the kernel does not let the mark be reset.
    static qint64 extraBytes(const std::function<void()> &work);
};

} // namespace velora::bench
