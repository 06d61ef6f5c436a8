#pragma once

#include <vector>

#include "Overlay/Projection/DisplayGeometry.hpp"
#include "Platform/DisplayLayout.hpp"

namespace wraithly {

// One display the overlay puts a panel on: its identifier and frame in
// global points, and the rectangle the panel takes on the root window.
struct OverlayScreen {
    DisplayGeometry geometry;
    // Whole device pixels.
    DeviceRect native;

    bool operator==(const OverlayScreen&) const = default;
};

// The displays of the layout, primary first, as the overlay covers them:
// - a display whose frame is not finite or is empty is left out;
// - of displays with the same frame (mirrored monitors), the first is kept;
// - the identifiers are the layout's, unless two of them are equal: then every
//   display is identified by its position in the list, so that no two panels
//   share one identifier.
std::vector<OverlayScreen> overlayScreens(const DisplayLayout& layout);

// The geometries of the screens, in order.
std::vector<DisplayGeometry> geometries(const std::vector<OverlayScreen>& screens);

}  // namespace wraithly
