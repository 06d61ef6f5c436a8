/*
 * Owns one override-redirect 32-bit window over a display. An XRenderSurface draws into that
 * window's picture, and an EmojiOverlayView turns model changes into drawing on that surface.
 * update redraws what changed. An expose series ending on this window triggers a full redraw.
 * Destruction tears the parts down in reverse order before unmapping and destroying the window.
 */
#include "Overlay/XRender/TranslucentOverlayPanel.hpp"

#include <cmath>

#include "Overlay/XRender/EmojiOverlayView.hpp"
#include "Overlay/XRender/XRenderContext.hpp"
#include "Overlay/XRender/XRenderSurface.hpp"
#include "Platform/X11Connection.hpp"

namespace wraithly {

// width_ and height_ are declared before window_, so they are already rounded when the window is
// created with them.
TranslucentOverlayPanel::TranslucentOverlayPanel(XRenderContext& context, GlyphCache& glyphs, EmojiOverlayModel& model,
                                                 const DeviceRect& native, xcb_window_t stackAbove)
    : context_(context),
      width_(static_cast<int>(std::lround(native.width))),
      height_(static_cast<int>(std::lround(native.height))),
      window_(context, static_cast<int>(std::lround(native.x)), static_cast<int>(std::lround(native.y)), width_,
              height_, true, stackAbove) {
    surface_ = std::make_unique<XRenderSurface>(context, window_.picture());
    view_ = std::make_unique<EmojiOverlayView>(model, glyphs, *surface_, width_, height_);
    // Mapped before the first full draw, which needs nothing else beforehand.
    xcb_map_window(context.connection().connection(), window_.window());
    view_->redrawAll();
}

TranslucentOverlayPanel::~TranslucentOverlayPanel() {
    // The view refers to the surface, and the surface refers to the window's picture, so they go
    // in that order.
    view_.reset();
    surface_.reset();
    if (!context_.connection().isOpen()) return;
    xcb_connection_t* c = context_.connection().connection();
    xcb_unmap_window(c, window_.window());
    // Assigning an empty OverlayWindow destroys the window and its picture now. The flush makes
    // the server act without waiting for the next request.
    window_ = OverlayWindow();
    xcb_flush(c);
}

void TranslucentOverlayPanel::update() { view_->redraw(); }

void TranslucentOverlayPanel::handleEvent(const xcb_generic_event_t& event) {
    // Masking with 0x7f drops the bit that marks events sent by another client, so those expose
    // events count too.
    if ((event.response_type & 0x7f) != XCB_EXPOSE) return;
    const auto& expose = reinterpret_cast<const xcb_expose_event_t&>(event);
    // The server cleared the exposed parts to the transparent background:
    // draw everything again once the last exposure of the series came.
    if (expose.window == window_.window() && expose.count == 0) view_->redrawAll();
}

// Reports the window and its picture only for this panel's own window, and nothing for any other
// window.
std::vector<std::uint32_t> TranslucentOverlayPanel::resourcesOf(xcb_window_t window) const {
    if (window == XCB_NONE || window != window_.window()) return {};
    return {window_.window(), window_.picture()};
}

}  // namespace wraithly
