#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <vector>

namespace wraithly {

// The overlay of one display on the X server: override-redirect windows that
// never take focus, let every click through and show on every workspace. Two
// kinds exist: one translucent panel covering the display, drawn through
// XRender, for desktops with a compositor; and small shaped windows, one per
// creature, for desktops without one (where a translucent window shows black):
// TranslucentOverlayPanel and ShapedOverlayPanel. Main thread only.
class OverlayPanel {
public:
    virtual ~OverlayPanel() = default;
    OverlayPanel(const OverlayPanel&) = delete;
    OverlayPanel& operator=(const OverlayPanel&) = delete;

    // Draws what the model changed since the last call; nothing when nothing did.
    virtual void update() = 0;
    // Takes the events of the panel's own windows (exposures).
    virtual void handleEvent(const xcb_generic_event_t& event) = 0;
    // The panel's mapped windows, bottom to top.
    virtual std::vector<xcb_window_t> windows() const = 0;
    // What the X server frees when another client destroys `window`: the
    // window and the pictures made on it, while it is one of the panel's
    // windows; nothing for any other window, also one the panel has
    // destroyed itself.
    virtual std::vector<std::uint32_t> resourcesOf(xcb_window_t window) const = 0;

protected:
    OverlayPanel() = default;
};

}  // namespace wraithly
