#pragma once

#include <functional>

#include "Runtime/AsyncStream.hpp"

namespace wraithly {

// Changes of the calendar meaning of the current time.
struct SystemTimeClient {
    // One element whenever the day, the system clock, the time zone or the
    // locale changes; keeps only its newest unread element and never ends on
    // its own. Dropping the stream removes the observers.
    std::function<AsyncStream<Unit>()> changes;

    // changes is already finished; nothing is reported.
    static SystemTimeClient testValue() {
        return SystemTimeClient{[] { return AsyncStream<Unit>::finished(); }};
    }
};

}  // namespace wraithly
