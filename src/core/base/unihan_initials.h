#pragma once

namespace velora {

// Initial letters of the Mandarin readings the Unicode Han database gives,
// generated at build time from its Unihan_Readings (see
// tools/unihan_initials). Run i covers the code points first … first + length
// - 1; their letters are kUnihanLetters[offset …], '.' for a code point
// without a reading. Runs are sorted and do not overlap.
struct UnihanRun
{
    char32_t first;
    int length;
    int offset;
};
extern const UnihanRun kUnihanRuns[];
extern const int kUnihanRunCount;
extern const char kUnihanLetters[];

// 'A' … 'Z' for the first kMandarin reading of a Han character, 0 for
// anything the database gives no reading.
char UnihanInitial(char32_t codePoint);

} // namespace velora
