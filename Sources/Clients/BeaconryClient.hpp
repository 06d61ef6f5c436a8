#pragma once

#include <functional>

#include "Runtime/Task.hpp"

namespace wraithly {

// The launch telemetry.
struct BeaconryClient {
    // Counts this launch with the telemetry service; never fails.
    std::function<Task<void>()> recordLaunch;

    // recordLaunch does nothing.
    static BeaconryClient testValue() {
        return BeaconryClient{[] { return ready(); }};
    }
};

}  // namespace wraithly
