#pragma once

#include <optional>

#include "Model/Geometry.hpp"
#include "Picture/PixelRect.hpp"

namespace wraithly {

// Where a square image drawn unscaled around a centre lands on a panel.
struct ImagePlacement {
    // The image's top-left corner, in panel device pixels.
    int x = 0;
    int y = 0;
    // The pixels of the panel it covers.
    PixelRect bounds;

    bool operator==(const ImagePlacement&) const = default;
};

// The top-left corner of a square of `side` device pixels whose middle goes
// to `centre` (points, with σ device pixels per point), on the nearest whole
// pixel (halves away from zero); not finite for a centre that is not. The
// pictures, the sprites and the glyphs drawn unscaled all go there by this.
Point wholePixelCorner(Point centre, double scale, double side);

// The placement of an image of `side` device pixels whose middle (side / 2,
// side / 2) goes to `centre` (points, with σ device pixels per point), its
// corner on whole pixels (wholePixelCorner). None when the image is empty,
// lies outside the panel, or the centre is not finite; far-away centres are
// clipped before any conversion to integers.
std::optional<ImagePlacement> placeCentredImage(Point centre, double scale, int side, int panelWidth, int panelHeight);

}  // namespace wraithly
