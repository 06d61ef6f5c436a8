/*
 * Finds which display holds a global point, and turns global points and rectangles into
 * display-local coordinates with y flipped.
 */
#include "Overlay/Projection/DisplayGeometry.hpp"

#include "Model/DisplayFrames.hpp"

namespace wraithly {

std::optional<std::size_t> displayIndex(Point point, const std::vector<DisplayGeometry>& displays) {
    return displayFrameIndex(point, displays.size(),
                             [&displays](std::size_t i) -> const Rect& { return displays[i].frame; });
}

// For a frame with y 0 and height 1080, global y 1000 becomes local y 80.
Point localPoint(Point global, const Rect& frame) { return {global.x - frame.minX(), frame.maxY() - global.y}; }

Rect localRect(const Rect& global, const Rect& frame) {
    return {global.minX() - frame.minX(), frame.maxY() - global.maxY(), global.width, global.height};
}

}  // namespace wraithly
