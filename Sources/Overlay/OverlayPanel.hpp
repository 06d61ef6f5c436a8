#pragma once

#include <xcb/xcb.h>

#include <memory>
#include <vector>

#include "Platform/DisplayLayout.hpp"

namespace wraithly {

class EmojiOverlayModel;
class GlyphCache;
class XRenderContext;

// The overlay of one display on the X server: override-redirect windows that
// never take focus, let every click through and show on every workspace. Two
// kinds exist: one translucent panel covering the display, drawn through
// XRender, for desktops with a compositor; and small shaped windows, one per
// creature, for desktops without one (where a translucent window shows black).
// Made only through the factories below. Main thread only.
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
    // How many times the panel sent a new picture to the X server.
    virtual int paintCount() const = 0;
    // Whether the shield aura's animation timer exists now.
    virtual bool auraTimerActive() const = 0;

    // A translucent panel exactly covering the display's rectangle, stacked
    // directly above `stackAbove` (XCB_NONE: at the bottom).
    static std::unique_ptr<OverlayPanel> translucent(XRenderContext& context, GlyphCache& glyphs,
                                                     EmojiOverlayModel& model, const DeviceRect& native,
                                                     xcb_window_t stackAbove);
    // Shaped windows for the creatures of the display.
    static std::unique_ptr<OverlayPanel> shaped(XRenderContext& context, GlyphCache& glyphs, EmojiOverlayModel& model,
                                                const DeviceRect& native, xcb_window_t stackAbove);

protected:
    OverlayPanel() = default;
};

// Creates an unmapped override-redirect window with an empty input region,
// the class "wraithly-overlay" and the name "Wraithly Overlay", stacked
// directly above `stackAbove` when that is a window, and otherwise (also when
// that window has gone) at the bottom of the stack. With `argb`, it has the
// 32-bit visual and a transparent background; otherwise the root's visual and
// no background.
xcb_window_t createOverlayWindow(XRenderContext& context, int x, int y, int width, int height, bool argb,
                                 xcb_window_t stackAbove);

}  // namespace wraithly
