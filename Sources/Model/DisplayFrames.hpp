#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>

#include "Model/Geometry.hpp"

namespace wraithly {

// Squared distance from the point to the nearest point of the rectangle (0
// inside it). A coordinate that is not a number gives not a number.
inline double squaredDistance(Point point, const Rect& rect) {
    const double x = std::min(std::max(point.x, rect.minX()), rect.maxX());
    const double y = std::min(std::max(point.y, rect.minY()), rect.maxY());
    const double dx = point.x - x;
    const double dy = point.y - y;
    return dx * dx + dy * dy;
}

// Which of `count` display frames, in list order (primary first), a global
// point belongs to; `frameAt(i)` gives the i-th frame:
//   1. the first frame that contains the point (Rect::contains: minimum edges
//      inside, maximum edges outside);
//   2. with one frame, that one;
//   3. otherwise the nearest by squared distance to the frame, the earlier
//      frame winning ties and comparisons with a distance that is not a number.
// None without frames.
template <typename FrameAt>
std::optional<std::size_t> displayFrameIndex(Point point, std::size_t count, FrameAt&& frameAt) {
    if (count == 0) return std::nullopt;
    for (std::size_t i = 0; i < count; ++i) {
        if (frameAt(i).contains(point)) return i;
    }
    if (count == 1) return 0;
    std::size_t best = 0;
    double bestDistance = squaredDistance(point, frameAt(0));
    for (std::size_t i = 1; i < count; ++i) {
        const double distance = squaredDistance(point, frameAt(i));
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace wraithly
