#pragma once

#include <cstddef>
#include <optional>

#include "Overlay/Scene/GlyphPlacement.hpp"

namespace wraithly {

// A panel without a compositor shows each creature in a small shaped window
// of its own (Overlay/Shaped): a window moves by whole pixels and keeps a
// shape per look, so there a creature is placed as a sprite, on whole pixels
// and in steps, rather than drawn where it is to a fraction of a pixel.

// The rows of one band of a sprite's shape. A sprite's box starts on a
// screen row that is a multiple of this and is a whole number of bands high:
// the bands of all sprites then start on the same rows, and where the server
// cuts the windows below into bands of rows around them, it needs few bands
// instead of one for nearly every row.
constexpr int spriteShapeBandRows = 4;

// The screen row nearest to `row` on which a band starts (a multiple of
// `spriteShapeBandRows`).
double nearestBandRow(double row);

// How one creature looks in a sprite, in the steps a window's shape is kept
// for: the glyph, its scale in hundredths, its rotation in 3° steps, its
// opacity in sixteenths, the window rectangle that hides it, relative to the
// sprite's box, and the box's side.
struct SpriteLook {
    std::size_t glyph = 0;
    int scaleSteps = 100;
    int rotationSteps = 0;
    int opacitySteps = 16;
    std::optional<PixelRect> hole;
    int side = 0;

    auto operator<=>(const SpriteLook&) const = default;
};

// A creature's sprite: a square box of whole pixels around its centre, and
// the map from glyph pixels into that box.
struct SpriteFrame {
    SpriteLook look;
    // The box's top-left corner in panel device pixels.
    int x = 0;
    int y = 0;
    GlyphTransform transform;  // glyph pixels → box pixels
};

// The sprite of a projected pest showing glyph number `glyph`, with σ device
// pixels per point, on a panel of the given device-pixel size whose top edge
// lies on row `panelTop` of the screen: the glyph box scaled and turned in
// its steps, in a box of whole bands with a pixel to spare each side, centred
// on the pest's position with its corner on whole pixels (wholePixelCorner),
// then moved to the nearest band row (the glyph moves with it, by at most
// half a band). None when
// nothing would show: a pest that cannot show (pestCanShow), an opacity below
// half a sixteenth, the box outside the panel, or wholly inside the
// occlusion frame.
std::optional<SpriteFrame> placeSprite(const ProjectedPest& pest, std::size_t glyph, double scale, int panelWidth,
                                       int panelHeight, int panelTop = 0);

}  // namespace wraithly
