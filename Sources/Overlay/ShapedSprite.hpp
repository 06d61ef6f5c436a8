#pragma once

#include <QImage>

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "Overlay/GlyphPlacement.hpp"
#include "Overlay/PixelRect.hpp"

namespace wraithly {

// How one creature looks in a shaped window, in the steps its shape is kept
// for: the glyph, its scale in hundredths, its rotation in 3° steps, its
// opacity in sixteenths (drawn as an ordered dither), and the window
// rectangle that hides it, relative to the sprite's box.
struct SpriteLook {
    std::size_t glyph = 0;
    int scaleSteps = 100;
    int rotationSteps = 0;
    int opacitySteps = 16;
    std::optional<PixelRect> hole;
    int side = 0;

    auto operator<=>(const SpriteLook&) const = default;
};

// A creature's sprite: a square box of whole pixels around its (rounded)
// centre, and the map from glyph pixels into that box.
struct SpriteFrame {
    SpriteLook look;
    // The box's top-left corner in panel device pixels.
    int x = 0;
    int y = 0;
    GlyphTransform transform;  // glyph pixels → box pixels
};

// The sprite of a projected pest with σ device pixels per point and glyph
// images of `box` pixels; none when nothing would show.
std::optional<SpriteFrame> spriteFrame(const ProjectedPest& pest, std::size_t glyph, double scale, int box);

// The shape of a sprite: the pixels where the glyph (`opaque`: alpha 0 or
// 255) lands through the transform, thinned by the ordered dither of its
// opacity, minus the hole; as rectangles in bands of rows (y-x banded), in
// box coordinates.
std::vector<xcb_rectangle_t> spriteShape(const QImage& opaque, const SpriteFrame& frame);

}  // namespace wraithly
