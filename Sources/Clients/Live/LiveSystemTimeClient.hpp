#pragma once

#include "Clients/SystemTimeClient.hpp"
#include "Platform/SystemTimeWatcher.hpp"

namespace wraithly {

// The live system time client. Every call of changes() makes a new stream
// with a watcher of its own (SystemTimeWatcher with the given options: day
// boundaries, clock changes and time-zone file changes); each change yields
// one element, and only the newest unread one is kept. The stream never
// finishes on its own; when it ends for its reader (cancelled or dropped) the
// watcher is stopped, so its observers are gone. Call on the main thread.
SystemTimeClient liveSystemTimeClient(SystemTimeWatcher::Options options = {});

}  // namespace wraithly
