#include "Overlay/Scene/GlyphPlacement.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

namespace wraithly {

int glyphBoxPixels(double scale) { return std::max(1, static_cast<int>(std::lround(glyphBoxPoints * scale))); }

namespace {

// The occlusion frame in whole device pixels, rounded to the nearest pixel
// edge, after clipping it near the box so that no value overflows.
std::optional<PixelRect> occludedPixels(const Rect& frame, double scale, const PixelRect& box) {
    const double left = std::clamp(frame.minX() * scale, box.x - 1.0, box.x + box.width + 1.0);
    const double right = std::clamp(frame.maxX() * scale, box.x - 1.0, box.x + box.width + 1.0);
    const double top = std::clamp(frame.minY() * scale, box.y - 1.0, box.y + box.height + 1.0);
    const double bottom = std::clamp(frame.maxY() * scale, box.y - 1.0, box.y + box.height + 1.0);
    if (!(right > left) || !(bottom > top)) return std::nullopt;
    const int x0 = static_cast<int>(std::lround(left));
    const int y0 = static_cast<int>(std::lround(top));
    const int x1 = static_cast<int>(std::lround(right));
    const int y1 = static_cast<int>(std::lround(bottom));
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    return PixelRect{x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

std::optional<GlyphPlacement> placeGlyph(const ProjectedPest& pest, double scale, int panelWidth, int panelHeight,
                                         std::optional<PixelRect> content) {
    if (!(pest.opacity > 0) || !std::isfinite(pest.opacity)) return std::nullopt;
    if (!std::isfinite(pest.scale) || pest.scale == 0) return std::nullopt;
    if (!std::isfinite(pest.position.x) || !std::isfinite(pest.position.y)) return std::nullopt;

    const int boxPixels = glyphBoxPixels(scale);
    const double box = boxPixels;
    const PixelRect drawn = content.value_or(PixelRect{0, 0, boxPixels, boxPixels});
    if (drawn.isEmpty()) return std::nullopt;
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
    t.dx = cx - (t.m11 + t.m21) * box / 2;
    t.dy = cy - (t.m12 + t.m22) * box / 2;

    Rect extent;
    if (t.m11 == 1 && t.m22 == 1 && t.m12 == 0 && t.m21 == 0) {
        // Whole pixels: a plain copy of the drawn part.
        t.dx = std::round(t.dx);
        t.dy = std::round(t.dy);
        extent =
            Rect{t.dx + drawn.x, t.dy + drawn.y, static_cast<double>(drawn.width), static_cast<double>(drawn.height)};
    } else {
        // The turned, scaled drawn part's extent, plus a pixel each side for smoothing.
        constexpr double inf = std::numeric_limits<double>::infinity();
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
    if (pest.occlusionFrame) {
        if (const std::optional<PixelRect> hole = occludedPixels(*pest.occlusionFrame, scale, *bounds)) {
            visible = subtract(*bounds, *hole);
        }
        if (visible.empty()) return std::nullopt;
    }
    return GlyphPlacement{t, std::min(pest.opacity, 1.0), *bounds, std::move(visible)};
}

}  // namespace wraithly
