#pragma once

#include <QImage>

#include <xcb/xcb.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "Overlay/Scene/SpritePlacement.hpp"
#include "Picture/PixelRect.hpp"

namespace wraithly {

// A creature's window shows its sprite, placed by the scene
// (Overlay/Scene/SpritePlacement): a box of whole bands on whole pixels, and
// its look in the steps that a shape is made for once and kept. Here: the
// shapes and the colours of such windows.

// Every row of a band of a sprite's shape (spriteShapeBandRows) has the same
// runs, so each run is one rectangle of the band's height: a few rectangles
// per creature instead of one per row and run, which is what keeps the X
// server's clipping cheap while the windows move. Gaps between runs of at
// most this many pixels are closed.
constexpr int spriteShapeGapPixels = 2;

// The shape of an image's pixels of at least half alpha, as y-x banded
// rectangles: in bands of `spriteShapeBandRows` rows from its top, every
// column covered in any row of the band, small gaps closed; for an opacity
// below one (in sixteenths), only some rows of each band: one in four up to
// 5/16, two up to 9/16, three up to 13/16; minus the hole. The
// shape reaches a little past what is covered: paint it with spreadColours
// so that those pixels take the colours next to them.
std::vector<xcb_rectangle_t> bandedShape(const QImage& image, int opacitySteps = 16,
                                         const std::optional<PixelRect>& hole = std::nullopt);

// The shape of a sprite, in box coordinates: the bandedShape of the glyph
// (`opaque`: alpha 0 or 255) where the transform puts it, with the look's
// opacity and hole.
std::vector<xcb_rectangle_t> spriteShape(const QImage& opaque, const SpriteFrame& frame);

// A glyph pixel of at least this alpha belongs to a detailed shape.
constexpr int spriteShapeAlphaThreshold = 128;

// Which pixels of a sprite's box show, at full resolution: a pixel shows when
// its centre lands, through the frame's transform, on a glyph pixel of at
// least spriteShapeAlphaThreshold alpha (the glyph pixel an unfiltered
// picture with that transform shows there), so thin lines such as a spider's
// legs keep their pixels. A window's shape is opaque, so an opacity below one
// (in sixteenths) keeps the outline (the pixels next to one left out) and a
// share of the inside by a 4 × 4 ordered dither: a sparse, even grain instead
// of whole rows left out. The look's hole is left out. One byte per pixel,
// row by row, `frame.look.side` square; 1 where the pixel shows.
std::vector<std::uint8_t> detailedMask(const QImage& glyph, const SpriteFrame& frame);

// detailedMask as y-x banded rectangles: one per run of pixels, with the
// runs of identical rows merged.
std::vector<xcb_rectangle_t> detailedShape(const QImage& glyph, const SpriteFrame& frame);

// A detailed shape costs the X server more on every move than a banded one:
// each move uncovers, and makes the windows below redraw, every run of every
// row. So a sprite is detailed while it creeps (a creature circling a
// pointer at rest moves a pixel or two per update) and banded while it
// travels (following a moving pointer, falling, entering): a sprite stepping
// by at most `detailedStepPixels` in both directions turns detailed, one
// stepping by more than `bandedStepPixels` in either turns banded, and one
// in between keeps its kind, so that a steady speed near the limit does not
// reshape the window on every update.
constexpr int detailedStepPixels = 2;
constexpr int bandedStepPixels = 4;
bool staysDetailed(int stepX, int stepY, bool wasDetailed);
// For the same reason a detailed sprite whose box would move sideways by
// fewer pixels than this (and not at all up or down: boxes already move in
// bands of rows) keeps its window where it is until the box is that far.
constexpr int heldSidewaysPixels = 2;

// The image's colours made opaque where it is drawn (alpha at least one
// half), and spread outward from there, ring by ring, over at most `rings`
// rings of pixels (by default until every pixel has one): each empty pixel
// next to coloured ones takes their average. An image with no such pixel
// stays transparent.
QImage spreadColours(const QImage& image, int rings = std::numeric_limits<int>::max());

}  // namespace wraithly
