#pragma once

#include <optional>
#include <set>
#include <vector>

#include "Model/CursorSample.hpp"
#include "Model/Pest.hpp"
#include "Model/PowerUp.hpp"

namespace wraithly {

// What the overlay draws for one frame. Equal when all five fields are
// equal; numbers compare as floating point (a NaN equals nothing).
struct OverlaySnapshot {
    // The power-ups running in this frame.
    std::set<PowerUp> activePowerUps;
    // The pointer sample of this frame; none in the empty snapshot.
    std::optional<CursorSample> cursor;
    // Every pest of the swarm, in the swarm's order.
    std::vector<Pest> pests;
    // Whether the user asked the desktop to reduce motion.
    bool reduceMotion = false;
    // The current radius of the shield aura, points.
    double shieldRadius = 0;

    // Nothing at all: drawn while the pointer counts as hidden. Built once,
    // on first use (thread-safe).
    static const OverlaySnapshot& empty() {
        static const OverlaySnapshot snapshot{};
        return snapshot;
    }

    bool operator==(const OverlaySnapshot&) const = default;
};

}  // namespace wraithly
