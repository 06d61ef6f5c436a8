/*
 * Rectangle arithmetic on whole pixels with exclusive far edges: intersection, bounding union, and
 * the parts of one rectangle outside another.
 */
#include "Picture/PixelRect.hpp"

#include <algorithm>

namespace wraithly {

std::optional<PixelRect> PixelRect::intersection(const PixelRect& other) const {
    const int x0 = std::max(x, other.x);
    const int y0 = std::max(y, other.y);
    const int x1 = std::min(x + width, other.x + other.width);
    const int y1 = std::min(y + height, other.y + other.height);
    // Rectangles that only touch share no pixel: (0, 0, 4, 4) and (4, 0, 4, 4) give x0 and x1 both
    // 4, so no result.
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    return PixelRect{x0, y0, x1 - x0, y1 - y0};
}

PixelRect PixelRect::united(const PixelRect& other) const {
    // An empty operand adds nothing, so the other one comes back unchanged.
    if (isEmpty()) return other;
    if (other.isEmpty()) return *this;
    const int x0 = std::min(x, other.x);
    const int y0 = std::min(y, other.y);
    const int x1 = std::max(x + width, other.x + other.width);
    const int y1 = std::max(y + height, other.y + other.height);
    return PixelRect{x0, y0, x1 - x0, y1 - y0};
}

std::vector<PixelRect> subtract(const PixelRect& rect, const PixelRect& hole) {
    const std::optional<PixelRect> overlap = rect.intersection(hole);
    // Without overlap the rectangle comes back whole, as the one part.
    if (!overlap) return {rect};
    std::vector<PixelRect> parts;
    const int rectBottom = rect.y + rect.height;
    const int overlapBottom = overlap->y + overlap->height;
    // Full-width bands above and below the hole, then the parts left and right of it.
    if (overlap->y > rect.y) parts.push_back({rect.x, rect.y, rect.width, overlap->y - rect.y});
    if (rectBottom > overlapBottom) parts.push_back({rect.x, overlapBottom, rect.width, rectBottom - overlapBottom});
    // The side parts take only the overlap's rows, so they never cover the top and bottom bands:
    // (0, 0, 10, 10) minus (3, 3, 4, 4) gives (0, 0, 10, 3), (0, 7, 10, 3), (0, 3, 3, 4) and (7,
    // 3, 3, 4).
    if (overlap->x > rect.x) parts.push_back({rect.x, overlap->y, overlap->x - rect.x, overlap->height});
    const int rectRight = rect.x + rect.width;
    const int overlapRight = overlap->x + overlap->width;
    if (rectRight > overlapRight)
        parts.push_back({overlapRight, overlap->y, rectRight - overlapRight, overlap->height});
    return parts;
}

}  // namespace wraithly
