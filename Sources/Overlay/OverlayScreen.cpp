/*
 * Turns a display layout into the screens the overlay covers, and lists their geometries.
 * overlayScreens keeps the layout's order, dropping unusable frames and repeats of a frame already
 * kept. If identifiers then collide, it renumbers every screen.
 */
#include "Overlay/OverlayScreen.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>

namespace wraithly {

namespace {

bool isUsable(const Rect& frame) {
    return std::isfinite(frame.x) && std::isfinite(frame.y) && std::isfinite(frame.width) &&
           std::isfinite(frame.height) && !frame.isEmpty();
}

}  // namespace

std::vector<OverlayScreen> overlayScreens(const DisplayLayout& layout) {
    std::vector<OverlayScreen> screens;
    for (const NativeDisplay& display : layout.displays()) {
        const Rect frame = layout.frame(display);
        if (!isUsable(frame)) continue;
        // Compares only with the screens kept so far, so the first of several mirrored displays
        // wins.
        const bool mirrored = std::any_of(screens.begin(), screens.end(), [&frame](const OverlayScreen& screen) {
            return screen.geometry.frame == frame;
        });
        if (mirrored) continue;
        screens.push_back(OverlayScreen{{display.id, frame}, display.geometry.standardized()});
    }
    std::set<std::uint32_t> seen;
    bool unique = true;
    // The insert comes before && so every identifier is inserted, even after a duplicate is found.
    for (const OverlayScreen& screen : screens) unique = seen.insert(screen.geometry.id).second && unique;
    if (!unique) {
        // All screens are renumbered, not only the duplicates: ids 5, 5, 7 become 0, 1, 2, so no
        // new id can equal a kept one.
        for (std::size_t i = 0; i < screens.size(); ++i) screens[i].geometry.id = static_cast<std::uint32_t>(i);
    }
    return screens;
}

std::vector<DisplayGeometry> geometries(const std::vector<OverlayScreen>& screens) {
    std::vector<DisplayGeometry> result;
    result.reserve(screens.size());
    for (const OverlayScreen& screen : screens) result.push_back(screen.geometry);
    return result;
}

}  // namespace wraithly
