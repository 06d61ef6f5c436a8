#pragma once

#include <QCoreApplication>
#include <QString>

namespace wraithly {

// A control title or accessibility label: looked up in the application's
// string table, shown unchanged when the table has no entry for it.
inline QString localized(const char* key) { return QCoreApplication::translate("Wraithly", key); }

}  // namespace wraithly
