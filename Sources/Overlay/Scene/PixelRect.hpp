#pragma once

#include <compare>
#include <optional>
#include <vector>

#include "Model/Geometry.hpp"

namespace wraithly {

// A rectangle of whole device pixels in a panel: origin at its top-left, y
// downwards. Width and height are positive for every rectangle the overlay
// keeps.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool isEmpty() const { return width <= 0 || height <= 0; }
    long long area() const { return isEmpty() ? 0 : static_cast<long long>(width) * height; }
    std::optional<PixelRect> intersection(const PixelRect& other) const;
    // Whether the two share a pixel.
    bool intersects(const PixelRect& other) const {
        return x < other.x + other.width && other.x < x + width && y < other.y + other.height && other.y < y + height &&
               !isEmpty() && !other.isEmpty();
    }
    // The smallest rectangle holding both.
    PixelRect united(const PixelRect& other) const;
    // Whether every pixel of the other lies in this one.
    bool contains(const PixelRect& other) const {
        return other.x >= x && other.y >= y && other.x + other.width <= x + width &&
               other.y + other.height <= y + height;
    }

    auto operator<=>(const PixelRect&) const = default;
};

// The whole pixels a rectangle (device pixels, fractional) touches inside a
// panel of the given size; none when it lies outside or is not finite. The
// rectangle is clipped before any conversion to integers, so far-away values
// cannot overflow.
std::optional<PixelRect> coveredPixels(const Rect& deviceRect, int panelWidth, int panelHeight);

// The parts of the rectangle outside the hole: at most four rectangles.
std::vector<PixelRect> subtract(const PixelRect& rect, const PixelRect& hole);

}  // namespace wraithly
