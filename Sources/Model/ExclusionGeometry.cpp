#include "Model/ExclusionGeometry.hpp"

#include <array>
#include <cmath>
#include <numbers>

namespace wraithly {

namespace {

constexpr double displayInset = 16;
constexpr double clearance = 0.5;
constexpr double shortestDirection = 1e-6;
constexpr int compassDirectionCount = 16;
// Places closer together than this in their distance to the point count as
// equally near, so that the rounding of the compass directions' sines and
// cosines does not decide ties that are exact in the geometry (a point on the
// centre is equally near to every place).
constexpr double tieTolerance = 1e-9;

struct CompassDirection {
    Vector v;
    double length;
    Vector unit;  // v / length, worked out once
};

// The sixteen unit vectors (cos t, sin t), t = i 2 pi / 16, with their
// computed lengths.
const std::array<CompassDirection, compassDirectionCount>& compassDirections() {
    static const std::array<CompassDirection, compassDirectionCount> directions = [] {
        std::array<CompassDirection, compassDirectionCount> result{};
        for (int i = 0; i < compassDirectionCount; ++i) {
            const double t = i * (2 * std::numbers::pi / compassDirectionCount);
            const Vector v{std::cos(t), std::sin(t)};
            const double length = v.length();
            result[static_cast<std::size_t>(i)] = {v, length, Vector{v.dx / length, v.dy / length}};
        }
        return result;
    }();
    return directions;
}

// Calls visit(unit) with the unit vector of every candidate direction that is
// long enough, in order, until visit returns true.
template <typename Visit>
void forEachCandidate(Vector own, Vector fallback, Visit&& visit) {
    auto offer = [&](Vector v) {
        const double length = v.length();
        if (!(length > shortestDirection)) {
            return false;
        }
        return visit(Vector{v.dx / length, v.dy / length});
    };
    if (offer(own) || offer(fallback)) {
        return;
    }
    for (const CompassDirection& direction : compassDirections()) {
        if (direction.length > shortestDirection && visit(direction.unit)) {
            return;
        }
    }
}

// Raised to the lower bound, then lowered to the upper one.
double clampToRange(double value, double lower, double upper) {
    const double raised = value < lower ? lower : value;
    return raised > upper ? upper : raised;
}

Point radialPlace(Point center, Vector unit, double distance) { return center + unit * distance; }

}  // namespace

Point pushOutsideExclusion(Point point, Point center, Vector fallback, const std::optional<Rect>& bounds,
                           double radius) {
    if (distance(point, center) >= radius) {
        return point;
    }
    const double placeDistance = radius + clearance;
    const Vector own = point - center;

    // A display too small to keep a 16-point margin (or the zero rectangle of a
    // pointer on no display) has no inset to clamp into: only radial places.
    const std::optional<Rect> inset = bounds ? bounds->insetBy(displayInset) : std::nullopt;
    if (!isEmpty(inset)) {
        // True for any realistic radius; rounding could only matter for radii
        // so large that 0.5 is lost next to them.
        const bool radialPlacesCount = placeDistance - radius >= 1e-6 * std::abs(radius);
        // When the whole circle of places lies inside the inset, no place is
        // clamped: every place is R + 0.5 from the centre, and the one along the
        // point's own direction is the nearest to the point (the others are at
        // least as far, well beyond the tie tolerance's rounding).
        const double ownLength = own.length();
        const double reach = placeDistance + 1e-6;
        if (radialPlacesCount && ownLength > shortestDirection && center.x - reach >= inset->minX() &&
            center.x + reach <= inset->maxX() && center.y - reach >= inset->minY() &&
            center.y + reach <= inset->maxY()) {
            return radialPlace(center, Vector{own.dx / ownLength, own.dy / ownLength}, placeDistance);
        }
        std::optional<Point> best;
        double bestDistance = 0;
        forEachCandidate(own, fallback, [&](Vector unit) {
            const Point radial = radialPlace(center, unit, placeDistance);
            const Point q{clampToRange(radial.x, inset->minX(), inset->maxX()),
                          clampToRange(radial.y, inset->minY(), inset->maxY())};
            // An unclamped place lies R + 0.5 from the centre and counts.
            if ((q == radial && radialPlacesCount) || distance(q, center) >= radius) {
                const double d = distance(q, point);
                if (!best || d < bestDistance - tieTolerance) {
                    best = q;
                    bestDistance = d;
                }
            }
            return false;
        });
        if (best) {
            return *best;
        }
    }

    Point place = point;
    forEachCandidate(own, fallback, [&](Vector unit) {
        place = radialPlace(center, unit, placeDistance);
        return true;
    });
    return place;
}

bool arcFits(double startAngle, double sweep, double radius, Point center, const std::optional<Rect>& bounds) {
    if (isEmpty(bounds) || !std::isfinite(startAngle) || !std::isfinite(sweep)) {
        return false;
    }
    const Rect& b = *bounds;
    auto fits = [&](double t) {
        const double x = center.x + radius * std::cos(t);
        const double y = center.y + radius * std::sin(t);
        return b.minX() <= x && x <= b.maxX() && b.minY() <= y && y <= b.maxY();
    };

    const double end = startAngle + sweep;
    if (!fits(startAngle) || !fits(end)) {
        return false;
    }
    constexpr double quarter = std::numbers::pi / 2;
    const double lo = std::fmin(startAngle, end);
    const double hi = std::fmax(startAngle, end);
    const double kLo = std::floor(lo / quarter);
    const double kHi = std::ceil(hi / quarter);
    if (kHi - kLo > 8 || kLo + 1 == kLo) {
        // More than a full turn (or angles too large to step through): the arc
        // passes every extreme point of the circle.
        for (int k = 0; k < 4; ++k) {
            if (!fits(k * quarter)) {
                return false;
            }
        }
        return true;
    }
    for (double k = kLo; k <= kHi; k += 1) {
        const double t = k * quarter;
        if (lo <= t && t <= hi && !fits(t)) {
            return false;
        }
    }
    return true;
}

}  // namespace wraithly
