#pragma once

#include "Clients/Dependencies.hpp"
#include "Clients/Live/LiveBeaconryClient.hpp"

namespace wraithly {

class QtScheduler;
class ShellControllers;
class X11Connection;

// The dependencies of the running program, every one of the fourteen entries
// live, assembled here and nowhere else, on the Qt event loop's scheduler:
// - the shell's clients on `controllers`: the application client (its
//   panels), the certificate client, the overlay client and the update client
//   (its updater);
// - the launch telemetry on `telemetry`;
// - the live cursor, window, random and system time clients, the cursor and
//   window clients on `connection`, the program's one X connection (driven by
//   the event loop);
// - continuousClock (CLOCK_BOOTTIME) and suspendingClock (CLOCK_MONOTONIC)
//   on the scheduler, clock = continuousClock, and hauntingClock built once
//   from the two, so every copy pauses and sleeps on the same pausable clocks;
// - calendar = the system calendar, now = systemDate, uuid = random UUIDs.
// Build it once, on the main thread, and hand copies to every reader; the
// scheduler, the connection and the controllers must outlive every copy
// (ShellControllers).
Dependencies programDependencies(QtScheduler& scheduler, X11Connection& connection, ShellControllers& controllers,
                                 const TelemetryConfiguration& telemetry);

}  // namespace wraithly
