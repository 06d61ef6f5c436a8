/*
 * Strokes the aura's rings into coverage masks and paints them onto layers. buildStrokeOutline
 * turns a closed polyline into two offset outlines, the second reversed, which stroke fills into a
 * mask. prepareSharpRings strokes the unblurred rings into sharpMasks_ and records their
 * full-resolution geometry in prepared_. drawSoftParts reuses those masks for the shadows when the
 * geometry matches, halving them at half resolution, and otherwise strokes again into mask_.
 * drawSharpRings prepares again if its geometry differs, then paints, so calling prepare, soft,
 * then sharp strokes each sharp ring once per frame.
 */
#include "Overlay/Aura/ShieldAuraRings.hpp"

#include <algorithm>
#include <cmath>

namespace wraithly {

using shieldAura::Point;

const AngularGradient& shieldAura::spectralGradient() {
    // A function-local static, so the gradient is built on the first call only, and C++ makes that
    // initialisation thread-safe.
    static const AngularGradient gradient([](double f) { return gradientColorAt(spectralGradientStops, f); });
    return gradient;
}

const AngularGradient& shieldAura::highlightGradient() {
    static const AngularGradient gradient([](double f) { return gradientColorAt(highlightGradientStops, f); });
    return gradient;
}

namespace {

Point unitNormal(Point a, Point b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    // A zero-length segment, such as a repeated point, gets a zero normal, so both of its offsets
    // fall on the vertex itself.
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
        // The indices wrap, so vertex 0's incoming normal is that of the closing segment from the
        // last point back to the first.
        const Point before = normals[(i + n - 1) % n];
        const Point after = normals[i];
        const Point outgoing{p[(i + 1) % n].x - p[i].x, p[(i + 1) % n].y - p[i].y};
        const Point offsetBefore{p[i].x + half * before.x, p[i].y + half * before.y};
        const Point offsetAfter{p[i].x + half * after.x, p[i].y + half * after.y};
        // The path turns towards this side when the outgoing segment leans
        // along this side's offset direction: then the side is on the inside.
        const double lean = (outgoing.x * before.x + outgoing.y * before.y) * half;
        // On the inner side the outline goes in to the vertex and back out, rather than joining
        // the two offsets.
        if (lean > 0) {
            side.push_back(offsetBefore);
            side.push_back(p[i]);
            side.push_back(offsetAfter);
            continue;
        }
        // Cosine of the turn between the two segments: 1 for straight on, -1 for a full reversal.
        const double cosine = before.x * after.x + before.y * after.y;
        const double denominator = 1 + cosine;
        // Miter length over half the width is 1 / cos(half the turn) = sqrt(2 / (1 + cos)).
        if (denominator <= 2 / (miterLimit * miterLimit)) {
            side.push_back(offsetBefore);
            side.push_back(offsetAfter);
            continue;
        }
        // The miter point: for a right-angle turn cos is 0, so the point is vertex + half·(before
        // + after), √2 half-widths out along the bisector.
        side.push_back(
            {p[i].x + half * (before.x + after.x) / denominator, p[i].y + half * (before.y + after.y) / denominator});
    }
}

}  // namespace

void buildStrokeOutline(std::span<const Point> closedPolyline, double lineWidth, StrokeOutline& outline) {
    const std::size_t n = closedPolyline.size();
    outline.left.clear();
    outline.right.clear();
    // Fewer than two points, or a width that is zero, negative or NaN, leaves both sides empty.
    if (n < 2 || !(lineWidth > 0)) return;
    // thread_local scratch keeps the normals' storage between calls without sharing it between
    // threads.
    thread_local std::vector<Point> normals;
    normals.resize(n);
    for (std::size_t i = 0; i < n; ++i) normals[i] = unitNormal(closedPolyline[i], closedPolyline[(i + 1) % n]);
    buildSide(closedPolyline, normals, lineWidth / 2, outline.left);
    buildSide(closedPolyline, normals, -lineWidth / 2, outline.right);
    // Reversed, the right side runs against the left, so the nonzero fill covers the band between
    // them.
    std::reverse(outline.right.begin(), outline.right.end());
}

void ShieldAuraRings::stroke(const shieldAura::RingStyle& style, Point centre, double scale, double turn, double t,
                             CoverageMask& mask, int width, int height) {
    using namespace shieldAura;
    // The outline is made about the origin and moved and scaled into pixels below.
    const auto outline = ringOutline(ringAt(style, t), {0, 0}, turn);
    // Into pixels, without the closing point that repeats the first one.
    std::array<Point, ringSegments> pixels;
    for (int i = 0; i < ringSegments; ++i) {
        pixels[i] = {centre.x + outline[i].x * scale, centre.y + outline[i].y * scale};
    }
    buildStrokeOutline(pixels, style.lineWidth * scale, outline_);
    // The mask is reset for every stroke, so no earlier ring's coverage remains.
    mask.reset(width, height);
    mask.addPolygon(outline_.left);
    mask.addPolygon(outline_.right);
    mask.resolve();
}

