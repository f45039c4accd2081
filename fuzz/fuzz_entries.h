#pragma once

#include <QByteArray>

namespace velora::fuzz {

// The parsers of files that come from outside the program, each fed one
// input as the program would meet it. The libFuzzer targets call these, and
// the corpus test replays the checked-in inputs through them in the normal
// build, so that an input once found harmful stays harmless.
//
// Each returns after reading (or refusing) the input; a crash, hang or
// sanitizer report is the failure.
void ReadXlsxInput(const QByteArray &data);
void ReadXlsInput(const QByteArray &data);
void ReadConfigIniInput(const QByteArray &data);
void ReadReceiptTemplateInput(const QByteArray &data);
void ReadCardFileInput(const QByteArray &data);

struct Target
{
    const char *name; // also the folder of its corpus under fuzz/corpus/
    void (*entry)(const QByteArray &data);
};

inline constexpr Target kTargets[] = {
    {"xlsx", ReadXlsxInput},
    {"xls", ReadXlsInput},
    {"config_ini", ReadConfigIniInput},
    {"receipt_template", ReadReceiptTemplateInput},
    {"card_file", ReadCardFileInput},
};

} // namespace velora::fuzz
