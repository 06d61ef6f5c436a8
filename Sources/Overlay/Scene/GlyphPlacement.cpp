/*
 * Maps a projected pest's glyph image onto a panel. pestCanShow filters out pests that cannot
 * show, and glyphTransform builds the scale, turn and shift. placeGlyph then picks whole-pixel or
 * smoothed bounds, clips them to the panel with coveredPixels, and cuts out an occlusion frame
 * through occludedPixels and subtract.
 */
#include "Overlay/Scene/GlyphPlacement.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "Overlay/Scene/ImagePlacement.hpp"
#include "Picture/CoveredPixels.hpp"

namespace wraithly {

// Never below 1, so a very small scale still gives a non-empty box; scale 2 gives lround(76) = 76.
int glyphBoxPixels(double scale) { return std::max(1, static_cast<int>(std::lround(glyphBoxPoints * scale))); }

bool pestCanShow(const ProjectedPest& pest) {
    return pest.opacity > 0 && std::isfinite(pest.opacity) && std::isfinite(pest.scale) && pest.scale != 0 &&
           std::isfinite(pest.position.x) && std::isfinite(pest.position.y);
}

GlyphTransform glyphTransform(double k, double radians, int box, double centreX, double centreY) {
    const double cosine = std::cos(radians);
    const double sine = std::sin(radians);
    GlyphTransform t;
    t.m11 = k * cosine;
    t.m12 = k * sine;
    t.m21 = -k * sine;
    t.m22 = k * cosine;
    // The shift makes the box middle (box/2, box/2) land on the centre; k 1, angle 0, box 76 and
    // centreX 100 give dx = 100 − 38 = 62.
    t.dx = centreX - (t.m11 + t.m21) * box / 2.0;
    t.dy = centreY - (t.m12 + t.m22) * box / 2.0;
    return t;
}

std::optional<PixelRect> occludedPixels(const Rect& frame, double scale, const PixelRect& box) {
    // Relative to the box while rounding, then moved back.
    const double right = box.width + 1.0, bottom = box.height + 1.0;
    // Clamping each edge to one pixel beyond the box keeps huge or infinite frames from
    // overflowing the int conversions below.
    const double x0 = std::clamp(frame.minX() * scale - box.x, -1.0, right);
    const double x1 = std::clamp(frame.maxX() * scale - box.x, -1.0, right);
    const double y0 = std::clamp(frame.minY() * scale - box.y, -1.0, bottom);
    const double y1 = std::clamp(frame.maxY() * scale - box.y, -1.0, bottom);
    // Also catches NaN edges, which std::clamp passes through and which compare false.
    if (!(x1 > x0) || !(y1 > y0)) return std::nullopt;
    const int left = static_cast<int>(std::lround(x0));
    const int top = static_cast<int>(std::lround(y0));
    // Width is the rounded right edge minus the rounded left; x0 2.4 and x1 5.6 give left 2, width
    // 4.
    const int width = static_cast<int>(std::lround(x1)) - left;
    const int height = static_cast<int>(std::lround(y1)) - top;
    if (width <= 0 || height <= 0) return std::nullopt;
    return PixelRect{box.x + left, box.y + top, width, height};
}

std::optional<GlyphPlacement> placeGlyph(const ProjectedPest& pest, double scale, int panelWidth, int panelHeight,
                                         std::optional<PixelRect> content) {
    if (!pestCanShow(pest)) return std::nullopt;

    const int boxPixels = glyphBoxPixels(scale);
    const PixelRect drawn = content.value_or(PixelRect{0, 0, boxPixels, boxPixels});
    if (drawn.isEmpty()) return std::nullopt;
    const double radians = std::isfinite(pest.rotation) ? pest.rotation * std::numbers::pi / 180 : 0;
    GlyphTransform t = glyphTransform(pest.scale, radians, boxPixels, pest.position.x * scale, pest.position.y * scale);

    Rect extent;
    // Holds only for k exactly 1 with a cosine of exactly 1; dx and dy then give way to a rounded
    // corner, so the copy needs no filtering.
    if (t.m11 == 1 && t.m22 == 1 && t.m12 == 0 && t.m21 == 0) {
        // Whole pixels: a plain copy of the drawn part.
        const Point corner = wholePixelCorner(pest.position, scale, boxPixels);
        t.dx = corner.x;
        t.dy = corner.y;
        extent =
            Rect{t.dx + drawn.x, t.dy + drawn.y, static_cast<double>(drawn.width), static_cast<double>(drawn.height)};
    } else {
        // The turned, scaled drawn part's extent, plus a pixel each side for smoothing.
        constexpr double inf = std::numeric_limits<double>::infinity();
        // The four corners of the drawn part are mapped through t and their extremes kept, since a
        // turn can carry any corner to an edge.
        double left = inf, top = inf, right = -inf, bottom = -inf;
        for (const auto& [x, y] :
             {std::pair{drawn.x, drawn.y}, std::pair{drawn.x + drawn.width, drawn.y},
              std::pair{drawn.x, drawn.y + drawn.height}, std::pair{drawn.x + drawn.width, drawn.y + drawn.height}}) {
            const double px = t.m11 * x + t.m21 * y + t.dx;
            const double py = t.m12 * x + t.m22 * y + t.dy;
            left = std::min(left, px);
            right = std::max(right, px);
            top = std::min(top, py);
            bottom = std::max(bottom, py);
        }
        extent = Rect{left - 1, top - 1, right - left + 2, bottom - top + 2};
    }
    const std::optional<PixelRect> bounds = coveredPixels(extent, panelWidth, panelHeight);
    if (!bounds) return std::nullopt;

    std::vector<PixelRect> visible{*bounds};
    // Without a frame, visible stays the whole of bounds; with one, it is empty only when the hole
    // covers bounds.
    if (pest.occlusionFrame) {
        if (const std::optional<PixelRect> hole = occludedPixels(*pest.occlusionFrame, scale, *bounds)) {
            visible = subtract(*bounds, *hole);
        }
        if (visible.empty()) return std::nullopt;
    }
    // Opacity is capped at 1; pestCanShow already made it above 0.
    return GlyphPlacement{t, std::min(pest.opacity, 1.0), *bounds, std::move(visible)};
}

}  // namespace wraithly
