#pragma once

#include <QLocale>

namespace velora {

// The locale of the program's widgets: Chinese (China), whatever the
// desktop's region, so that calendars, month and day names read as the rest of
// the program. Amounts do not depend on it: Money formats them itself, and its
// decimal point and digits are those of the C locale.
QLocale ProgramLocale();

// Makes ProgramLocale() the default for every widget created afterwards; the
// start-up calls it before the first window.
void ApplyProgramLocale();

} // namespace velora
