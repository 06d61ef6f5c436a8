/*
 * Turns one projected creature into a sprite for a shaped window of its own. Scale, rotation and
 * opacity are rounded into steps, so creatures that look alike share one look, and a shape can be
 * kept per look. The box is a square of whole bands big enough for the turned glyph. Its corner
 * sits on a whole pixel and its top on a band row of the screen. Any occluded part is cut out as a
 * hole, relative to the box.
 */
#include "Overlay/Scene/SpritePlacement.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Overlay/Scene/ImagePlacement.hpp"
#include "Picture/CoveredPixels.hpp"

namespace wraithly {

// std::round goes half away from zero. Row 6 gives 1.5, then 2, then 8; row 5 gives 1.25, then 1,
// then 4.
double nearestBandRow(double row) { return std::round(row / spriteShapeBandRows) * spriteShapeBandRows; }

std::optional<SpriteFrame> placeSprite(const ProjectedPest& pest, std::size_t glyph, double scale, int panelWidth,
                                       int panelHeight, int panelTop) {
    if (!pestCanShow(pest)) return std::nullopt;

    SpriteLook look;
    look.glyph = glyph;
    // The absolute scale is clamped and kept in hundredths: 1.234 becomes 123.
    look.scaleSteps = static_cast<int>(std::lround(std::clamp(std::abs(pest.scale), 0.01, 4.0) * 100));
    const double rotation = std::isfinite(pest.rotation) ? std::remainder(pest.rotation, 360.0) : 0;
    // std::remainder brings the angle into −180°…180° before it is split into 3° steps. For
    // example 181° becomes −179°, then −60 steps.
    look.rotationSteps = static_cast<int>(std::lround(rotation / 3)) % 120;
    // Opacity is capped at 1 and kept in sixteenths. 0.03 gives lround(0.48) = 0, so nothing
    // shows.
    look.opacitySteps = static_cast<int>(std::lround(std::min(pest.opacity, 1.0) * 16));
    if (look.opacitySteps <= 0) return std::nullopt;

    const int box = glyphBoxPixels(scale);
    const double k = look.scaleSteps / 100.0;
    const double radians = look.rotationSteps * 3 * std::numbers::pi / 180;
    // A square of side s turned by θ needs s·(|cos θ|+|sin θ|), plus a pixel each side. Box 32 at
    // scale 1 and 45° gives ceil(45.25) + 2 = 48.
    look.side = static_cast<int>(std::ceil(box * k * (std::abs(std::cos(radians)) + std::abs(std::sin(radians))))) + 2;
    // Whole bands, so that the box's bottom lies on a band's edge too.
    look.side += (spriteShapeBandRows - look.side % spriteShapeBandRows) % spriteShapeBandRows;

    const Point corner = wholePixelCorner(pest.position, scale, look.side);
    // The snap happens in screen rows, then goes back to panel rows. With panelTop 2 and corner.y
    // 9, screen row 11 snaps to 12, which is panel row 10.
    const double top = nearestBandRow(panelTop + corner.y) - panelTop;
    // Also none for a corner far away: afterwards it lies within a side of
    // the panel, and fits an int.
    if (!coveredPixels(Rect{corner.x, top, static_cast<double>(look.side), static_cast<double>(look.side)},
                       panelWidth, panelHeight)) {
        return std::nullopt;
    }
    SpriteFrame frame;
    frame.x = static_cast<int>(corner.x);
    frame.y = static_cast<int>(top);
    // The map scales and turns the glyph box about the centre of the sprite's box.
    frame.transform = glyphTransform(k, radians, box, look.side / 2.0, look.side / 2.0);
    if (pest.occlusionFrame) {
        const PixelRect sprite{frame.x, frame.y, look.side, look.side};
        // The hole is moved into box coordinates. A box that lies wholly inside it shows nothing,
        // so no sprite is made.
        if (const std::optional<PixelRect> hole = occludedPixels(*pest.occlusionFrame, scale, sprite)) {
            if (hole->contains(sprite)) return std::nullopt;
            look.hole = PixelRect{hole->x - frame.x, hole->y - frame.y, hole->width, hole->height};
        }
    }
    frame.look = look;
    return frame;
}

}  // namespace wraithly
