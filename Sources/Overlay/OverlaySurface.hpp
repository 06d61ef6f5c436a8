#pragma once

#include <vector>

#include "Overlay/GlyphCache.hpp"
#include "Overlay/GlyphPlacement.hpp"
#include "Overlay/PixelRect.hpp"

namespace wraithly {

// Where an overlay view draws: the panel's window through XRender, or an
// image in tests and benchmarks. A frame is beginFrame, any number of
// drawGlyph, endFrame.
class OverlaySurface {
public:
    virtual ~OverlaySurface() = default;

    // Starts a frame that repaints the given rectangles: they become fully
    // transparent.
    virtual void beginFrame(const std::vector<PixelRect>& dirty) = 0;
    // Draws the glyph with the placement's transform and opacity, only inside
    // the clip rectangles (which may overlap).
    virtual void drawGlyph(const Glyph& glyph, const GlyphPlacement& placement,
                           const std::vector<PixelRect>& clip) = 0;
    // Ends the frame and hands it on.
    virtual void endFrame() = 0;
};

}  // namespace wraithly
