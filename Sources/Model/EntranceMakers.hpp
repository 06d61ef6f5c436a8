#pragma once

#include <optional>
#include <vector>

#include "Model/CursorSample.hpp"
#include "Model/Geometry.hpp"
#include "Model/Pest.hpp"

namespace wraithly {

// An entrance and the point where the pest starts.
struct EntranceStart {
    PestEntrance entrance;
    Point start;

    bool operator==(const EntranceStart&) const = default;
};

// Splits [0, 1] into `count` equal ranges and returns the index of the one
// holding u; values outside [0, 1] go to the nearer end, a non-finite u gives
// 0. `count` must be at least 1.
int randomIndex(double u, int count);

// A crack on the pointer's display, kept at least 140 points from the pointer
// (else moved to the farthest corner of the display inset by the crack margin).
EntranceStart makeCrackEntrance(const EntranceRandomness& randomness, const CursorSample& cursor);

// The pest starts behind one of the windows and leaves it through a side
// whose emergence point lies inside the display inset by 16 and whose start
// and emergence points are at least `exclusionRadius` from the pointer. None
// when there is no window or the chosen window has no usable side.
std::optional<EntranceStart> makeWindowEntrance(const EntranceRandomness& randomness, const CursorSample& cursor,
                                                const std::vector<Rect>& windowFrames, double exclusionRadius);

// The pest starts 16 points beyond one of the display's edges.
EntranceStart makeOffscreenEntrance(const EntranceRandomness& randomness, const Rect& displayFrame);

}  // namespace wraithly
