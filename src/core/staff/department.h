#pragma once

#include <QString>

namespace velora {

// A department: an entry of dictionary category 12 with its function.
struct Department
{
    qint64 id = 0;    // 0 for one not stored yet
    QString code;     // BM
    QString name;     // NAME, "部门名称"
    QString function; // BZN, "部门职能"
};

} // namespace velora
