#pragma once

#include <xcb/render.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "Overlay/XRender/OverlaySurface.hpp"
#include "Overlay/XRender/ServerPicture.hpp"

namespace wraithly {

class XRenderContext;

// Draws an overlay view into a window's picture on the X server: transparent
// fills of the repainted rectangles, then one composite per drawing. Glyphs
// are uploaded once and transformed and faded by the server; the view's own
// images (aura, cracks) are uploaded once per version and copied unscaled.
class XRenderSurface final : public OverlaySurface {
public:
    // The target picture must outlive the surface.
    XRenderSurface(XRenderContext& context, xcb_render_picture_t target);

    void beginFrame(const std::vector<PixelRect>& dirty) override;
    void drawImage(const OverlayImage& image, int x, int y, const std::vector<PixelRect>& clip) override;
    void replaceWithImage(const OverlayImage& image, int x, int y, const std::vector<PixelRect>& clip) override;
    void drawGlyph(const Glyph& glyph, const GlyphPlacement& placement, const std::vector<PixelRect>& clip) override;
    void endFrame() override;
    void forgetImage(std::uint64_t key) override;

private:
    void setClip(const std::vector<PixelRect>& rects);
    // The image's picture on the server, uploaded when its version is new.
    xcb_render_picture_t pictureOf(const OverlayImage& image);
    void compositeImage(std::uint8_t op, const OverlayImage& image, int x, int y, const std::vector<PixelRect>& clip);
    void clearClip();

    struct KeptImage {
        std::uint64_t version = 0;
        std::unique_ptr<ServerPicture> picture;
    };

    XRenderContext& context_;
    xcb_render_picture_t target_;
    std::map<std::uint64_t, KeptImage> images_;
    std::vector<xcb_rectangle_t> rectangles_;
    // Whether the target picture has a clip set (it starts with none).
    bool clipped_ = false;
};

// X rectangles of pixel rectangles (which stay within a panel, so within the
// protocol's 16-bit ranges).
void toXRectangles(const std::vector<PixelRect>& rects, std::vector<xcb_rectangle_t>& out);

}  // namespace wraithly
