#pragma once

// The XRender room: TranslucentOverlayPanel and EmojiOverlayView (damage into surface calls), AuraTimer (the
// aura's ticks), the surface (XRenderSurface), XRenderContext, ServerPicture, SharedMemoryUpload, OverlayWindow.

#include <cstdint>
#include <memory>
#include <vector>

#include "Overlay/OverlayPanel.hpp"
#include "Overlay/XRender/OverlayWindow.hpp"
#include "Platform/DisplayLayout.hpp"

namespace wraithly {

class EmojiOverlayModel;
class EmojiOverlayView;
class GlyphCache;
class XRenderContext;
class XRenderSurface;

// One translucent window exactly covering a display, drawn through XRender
// by an EmojiOverlayView: for desktops with a compositor. The context, the
// glyphs and the model must outlive it. Main thread only.
class TranslucentOverlayPanel final : public OverlayPanel {
public:
    // Stacked directly above `stackAbove` (XCB_NONE: at the bottom).
    TranslucentOverlayPanel(XRenderContext& context, GlyphCache& glyphs, EmojiOverlayModel& model,
                            const DeviceRect& native, xcb_window_t stackAbove);
    ~TranslucentOverlayPanel() override;

    void update() override;
    void handleEvent(const xcb_generic_event_t& event) override;
    std::vector<xcb_window_t> windows() const override { return {window_.window()}; }
    std::vector<std::uint32_t> resourcesOf(xcb_window_t window) const override;

private:
    XRenderContext& context_;
    int width_;
    int height_;
    OverlayWindow window_;
    std::unique_ptr<XRenderSurface> surface_;
    std::unique_ptr<EmojiOverlayView> view_;
};

}  // namespace wraithly
