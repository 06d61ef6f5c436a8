#pragma once

#include <optional>
#include <vector>

#include "Overlay/Projection/DisplayOverlay.hpp"
#include "Picture/PixelRect.hpp"

namespace wraithly {

// The glyph box is 38 points square and the emoji in it 32 points.
inline constexpr double glyphBoxPoints = 38;
inline constexpr double glyphPixelSizePoints = 32;

// Side of a glyph image in device pixels for σ device pixels per point.
int glyphBoxPixels(double scale);

// An affine map from glyph-image pixels to panel device pixels:
//   x' = m11·x + m21·y + dx,  y' = m12·x + m22·y + dy
// (the component names of QTransform).
struct GlyphTransform {
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;

    bool operator==(const GlyphTransform&) const = default;
};

// Where and how one creature's glyph lands on a panel that draws it. Both
// surfaces of the translucent panel (XRender on the X server, QPainter into
// an image) draw from this; a shaped panel's windows show a sprite instead
// (SpritePlacement).
struct GlyphPlacement {
    GlyphTransform transform;
    // 0 < opacity ≤ 1.
    double opacity = 1;
    // The pixels the glyph may touch, clipped to the panel.
    PixelRect bounds;
    // The parts of `bounds` where the glyph shows: `bounds` itself, or
    // `bounds` minus the occlusion frame of a window entrance.
    std::vector<PixelRect> visibleParts;

    bool operator==(const GlyphPlacement&) const = default;
};

// Whether anything of the pest could show at all: opacity above zero, and
// opacity, scale and position finite numbers, the scale not zero.
bool pestCanShow(const ProjectedPest& pest);

// The map of a glyph image `box` pixels square scaled by `k` and turned by
// `radians` about its middle, which lands at (centreX, centreY).
GlyphTransform glyphTransform(double k, double radians, int box, double centreX, double centreY);

// The window frame that hides a pest (points, with σ device pixels per
// point) in whole device pixels, each edge rounded to the nearest pixel edge
// after clipping it to a pixel around `box`, so that no value overflows; in
// the coordinates of `box`. None when nothing of it is left.
std::optional<PixelRect> occludedPixels(const Rect& frame, double scale, const PixelRect& box);

// The placement of a projected pest on a panel of the given device-pixel size,
// with σ device pixels per point: the glyph box centred at the pest's
// position, scaled, then turned in place about its centre. A glyph neither
// scaled nor turned is put on whole pixels, so that it is copied unfiltered
// and touches exactly the pixels of its drawn part (`content`, in glyph-image
// pixels; none: the whole box); otherwise the bounds hold the turned, scaled
// drawn part and a pixel of smoothing around it. None when nothing would
// show: opacity or scale zero or not finite, a position that is not finite,
// an empty drawn part, the bounds outside the panel, or the bounds wholly
// inside the occlusion frame. A rotation that is not finite counts as 0.
std::optional<GlyphPlacement> placeGlyph(const ProjectedPest& pest, double scale, int panelWidth, int panelHeight,
                                         std::optional<PixelRect> content = std::nullopt);

}  // namespace wraithly
