#include "Overlay/ShieldAuraRings.hpp"

#include <algorithm>
#include <cmath>

namespace wraithly {

using shieldAura::Point;

namespace {

Point unitNormal(Point a, Point b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length = std::hypot(dx, dy);
    if (length == 0) return {0, 0};
    return {-dy / length, dx / length};
}

// One side of the stroke: offset by `half` along the segments' normals
// (negative `half` for the other side).
void buildSide(std::span<const Point> p, const std::vector<Point>& normals, double half, std::vector<Point>& side) {
    constexpr double miterLimit = 10;
    const std::size_t n = p.size();
    side.clear();
    for (std::size_t i = 0; i < n; ++i) {
        const Point before = normals[(i + n - 1) % n];
        const Point after = normals[i];
        const Point outgoing{p[(i + 1) % n].x - p[i].x, p[(i + 1) % n].y - p[i].y};
        const Point offsetBefore{p[i].x + half * before.x, p[i].y + half * before.y};
        const Point offsetAfter{p[i].x + half * after.x, p[i].y + half * after.y};
        // The path turns towards this side when the outgoing segment leans
        // along this side's offset direction: then the side is on the inside.
        const double lean = (outgoing.x * before.x + outgoing.y * before.y) * half;
        if (lean > 0) {
            side.push_back(offsetBefore);
            side.push_back(p[i]);
            side.push_back(offsetAfter);
            continue;
        }
        const double cosine = before.x * after.x + before.y * after.y;
        const double denominator = 1 + cosine;
        // Miter length over half the width is 1 / cos(half the turn) = sqrt(2 / (1 + cos)).
        if (denominator <= 2 / (miterLimit * miterLimit)) {
            side.push_back(offsetBefore);
            side.push_back(offsetAfter);
            continue;
        }
        side.push_back({p[i].x + half * (before.x + after.x) / denominator,
                        p[i].y + half * (before.y + after.y) / denominator});
    }
}

}  // namespace

void buildStrokeOutline(std::span<const Point> closedPolyline, double lineWidth, StrokeOutline& outline) {
    const std::size_t n = closedPolyline.size();
    outline.left.clear();
    outline.right.clear();
    if (n < 2 || !(lineWidth > 0)) return;
    thread_local std::vector<Point> normals;
    normals.resize(n);
    for (std::size_t i = 0; i < n; ++i) normals[i] = unitNormal(closedPolyline[i], closedPolyline[(i + 1) % n]);
    buildSide(closedPolyline, normals, lineWidth / 2, outline.left);
    buildSide(closedPolyline, normals, -lineWidth / 2, outline.right);
    std::reverse(outline.right.begin(), outline.right.end());
}

void ShieldAuraRings::draw(AuraLayer& layer, Point centre, double scale, shieldAura::AuraTime time) {
    using namespace shieldAura;
    const AuraMotion motion = auraMotion(time);
    for (const RingStyle& style : ringStyles) {
        const double turn = style.turn == RingTurn::rotation ? motion.rotationDegrees : motion.counterRotationDegrees;
        const auto outline = ringOutline(ringAt(style, time.t), {0, 0}, turn);
        // Into pixels, without the closing point that repeats the first one.
        std::array<Point, ringSegments> pixels;
        for (int i = 0; i < ringSegments; ++i) {
            pixels[i] = {centre.x + outline[i].x * scale, centre.y + outline[i].y * scale};
        }
        buildStrokeOutline(pixels, style.lineWidth * scale, outline_);
        mask_.reset(layer.width(), layer.height());
        mask_.addPolygon(outline_.left);
        mask_.addPolygon(outline_.right);
        mask_.resolve();
        if (style.blurRadius > 0) mask_.blur(blurSigma(style.blurRadius) * scale);

        if (style.shadowColor.alpha > 0) {
            // The shadow is a blurred, tinted copy of the ring as it is drawn
            // (with its opacity and, for a gradient, the gradient's own alpha).
            shadow_.copyCoverage(mask_);
            if (style.paint == RingPaint::highlightGradient) {
                layer.multiplyByGradientAlpha(shadow_, highlightGradientStops, centre, turn);
            }
            shadow_.scale(static_cast<float>(style.opacity));
            shadow_.blur(blurSigma(style.shadowRadius) * scale);
            layer.over(shadow_, style.shadowColor);
        }

        switch (style.paint) {
            case RingPaint::solid:
                layer.over(mask_, style.color.withOpacity(style.opacity));
                break;
            case RingPaint::spectralGradient:
                layer.overGradient(mask_, spectralGradientStops, centre, turn, style.opacity);
                break;
            case RingPaint::highlightGradient:
                layer.overGradient(mask_, highlightGradientStops, centre, turn, style.opacity);
                break;
        }
    }
}

}  // namespace wraithly
