/*
 * Places one projected creature's glyph on a panel in device pixels. placeGlyph first rejects
 * creatures that are invisible or have non-finite values. It then builds a rotate-and-scale
 * transform about the glyph box's centre and takes the pixel bounds the turned box covers within
 * the panel. Finally it cuts the occlusion frame's pixels out of those bounds, and the pieces left
 * over are the clip the glyph is drawn through.
 */
#include "Overlay/GlyphPlacement.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace wraithly {

// Rounded to the nearest pixel and kept at 1 or more, so even a tiny scale gives a drawable box.
int glyphBoxPixels(double scale) { return std::max(1, static_cast<int>(std::lround(glyphBoxPoints * scale))); }

namespace {

// The occlusion frame in whole device pixels, rounded to the nearest pixel
// edge, after clipping it near the box so that no value overflows.
std::optional<PixelRect> occludedPixels(const Rect& frame, double scale, const PixelRect& box) {
    // Clamping to one pixel beyond the box keeps every value small enough for lround and int. A
    // frame lying wholly to one side collapses onto that edge and is rejected below.
    const double left = std::clamp(frame.minX() * scale, box.x - 1.0, box.x + box.width + 1.0);
    const double right = std::clamp(frame.maxX() * scale, box.x - 1.0, box.x + box.width + 1.0);
    const double top = std::clamp(frame.minY() * scale, box.y - 1.0, box.y + box.height + 1.0);
    const double bottom = std::clamp(frame.maxY() * scale, box.y - 1.0, box.y + box.height + 1.0);
    if (!(right > left) || !(bottom > top)) return std::nullopt;
    const int x0 = static_cast<int>(std::lround(left));
    const int y0 = static_cast<int>(std::lround(top));
    const int x1 = static_cast<int>(std::lround(right));
    const int y1 = static_cast<int>(std::lround(bottom));
    // Rounding can still collapse a thin frame: left 10.2 and right 10.4 both round to 10.
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    return PixelRect{x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

std::optional<GlyphPlacement> placeGlyph(const ProjectedPest& pest, double scale, int panelWidth, int panelHeight) {
    // Written as !(opacity > 0), so a NaN opacity is rejected as well.
    if (!(pest.opacity > 0) || !std::isfinite(pest.opacity)) return std::nullopt;
    if (!std::isfinite(pest.scale) || pest.scale == 0) return std::nullopt;
    if (!std::isfinite(pest.position.x) || !std::isfinite(pest.position.y)) return std::nullopt;

    const double box = glyphBoxPixels(scale);
    // A non-finite rotation is drawn unrotated.
    const double radians = std::isfinite(pest.rotation) ? pest.rotation * std::numbers::pi / 180 : 0;
    const double cosine = std::cos(radians);
    const double sine = std::sin(radians);
    const double k = pest.scale;
    const double cx = pest.position.x * scale;
    const double cy = pest.position.y * scale;

    GlyphTransform t;
    t.m11 = k * cosine;
    t.m12 = k * sine;
    t.m21 = -k * sine;
    t.m22 = k * cosine;
    // The offset maps the box centre (box/2, box/2) onto (cx, cy). Unrotated, with k 1, box 40 and
    // cx 100: dx = 100 − 1·40/2 = 80.
    t.dx = cx - (t.m11 + t.m21) * box / 2;
    t.dy = cy - (t.m12 + t.m22) * box / 2;

    // The turned box's extent, plus a pixel each side for smoothing.
    const double half = box * std::abs(k) * (std::abs(cosine) + std::abs(sine)) / 2 + 1;
    // At 45° with box 40 and k 1, half = 40·1.414/2 + 1 ≈ 29.3.
    const std::optional<PixelRect> bounds =
        coveredPixels(Rect{cx - half, cy - half, 2 * half, 2 * half}, panelWidth, panelHeight);
    if (!bounds) return std::nullopt;

    std::vector<PixelRect> visible{*bounds};
    if (pest.occlusionFrame) {
        if (const std::optional<PixelRect> hole = occludedPixels(*pest.occlusionFrame, scale, *bounds)) {
            visible = subtract(*bounds, *hole);
        }
        // A glyph wholly inside its occlusion frame gets no placement at all.
        if (visible.empty()) return std::nullopt;
    }
    // An opacity above 1 is drawn as 1.
    return GlyphPlacement{t, std::min(pest.opacity, 1.0), *bounds, std::move(visible)};
}

}  // namespace wraithly
