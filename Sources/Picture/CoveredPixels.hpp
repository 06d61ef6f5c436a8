#pragma once

#include <optional>

#include "Model/Geometry.hpp"
#include "Picture/PixelRect.hpp"

namespace wraithly {

// The whole pixels a rectangle (device pixels, fractional) touches inside a
// panel of the given size; none when it lies outside or is not finite. The
// rectangle is clipped before any conversion to integers, so far-away values
// cannot overflow.
std::optional<PixelRect> coveredPixels(const Rect& deviceRect, int panelWidth, int panelHeight);

}  // namespace wraithly
