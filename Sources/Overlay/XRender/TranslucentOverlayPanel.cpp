#include <xcb/render.h>
#include <xcb/shape.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "Overlay/XRender/EmojiOverlayView.hpp"
#include "Overlay/OverlayPanel.hpp"
#include "Overlay/XRender/XRenderContext.hpp"
#include "Overlay/XRender/XRenderSurface.hpp"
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

namespace {

class TranslucentOverlayPanel final : public OverlayPanel {
public:
    TranslucentOverlayPanel(XRenderContext& context, GlyphCache& glyphs, EmojiOverlayModel& model,
                            const DeviceRect& native, xcb_window_t stackAbove)
        : context_(context),
          width_(static_cast<int>(std::lround(native.width))),
          height_(static_cast<int>(std::lround(native.height))) {
        xcb_connection_t* c = context.connection().connection();
        window_ = createOverlayWindow(context, static_cast<int>(std::lround(native.x)),
                                      static_cast<int>(std::lround(native.y)), width_, height_, true, stackAbove);
        picture_ = xcb_generate_id(c);
        xcb_render_create_picture(c, picture_, window_, context.argbWindowFormat(), 0, nullptr);
        surface_ = std::make_unique<XRenderSurface>(context, picture_);
        view_ = std::make_unique<EmojiOverlayView>(model, glyphs, *surface_, width_, height_);
        xcb_map_window(c, window_);
        view_->redrawAll();
    }

    ~TranslucentOverlayPanel() override {
        view_.reset();
        surface_.reset();
        if (!context_.connection().isOpen()) return;
        xcb_connection_t* c = context_.connection().connection();
        xcb_render_free_picture(c, picture_);
        xcb_unmap_window(c, window_);
        xcb_destroy_window(c, window_);
        xcb_flush(c);
    }

    void update() override { view_->redraw(); }

    void handleEvent(const xcb_generic_event_t& event) override {
        if ((event.response_type & 0x7f) != XCB_EXPOSE) return;
        const auto& expose = reinterpret_cast<const xcb_expose_event_t&>(event);
        // The server cleared the exposed parts to the transparent background:
        // draw everything again once the last exposure of the series came.
        if (expose.window == window_ && expose.count == 0) view_->redrawAll();
    }

    std::vector<xcb_window_t> windows() const override { return {window_}; }
    int paintCount() const override { return view_->paintCount(); }
    bool auraTimerActive() const override { return view_->auraTimerActive(); }

private:
    XRenderContext& context_;
    int width_;
    int height_;
    xcb_window_t window_ = XCB_NONE;
    xcb_render_picture_t picture_ = XCB_NONE;
    std::unique_ptr<XRenderSurface> surface_;
    std::unique_ptr<EmojiOverlayView> view_;
};

}  // namespace

std::unique_ptr<OverlayPanel> OverlayPanel::translucent(XRenderContext& context, GlyphCache& glyphs,
                                                        EmojiOverlayModel& model, const DeviceRect& native,
                                                        xcb_window_t stackAbove) {
    return std::make_unique<TranslucentOverlayPanel>(context, glyphs, model, native, stackAbove);
}

}  // namespace wraithly
