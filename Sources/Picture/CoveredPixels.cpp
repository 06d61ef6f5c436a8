/*
 * Clips the fractional rectangle to the panel while still in doubles, then widens it outward to
 * whole pixels.
 */
#include "Picture/CoveredPixels.hpp"

#include <algorithm>
#include <cmath>

namespace wraithly {

std::optional<PixelRect> coveredPixels(const Rect& r, int panelWidth, int panelHeight) {
    const double x0 = std::max(r.minX(), 0.0);
    const double y0 = std::max(r.minY(), 0.0);
    const double x1 = std::min(r.maxX(), static_cast<double>(panelWidth));
    const double y1 = std::min(r.maxY(), static_cast<double>(panelHeight));
    // Also false for any value that is not a number.
    if (!(x1 > x0) || !(y1 > y0)) return std::nullopt;
    // Near edges are floored and far edges ceiled: x from 2.3 to 5.1 gives left 2, right 6 and
    // width 4.
    const int left = static_cast<int>(std::floor(x0));
    const int top = static_cast<int>(std::floor(y0));
    const int right = static_cast<int>(std::ceil(x1));
    const int bottom = static_cast<int>(std::ceil(y1));
    return PixelRect{left, top, right - left, bottom - top};
}

}  // namespace wraithly
