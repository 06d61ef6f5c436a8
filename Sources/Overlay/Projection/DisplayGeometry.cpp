#include "Overlay/Projection/DisplayGeometry.hpp"

#include <algorithm>

namespace wraithly {

namespace {

// Squared distance from the point to the nearest point of the rectangle. A
// coordinate that is not a number stays one, and so does the result.
double squaredDistance(Point p, const Rect& r) {
    const double cx = std::min(std::max(p.x, r.minX()), r.maxX());
    const double cy = std::min(std::max(p.y, r.minY()), r.maxY());
    const double dx = p.x - cx;
    const double dy = p.y - cy;
    return dx * dx + dy * dy;
}

}  // namespace

std::optional<std::size_t> displayIndex(Point point, const std::vector<DisplayGeometry>& displays) {
    if (displays.empty()) return std::nullopt;
    for (std::size_t i = 0; i < displays.size(); ++i) {
        if (displays[i].frame.contains(point)) return i;
    }
    if (displays.size() == 1) return 0;
    std::size_t best = 0;
    double bestDistance = squaredDistance(point, displays[0].frame);
    for (std::size_t i = 1; i < displays.size(); ++i) {
        const double d = squaredDistance(point, displays[i].frame);
        if (bestDistance > d) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

Point localPoint(Point global, const Rect& frame) { return {global.x - frame.minX(), frame.maxY() - global.y}; }

Rect localRect(const Rect& global, const Rect& frame) {
    return {global.minX() - frame.minX(), frame.maxY() - global.maxY(), global.width, global.height};
}

}  // namespace wraithly
