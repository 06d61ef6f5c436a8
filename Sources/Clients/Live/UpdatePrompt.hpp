#pragma once

#include "Platform/Updater.hpp"

namespace wraithly {

// The standard presentation of an update check: a message box offering to
// open the download page when a newer version exists; when the user asked,
// also a message that the version is current or that the check failed.
// Does nothing without a QApplication.
void presentUpdateCheckResult(const UpdateCheckResult& result);

}  // namespace wraithly
