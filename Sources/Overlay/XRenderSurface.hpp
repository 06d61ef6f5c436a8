#pragma once

#include <xcb/render.h>

#include <vector>

#include "Overlay/OverlaySurface.hpp"

namespace wraithly {

class XRenderContext;

// Draws an overlay view into a window's picture on the X server: transparent
// fills of the repainted rectangles, then one composite per glyph (its
// picture uploaded once, transformed and faded by the server). No pixel
// leaves the program after the glyphs were uploaded.
class XRenderSurface final : public OverlaySurface {
public:
    // The target picture must outlive the surface.
    XRenderSurface(XRenderContext& context, xcb_render_picture_t target);

    void beginFrame(const std::vector<PixelRect>& dirty) override;
    void drawGlyph(const Glyph& glyph, const GlyphPlacement& placement, const std::vector<PixelRect>& clip) override;
    void endFrame() override;

private:
    void setClip(const std::vector<PixelRect>& rects);
    void clearClip();

    XRenderContext& context_;
    xcb_render_picture_t target_;
    std::vector<xcb_rectangle_t> rectangles_;
    // Whether the target picture has a clip set (it starts with none).
    bool clipped_ = false;
};

// X rectangles of pixel rectangles (which stay within a panel, so within the
// protocol's 16-bit ranges).
void toXRectangles(const std::vector<PixelRect>& rects, std::vector<xcb_rectangle_t>& out);

}  // namespace wraithly
