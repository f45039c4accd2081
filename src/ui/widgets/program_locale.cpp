#include "ui/widgets/program_locale.h"

namespace velora {

// Supplies the fixed Simplified Chinese (China) locale and installs it as Qt's default.
QLocale ProgramLocale()
{
    return QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
}

void ApplyProgramLocale()
{
    QLocale::setDefault(ProgramLocale());
}

} // namespace velora
