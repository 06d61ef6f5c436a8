#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "Model/Geometry.hpp"

namespace wraithly {

// One display the overlay covers: its identifier and its frame in global
// points (origin at the bottom-left of the primary display, y upwards).
struct DisplayGeometry {
    std::uint32_t id = 0;
    Rect frame;

    bool operator==(const DisplayGeometry&) const = default;
};

// The display a global point belongs to: the first whose frame contains it
// (minimum edges inside, maximum edges outside); else, with one display, that
// one; else the nearest by squared distance to its frame, the earlier display
// winning ties and comparisons with a distance that is not a number. None
// without displays.
std::optional<std::size_t> displayIndex(Point point, const std::vector<DisplayGeometry>& displays);

// A global point in the display-local coordinates of the frame: origin at its
// top-left corner, y downwards.
Point localPoint(Point global, const Rect& frame);

// A global rectangle in display-local coordinates: its top-left corner
// relative to the frame's top-left, same size.
Rect localRect(const Rect& global, const Rect& frame);

}  // namespace wraithly
