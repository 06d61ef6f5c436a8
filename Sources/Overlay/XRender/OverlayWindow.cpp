#include "Overlay/XRender/OverlayWindow.hpp"

#include <xcb/shape.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "Overlay/XRender/XRenderContext.hpp"
#include "Platform/X11Connection.hpp"

namespace wraithly {

xcb_window_t createOverlayWindow(XRenderContext& context, int x, int y, int width, int height, bool argb,
                                 xcb_window_t stackAbove) {
    X11Connection& connection = context.connection();
    xcb_connection_t* c = connection.connection();
    const xcb_window_t window = xcb_generate_id(c);
    const auto w = static_cast<std::uint16_t>(std::clamp(width, 1, 65535));
    const auto h = static_cast<std::uint16_t>(std::clamp(height, 1, 65535));
    const auto x16 = static_cast<std::int16_t>(std::clamp(x, -32768, 32767));
    const auto y16 = static_cast<std::int16_t>(std::clamp(y, -32768, 32767));
    if (argb) {
        // Values in the order of their mask bits.
        const std::uint32_t values[] = {0, 0, 1, XCB_EVENT_MASK_EXPOSURE, context.argbColormap()};
        xcb_create_window(
            c, 32, window, connection.root(), x16, y16, w, h, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, context.argbVisual(),
            XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK | XCB_CW_COLORMAP,
            values);
    } else {
        // Kept by the server where the server can (backing store), so that
        // creatures passing over each other need not be drawn again.
        const std::uint32_t values[] = {XCB_BACK_PIXMAP_NONE, XCB_BACKING_STORE_ALWAYS, 1, XCB_EVENT_MASK_EXPOSURE};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, connection.root(), x16, y16, w, h, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                          XCB_CW_BACK_PIXMAP | XCB_CW_BACKING_STORE | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK,
                          values);
    }

    // An empty input region: every click and scroll reaches the window below.
    const xcb_xfixes_region_t empty = xcb_generate_id(c);
    xcb_xfixes_create_region(c, empty, 0, nullptr);
    xcb_xfixes_set_window_shape_region(c, window, XCB_SHAPE_SK_INPUT, 0, 0, empty);
    xcb_xfixes_destroy_region(c, empty);

    constexpr char windowClass[] = "wraithly-overlay\0Wraithly";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof(windowClass),
                        windowClass);
    constexpr char name[] = "Wraithly Overlay";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, sizeof(name) - 1, name);

    // A new window starts on top of every other, where it might cover a
    // screen locker: first to the bottom, then above the reference, so that a
    // reference window that has gone meanwhile leaves it at the bottom, from
    // where the controller raises it above the managed windows.
    const std::uint32_t bottom[] = {XCB_STACK_MODE_BELOW};
    xcb_configure_window(c, window, XCB_CONFIG_WINDOW_STACK_MODE, bottom);
    if (stackAbove != XCB_NONE) {
        // Another client's window, which may be gone already.
        const X11ExpectedErrors vanished(connection, ExpectedX11Errors::vanishedWindow);
        const std::uint32_t stacking[] = {stackAbove, XCB_STACK_MODE_ABOVE};
        xcb_configure_window(c, window, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, stacking);
    }
    return window;
}

OverlayWindow::OverlayWindow(XRenderContext& context, int x, int y, int width, int height, bool argb,
                             xcb_window_t stackAbove)
    : context_(&context), window_(createOverlayWindow(context, x, y, width, height, argb, stackAbove)) {
    xcb_connection_t* c = context.connection().connection();
    picture_ = xcb_generate_id(c);
    xcb_render_create_picture(c, picture_, window_, argb ? context.argbWindowFormat() : context.rootFormat(), 0,
                              nullptr);
}

OverlayWindow::~OverlayWindow() { destroy(); }

OverlayWindow::OverlayWindow(OverlayWindow&& other) noexcept
    : context_(std::exchange(other.context_, nullptr)),
      window_(std::exchange(other.window_, XCB_NONE)),
      picture_(std::exchange(other.picture_, XCB_NONE)) {}

OverlayWindow& OverlayWindow::operator=(OverlayWindow&& other) noexcept {
    if (this != &other) {
        destroy();
        context_ = std::exchange(other.context_, nullptr);
        window_ = std::exchange(other.window_, XCB_NONE);
        picture_ = std::exchange(other.picture_, XCB_NONE);
    }
    return *this;
}

void OverlayWindow::destroy() {
    if (!context_ || window_ == XCB_NONE || !context_->connection().isOpen()) return;
    xcb_connection_t* c = context_->connection().connection();
    xcb_render_free_picture(c, picture_);
    xcb_destroy_window(c, window_);
    window_ = XCB_NONE;
    picture_ = XCB_NONE;
}

}  // namespace wraithly
