#pragma once

#include <xcb/render.h>
#include <xcb/xcb.h>

namespace wraithly {

class XRenderContext;

// Creates an unmapped override-redirect window with an empty input region,
// the class "wraithly-overlay" and the name "Wraithly Overlay", stacked
// directly above `stackAbove` when that is a window, and otherwise (also when
// that window has gone) at the bottom of the stack. With `argb`, it has the
// 32-bit visual and a transparent background; otherwise the root's visual and
// no background. The caller owns the window.
xcb_window_t createOverlayWindow(XRenderContext& context, int x, int y, int width, int height, bool argb,
                                 xcb_window_t stackAbove);

// One window made by createOverlayWindow, with a render picture of it, owned:
// both go when this goes (while the connection is open). The context must
// outlive it. Move-only; main thread only.
class OverlayWindow {
public:
    OverlayWindow() = default;
    // Creates the window (unmapped) and its picture: the 32-bit window format
    // with `argb`, the root's otherwise.
    OverlayWindow(XRenderContext& context, int x, int y, int width, int height, bool argb, xcb_window_t stackAbove);
    ~OverlayWindow();
    OverlayWindow(OverlayWindow&& other) noexcept;
    OverlayWindow& operator=(OverlayWindow&& other) noexcept;
    OverlayWindow(const OverlayWindow&) = delete;
    OverlayWindow& operator=(const OverlayWindow&) = delete;

    xcb_window_t window() const { return window_; }
    xcb_render_picture_t picture() const { return picture_; }

private:
    void destroy();

    XRenderContext* context_ = nullptr;
    xcb_window_t window_ = XCB_NONE;
    xcb_render_picture_t picture_ = XCB_NONE;
};

}  // namespace wraithly
