#pragma once

#include <functional>

#include "Clients/OverlaySnapshot.hpp"
#include "Clients/Unimplemented.hpp"
#include "Runtime/Task.hpp"

namespace wraithly {

// The transparent overlay over every display.
struct OverlayClient {
    // Draws the snapshot on every display; never fails.
    std::function<Task<void>(OverlaySnapshot)> render;
    // Puts the overlay up (later calls do nothing).
    std::function<Task<void>()> start;
    // Takes the overlay down, when it is up.
    std::function<Task<void>()> stop;

    // Each endpoint reports "Unimplemented: 'OverlayClient.<endpoint>'".
    static OverlayClient testValue() {
        return OverlayClient{
            [where = std::source_location::current()](OverlaySnapshot) {
                reportUnimplemented("OverlayClient.render", where);
                return ready();
            },
            [where = std::source_location::current()] {
                reportUnimplemented("OverlayClient.start", where);
                return ready();
            },
            [where = std::source_location::current()] {
                reportUnimplemented("OverlayClient.stop", where);
                return ready();
            },
        };
    }
};

}  // namespace wraithly
