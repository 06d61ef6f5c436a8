#pragma once

#include <functional>

#include "Runtime/Task.hpp"

namespace wraithly {

// The software-update checker.
struct UpdateClient {
    // Checks for a newer version now, on the user's request.
    std::function<Task<void>()> checkForUpdates;
    // Starts the scheduled checks, unless they are switched off.
    std::function<Task<void>()> start;

    // Both do nothing.
    static UpdateClient testValue() {
        return UpdateClient{[] { return ready(); }, [] { return ready(); }};
    }
};

}  // namespace wraithly
