/*
 * Turns a projected pest into a square sprite box of whole device pixels, and then into the window
 * shape that box needs. spriteFrame rounds scale, rotation and opacity to integer steps and sizes
 * the box to hold the rotated glyph. It also builds the glyph-to-box transform and cuts an
 * optional hole where the occluding rectangle lies. spriteShape paints the glyph through that
 * transform into a mask, keeps the pixels that are opaque and pass the dither, and merges them
 * into row bands of rectangles.
 */
#include "Overlay/ShapedSprite.hpp"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace wraithly {

// Gives none for opacity that is not positive or is NaN, for a zero or non-finite scale, and for a
// non-finite position.
std::optional<SpriteFrame> spriteFrame(const ProjectedPest& pest, std::size_t glyph, double scale, int box) {
    if (!(pest.opacity > 0) || !std::isfinite(pest.opacity)) return std::nullopt;
    if (!std::isfinite(pest.scale) || pest.scale == 0) return std::nullopt;
    if (!std::isfinite(pest.position.x) || !std::isfinite(pest.position.y)) return std::nullopt;
    const double cx = pest.position.x * scale;
    const double cy = pest.position.y * scale;
    // Far outside any panel: nothing to show (and no integer overflow).
    if (std::abs(cx) > 1e6 || std::abs(cy) > 1e6) return std::nullopt;

    SpriteLook look;
    look.glyph = glyph;
    // The magnitude is clamped to [0.01, 4] and kept in hundredths, so the sign is dropped: a
    // scale of -1.234 gives 123.
    look.scaleSteps = static_cast<int>(std::lround(std::clamp(std::abs(pest.scale), 0.01, 4.0) * 100));
    const double rotation = std::isfinite(pest.rotation) ? std::remainder(pest.rotation, 360.0) : 0;
    // remainder brings the angle into [-180, 180], so the steps stay within -60…60: 200° becomes
    // -160°, and -53.3 rounds to -53.
    look.rotationSteps = static_cast<int>(std::lround(rotation / 3)) % 120;
    look.opacitySteps = static_cast<int>(std::lround(std::min(pest.opacity, 1.0) * 16));
    // Opacity below 1/32 rounds to zero steps, and the dither would then drop every pixel.
    if (look.opacitySteps <= 0) return std::nullopt;

    const double k = look.scaleSteps / 100.0;
    const double radians = look.rotationSteps * 3 * std::numbers::pi / 180;
    const double cosine = std::cos(radians);
    const double sine = std::sin(radians);
    // The rotated glyph's bounding square plus a pixel of margin on each side: box 64 at k 1 and
    // 45° gives ceil(90.5) + 2 = 93.
    look.side = static_cast<int>(std::ceil(box * k * (std::abs(cosine) + std::abs(sine)))) + 2;

    SpriteFrame frame;
    frame.x = static_cast<int>(std::lround(cx - look.side / 2.0));
    frame.y = static_cast<int>(std::lround(cy - look.side / 2.0));
    GlyphTransform& t = frame.transform;
    t.m11 = k * cosine;
    t.m12 = k * sine;
    t.m21 = -k * sine;
    t.m22 = k * cosine;
    // The offsets send the glyph's centre (box/2, box/2) to the box's centre (side/2, side/2).
    t.dx = look.side / 2.0 - (t.m11 + t.m21) * box / 2.0;
    t.dy = look.side / 2.0 - (t.m12 + t.m22) * box / 2.0;

    if (pest.occlusionFrame) {
        const Rect& o = *pest.occlusionFrame;
        // Clipped near the box before any conversion.
        const double lo = -1, hi = look.side + 1.0;
        const double left = std::clamp(o.minX() * scale - frame.x, lo, hi);
        const double right = std::clamp(o.maxX() * scale - frame.x, lo, hi);
        const double top = std::clamp(o.minY() * scale - frame.y, lo, hi);
        const double bottom = std::clamp(o.maxY() * scale - frame.y, lo, hi);
        if (right > left && bottom > top) {
            const int x0 = static_cast<int>(std::lround(left));
            const int y0 = static_cast<int>(std::lround(top));
            const int x1 = static_cast<int>(std::lround(right));
            const int y1 = static_cast<int>(std::lround(bottom));
            if (x1 > x0 && y1 > y0) {
                // The hole covers the whole box, so nothing would show.
                if (x0 <= 0 && y0 <= 0 && x1 >= look.side && y1 >= look.side) return std::nullopt;
                look.hole = PixelRect{x0, y0, x1 - x0, y1 - y0};
            }
        }
    }
    frame.look = look;
    return frame;
}

// The mask is premultiplied ARGB32, so each pixel's alpha is the top byte of its 32-bit word.
std::vector<xcb_rectangle_t> spriteShape(const QImage& opaque, const SpriteFrame& frame) {
    const int side = frame.look.side;
    QImage mask(side, side, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter painter(&mask);
        const GlyphTransform& t = frame.transform;
        painter.setTransform(QTransform(t.m11, t.m12, t.m21, t.m22, t.dx, t.dy));
        painter.drawImage(QPointF(0, 0), opaque);
    }
    // A 4 × 4 ordered dither: a pixel stays when its threshold lies below the opacity.
    static constexpr int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    const int level = frame.look.opacitySteps;
    const std::optional<PixelRect>& hole = frame.look.hole;

    std::vector<xcb_rectangle_t> rects;
    std::vector<std::pair<int, int>> runs, previous;
    std::size_t bandStart = 0;
    for (int y = 0; y < side; ++y) {
        runs.clear();
        const auto* row = reinterpret_cast<const std::uint32_t*>(mask.constScanLine(y));
        int start = -1;
        // The extra column at x == side is always outside, which closes a run that reaches the
        // right edge.
        for (int x = 0; x <= side; ++x) {
            // A level of 16 keeps every pixel (the thresholds go to 15), and a level of 8 keeps
            // half of them in the 4 × 4 pattern.
            bool in = x < side && (row[x] >> 24) >= 128 && bayer[y & 3][x & 3] < level;
            if (in && hole && x >= hole->x && x < hole->x + hole->width && y >= hole->y &&
                y < hole->y + hole->height) {
                in = false;
            }
            if (in && start < 0) start = x;
            if (!in && start >= 0) {
                runs.emplace_back(start, x);
                start = -1;
            }
        }
        // Empty rows never extend a band. They reset `previous`, so the next non-empty row starts
        // a new band.
        if (!runs.empty() && runs == previous) {
            // The same runs as the row above: make that band one row taller.
            for (std::size_t i = bandStart; i < rects.size(); ++i) ++rects[i].height;
            continue;
        }
        bandStart = rects.size();
        for (const auto& [x0, x1] : runs) {
            rects.push_back(xcb_rectangle_t{static_cast<std::int16_t>(x0), static_cast<std::int16_t>(y),
                                            static_cast<std::uint16_t>(x1 - x0), 1});
        }
        previous = runs;
    }
    return rects;
}

}  // namespace wraithly
