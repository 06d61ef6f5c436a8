#pragma once

#include <functional>

#include "Model/Geometry.hpp"
#include "Model/SpawnEnvironment.hpp"
#include "Runtime/Task.hpp"

namespace wraithly {

// Other applications' windows.
struct WindowClient {
    // What the windows mean for the display with the given frame; never fails.
    std::function<Task<SpawnEnvironment>(Rect)> environment;

    // The empty environment (read once, here) for any frame; nothing is reported.
    static WindowClient testValue() {
        return WindowClient{[empty = SpawnEnvironment::empty()](Rect) { return ready(empty); }};
    }
};

}  // namespace wraithly
