#pragma once

#include "Clients/OverlayClient.hpp"

namespace wraithly {

class OverlayController;
class Scheduler;

// The overlay client of the running program: each endpoint continues on the
// main thread and calls `overlay` (render, start, stop). The scheduler and the
// controller are borrowed and must outlive every task the client starts
// (ShellControllers states the rule for the program).
OverlayClient liveOverlayClient(Scheduler& scheduler, OverlayController& overlay);

}  // namespace wraithly
