#include "core/db/table_columns.h"

namespace velora {

int TableColumns::indexOf(QStringView name) const
{
    // Result sets are a few dozen columns wide: a scan costs less than
    // building a hash for every single-row read.
    for (int i = count() - 1; i >= 0; --i) {
        if (QStringView(m_names.at(i)).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace velora