namespace {

void paint(AuraLayer& layer, const CoverageMask& mask, const shieldAura::RingStyle& style, Point centre, double turn) {
    using namespace shieldAura;
    switch (style.paint) {
    case RingPaint::solid: layer.over(mask, style.color.withOpacity(style.opacity)); break;
    case RingPaint::spectralGradient: layer.overGradient(mask, spectralGradient(), centre, turn, style.opacity); break;
    case RingPaint::highlightGradient:
        layer.overGradient(mask, highlightGradient(), centre, turn, style.opacity);
        break;
    }
}

// Any style whose turn is not rotation follows the counter-rotation.
double turnOf(const shieldAura::RingStyle& style, const shieldAura::AuraMotion& motion) {
    return style.turn == shieldAura::RingTurn::rotation ? motion.rotationDegrees : motion.counterRotationDegrees;
}

}  // namespace

void ShieldAuraRings::prepareSharpRings(int width, int height, Point centre, double scale, shieldAura::AuraTime time) {
    using namespace shieldAura;
    const AuraMotion motion = auraMotion(time);
    for (std::size_t i = 0; i < ringStyles.size(); ++i) {
        const RingStyle& style = ringStyles[i];
        // Blurred rings are drawn with the soft parts; their slots in sharpMasks_ stay untouched.
        if (style.blurRadius > 0) continue;
        stroke(style, centre, scale, turnOf(style, motion), time.t, sharpMasks_[i], width, height);
    }
    // The recorded geometry includes the time, so each new frame counts as a mismatch until it is
    // prepared again.
    prepared_ = SharpGeometry{width, height, centre, scale, time};
}

const CoverageMask* ShieldAuraRings::preparedStroke(const shieldAura::RingStyle& style,
                                                    const SharpGeometry& geometry) const {
    if (style.blurRadius > 0 || !prepared_ || !(*prepared_ == geometry)) return nullptr;
    // The slot comes from the style's address within ringStyles, so style must be an element of
    // that array, not a copy.
    return &sharpMasks_[static_cast<std::size_t>(&style - shieldAura::ringStyles.data())];
}

void ShieldAuraRings::drawSoftParts(AuraLayer& layer, Point centre, double scale, shieldAura::AuraTime time,
                                    bool halfResolution) {
    using namespace shieldAura;
    const AuraMotion motion = auraMotion(time);
    auto blur = [&](double radius) {
        if (halfResolution) {
            // The sigma in pixels of the full picture, twice the half one's.
            mask_.blurAtOwnResolution(halfResolutionSigma(blurSigma(radius) * 2 * scale));
        } else {
            mask_.blur(blurSigma(radius) * scale);
        }
    };
    // The full-resolution geometry that prepared strokes must have been made for.
    const double factor = halfResolution ? 2 : 1;
    // Without a prepared geometry the sizes are 0, so fits only holds for an empty layer and
    // preparedStroke still returns null.
    const int fullWidth = prepared_ ? prepared_->width : 0, fullHeight = prepared_ ? prepared_->height : 0;
    // At half resolution the layer side rounds up: a full side of 101 expects a layer side of 51.
    const bool fits = halfResolution ? (fullWidth + 1) / 2 == layer.width() && (fullHeight + 1) / 2 == layer.height()
                                     : fullWidth == layer.width() && fullHeight == layer.height();
    const SharpGeometry full{fullWidth, fullHeight, {centre.x * factor, centre.y * factor}, scale * factor, time};
    for (const RingStyle& style : ringStyles) {
        const bool blurred = style.blurRadius > 0;
        const bool shadowed = style.shadowColor.alpha > 0;
        if (!blurred && !shadowed) continue;
        const double turn = turnOf(style, motion);
        // preparedStroke returns null for blurred rings, so only the shadows of sharp rings reuse
        // the prepared masks.
        if (const CoverageMask* sharp = fits ? preparedStroke(style, full) : nullptr) {
            if (halfResolution) {
                mask_.halveFrom(*sharp);
            } else {
                mask_.copyCoverage(*sharp);
            }
        } else {
            // Fallback: stroked at the layer's own size, centre and scale.
            stroke(style, centre, scale, turn, time.t, mask_, layer.width(), layer.height());
        }
        if (blurred) {
            blur(style.blurRadius);
            // Painting comes before the shadow steps because those change mask_ in place.
            paint(layer, mask_, style, centre, turn);
        }
        if (shadowed) {
            // The shadow is a blurred, tinted copy of the ring as it is drawn
            // (with its opacity and, for a gradient, the gradient's own alpha).
            if (style.paint == RingPaint::highlightGradient) {
                layer.multiplyByGradientAlpha(mask_, highlightGradient(), centre, turn);
            }
            mask_.scale(static_cast<float>(style.opacity));
            blur(style.shadowRadius);
            layer.over(mask_, style.shadowColor);
        }
    }
}

void ShieldAuraRings::drawSharpRings(AuraLayer& layer, Point centre, double scale, shieldAura::AuraTime time) {
    using namespace shieldAura;
    const SharpGeometry geometry{layer.width(), layer.height(), centre, scale, time};
    // A caller that skipped prepareSharpRings, or prepared for another geometry, gets the strokes
    // made here.
    if (!prepared_ || !(*prepared_ == geometry)) prepareSharpRings(layer.width(), layer.height(), centre, scale, time);
    const AuraMotion motion = auraMotion(time);
    for (std::size_t i = 0; i < ringStyles.size(); ++i) {
        const RingStyle& style = ringStyles[i];
        if (style.blurRadius > 0) continue;
        paint(layer, sharpMasks_[i], style, centre, turnOf(style, motion));
    }
}

}  // namespace wraithly
