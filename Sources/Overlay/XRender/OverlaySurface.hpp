#pragma once

#include <cstdint>
#include <vector>

#include "Overlay/Scene/GlyphCache.hpp"
#include "Overlay/Scene/GlyphPlacement.hpp"
#include "Overlay/Scene/SceneFrame.hpp"
#include "Picture/PixelRect.hpp"

namespace wraithly {

// Where an overlay view draws: the panel's window through XRender, or an
// image in tests and benchmarks. A frame is beginFrame, any number of
// drawImage and drawGlyph, endFrame.
class OverlaySurface {
public:
    virtual ~OverlaySurface() = default;

    // Starts a frame that repaints the given rectangles: they become fully
    // transparent.
    virtual void beginFrame(const std::vector<PixelRect>& dirty) = 0;
    // Draws the image with its top-left corner at (x, y), only inside the
    // clip rectangles (which may overlap).
    virtual void drawImage(const OverlayImage& image, int x, int y, const std::vector<PixelRect>& clip) = 0;
    // Puts the image, with its top-left corner at (x, y), in place of what
    // the clip rectangles (which may overlap, and lie within the image) held:
    // where the image is transparent they become transparent. The same as
    // clearing them and drawing the image over them, in one pass.
    virtual void replaceWithImage(const OverlayImage& image, int x, int y, const std::vector<PixelRect>& clip) = 0;
    // Draws the glyph with the placement's transform and opacity, only inside
    // the clip rectangles (which may overlap).
    virtual void drawGlyph(const Glyph& glyph, const GlyphPlacement& placement, const std::vector<PixelRect>& clip) = 0;
    // Ends the frame and hands it on.
    virtual void endFrame() = 0;
    // The view draws no image of this key any more: a copy kept of it may go.
    virtual void forgetImage(std::uint64_t key) = 0;
};

}  // namespace wraithly
