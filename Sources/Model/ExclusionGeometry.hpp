#pragma once

#include <optional>

#include "Model/Geometry.hpp"

namespace wraithly {

// Moves a point that lies less than `radius` from `center` to just outside the
// circle (distance radius + 0.5). Candidate directions, in order: the point's
// own direction from the centre, `fallback`, then sixteen directions from +x
// counter-clockwise; vectors of length 1e-6 or less are skipped.
//
// With `bounds` (a display frame) each candidate place is pulled into the
// bounds inset by 16 and counts only when it is still at least `radius` from
// the centre; the counting place nearest to the point wins (earlier candidates
// win ties, distances within 1e-9 of each other counting as tied). Without
// bounds, or when no place counts (also when the inset bounds are null or
// empty), the first usable direction gives the place.
// A point at least `radius` from the centre comes back unchanged.
Point pushOutsideExclusion(Point point, Point center, Vector fallback, const std::optional<Rect>& bounds,
                           double radius);

// Whether the arc of the circle (`center`, `radius`) from `startAngle` over
// the signed `sweep` (radians) stays inside `bounds`, edges included. Tests
// both ends and every multiple of pi/2 between them. False for null or empty
// bounds and for non-finite angles.
bool arcFits(double startAngle, double sweep, double radius, Point center, const std::optional<Rect>& bounds);

}  // namespace wraithly
