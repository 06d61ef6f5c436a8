#pragma once

#include "Clients/WindowClient.hpp"

namespace wraithly {

class Scheduler;
class X11Connection;

// The live window client on one X connection. environment(displayFrame), on
// the main thread: the windows shown on the current desktop, front first;
// those of other processes at the ordinary level that are not nearly
// transparent, converted to global points; handed with the display frame to
// SpawnEnvironment::make. Without a display the list is empty, so the
// environment is not full screen and has no frames.
WindowClient liveWindowClient(Scheduler& scheduler, X11Connection& connection);

}  // namespace wraithly
