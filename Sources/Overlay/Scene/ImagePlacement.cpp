#include "Overlay/Scene/ImagePlacement.hpp"

#include <cmath>

#include "Picture/CoveredPixels.hpp"

namespace wraithly {

Point wholePixelCorner(Point centre, double scale, double side) {
    return {std::round(centre.x * scale - side / 2.0), std::round(centre.y * scale - side / 2.0)};
}

std::optional<ImagePlacement> placeCentredImage(Point centre, double scale, int side, int panelWidth, int panelHeight) {
    if (side <= 0) return std::nullopt;
    const auto [left, top] = wholePixelCorner(centre, scale, side);
    // Also none for values that are not numbers; afterwards both corners lie
    // within a side of the panel, so they fit an int.
    const std::optional<PixelRect> bounds =
        coveredPixels(Rect{left, top, static_cast<double>(side), static_cast<double>(side)}, panelWidth, panelHeight);
    if (!bounds) return std::nullopt;
    return ImagePlacement{static_cast<int>(left), static_cast<int>(top), *bounds};
}

}  // namespace wraithly
