#pragma once

#include "Clients/Dependencies.hpp"

namespace wraithly {

class QtScheduler;

// The current wall-clock date: seconds since the Unix epoch (CLOCK_REALTIME).
Date systemDate();

// The dependencies of the running program, on the Qt event loop's scheduler:
// - the live cursor, window, random, system time and update clients, the
//   cursor and window clients on the process's shared X connection (driven by
//   the event loop);
// - continuousClock (CLOCK_BOOTTIME) and suspendingClock (CLOCK_MONOTONIC)
//   on the scheduler, clock = continuousClock, and hauntingClock built once
//   from the two, so every copy pauses and sleeps on the same pausable clocks;
// - calendar = the system calendar, now = systemDate, uuid = random UUIDs.
// Build it once, on the main thread, and hand copies to every reader.
Dependencies liveDependencies(QtScheduler& scheduler);

}  // namespace wraithly
