#pragma once

#include <QString>

namespace velora {

// One column of a report computed in core: its title (also the column's name
// in the report's Table) and what its values are, so that a grid shows them
// the one way money, rates and times are shown.
struct ReportColumn
{
    enum class Kind {
        Text,
        Money,    // yuan, as Money::toDb() gives them
        Rate,     // a factor or percent, as Rate::toDb() gives it
        Integer,  // uses, points, quantities
        DateTime, // stored date-time text
    };
    QString title;
    Kind kind = Kind::Text;
};

} // namespace velora
