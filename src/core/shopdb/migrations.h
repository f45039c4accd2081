#pragma once

#include <QStringList>
#include <QVector>

namespace velora {

// Migration N (1-based) is element N-1: the statements that take a database
// from user_version N-1 to N. Append new migrations; never edit a released one.
const QVector<QStringList> &SchemaMigrations();

} // namespace velora
