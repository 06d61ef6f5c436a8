#pragma once

#include "Clients/OverlayClient.hpp"

namespace wraithly {

class Scheduler;

// The overlay client of the running program: each endpoint continues on the
// main thread and calls the shared overlay controller (made on first use).
OverlayClient liveOverlayClient(Scheduler& scheduler);

}  // namespace wraithly
