/*
 * Finds the run covering a code point by binary search over the sorted runs and returns its stored
 * letter. It returns 0 when no run covers the code point or the letter there is '.'.
 */
#include "core/base/unihan_initials.h"

#include <algorithm>

namespace velora {

char UnihanInitial(char32_t codePoint)
{
    const UnihanRun *begin = kUnihanRuns;
    const UnihanRun *end = kUnihanRuns + kUnihanRunCount;
    // The last run starting at or before the code point.
    const UnihanRun *run = std::upper_bound(
        begin, end, codePoint, [](char32_t cp, const UnihanRun &r) { return cp < r.first; });
    // upper_bound at begin means the code point lies before the first run.
    if (run == begin)
        return 0;
    --run;
    const char32_t index = codePoint - run->first;
    // Past the end of the preceding run means the code point falls in a gap between runs.
    if (index >= char32_t(run->length))
        return 0;
    const char letter = kUnihanLetters[run->offset + index];
    return letter == '.' ? 0 : letter;
}

} // namespace velora
