/*
 * Fills the rings in order: each ring takes up to its capacity of the remaining pests, the last
 * ring takes the rest, and slots on a ring are spaced evenly from −π/2. Example: 10 pests give 7
 * slots on ring 0 and 3 on ring 1, 2π/3 apart.
 */
#include "Model/SwarmLayout.hpp"

#include <algorithm>
#include <numbers>

namespace wraithly {

std::vector<SwarmLayout::Assignment> SwarmLayout::assignments(int count) {
    std::vector<Assignment> slots;
    if (count <= 0) {
        return slots;
    }
    slots.reserve(static_cast<std::size_t>(count));
    int remaining = count;
    for (const Ring& ring : rings) {
        if (remaining <= 0) {
            break;
        }
        const int m = ring.capacity ? std::min(*ring.capacity, remaining) : remaining;
        const double spacing = 2 * std::numbers::pi / m;
        for (int i = 0; i < m; ++i) {
            slots.push_back({i * spacing - std::numbers::pi / 2, ring.radius, ring.speed});
        }
        remaining -= m;
    }
    return slots;
}

}  // namespace wraithly
