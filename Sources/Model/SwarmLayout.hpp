#pragma once

#include <array>
#include <optional>
#include <vector>

namespace wraithly {

// The orbit rings around the pointer and the slots handed out on them.
struct SwarmLayout {
    // One orbit slot.
    struct Assignment {
        double angle = 0;   // starting angle around the pointer, radians
        double radius = 0;  // ring radius, points
        double speed = 0;   // angular speed of the ring, radians/s (negative: clockwise)

        bool operator==(const Assignment&) const = default;
    };

    struct Ring {
        double radius;
        std::optional<int> capacity;  // none: all remaining pests
        double speed;
    };

    // Filled in this order.
    static constexpr std::array<Ring, 3> rings{{
        {40, 7, 0.35},
        {74, 14, -0.24},
        {108, std::nullopt, 0.18},
    }};

    // One slot per pest: ring 0's slots first, then ring 1's, then ring 2's.
    // Slot 0 of each ring lies straight below the pointer, the others follow
    // counter-clockwise at equal spacing over the slots used on that ring.
    static std::vector<Assignment> assignments(int count);
};

}  // namespace wraithly
