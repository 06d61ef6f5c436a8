#pragma once

#include <optional>

#include "Runtime/PlatformFailures.hpp"

namespace wraithly {

// Whether the X display with the given name ($DISPLAY) can be opened. Asked
// before Qt starts, because Qt ends the process with an abort when it cannot
// open the display. Connects once and disconnects again. Answers none when
// the connection was made, otherwise the failure to report: what is
// "cannot open display" with the name in quotes (no name: none or empty),
// detail says why. Any thread.
std::optional<PlatformFailure> displayOpenFailure(const char* displayName);

}  // namespace wraithly
