/*
 * Turns the uniform fractions in EntranceRandomness into starting places for pests of three kinds:
 * a crack on the pointer's display, a side of a window, or a point just beyond a display edge.
 * Fractions are clamped to 0...1 by clampUnit or mapped to list indices by randomIndex. Only the
 * window entrance can fail, giving none when there are no windows or no side passes the placement
 * checks.
 */
#include "Model/EntranceMakers.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace wraithly {

namespace {

constexpr double largestRandomFraction = 0.999999;
constexpr double largestCrackMargin = 120;
constexpr double crackClearance = 140;
constexpr double crackAngleSpan = 44;
constexpr double crackAngleLowest = -22;
constexpr double windowSideOffset = 20;
constexpr double displayInset = 16;
constexpr double offscreenDistance = 16;

// Values at or below 0 (and NaN) give 0, values above 1 give 1.
double clampUnit(double u) {
    if (!(u > 0)) {
        return 0;
    }
    return u > 1 ? 1 : u;
}

}  // namespace

// `count` must be at least 1, and both callers here guard against 0. Clamping to 0.999999 keeps u
// = 1 within range: with count 4, u = 0.6 gives 2 and u = 1 gives 3.
int randomIndex(double u, int count) {
    if (!std::isfinite(u)) {
        return 0;
    }
    const double c = u <= 0 ? 0 : std::min(u, largestRandomFraction);
    const int i = static_cast<int>(std::floor(count * c));
    return std::min(i, count - 1);
}

EntranceStart makeCrackEntrance(const EntranceRandomness& randomness, const CursorSample& cursor) {
    const Rect& display = cursor.displayFrame;
    const Point pointer = cursor.position;
    const double w = display.width;
    const double h = display.height;
    // The margin is a quarter of the shorter side, capped at 120: a 1440×900 display gets 120, a
    // 300×200 one gets 50.
    const double m = std::min(0.25 * std::min(w, h), largestCrackMargin);

    Point center{display.minX() + m + clampUnit(randomness.anchorX) * (w - 2 * m),
                 display.minY() + m + clampUnit(randomness.anchorY) * (h - 2 * m)};
    // A center closer than 140 to the pointer moves to the inset corner farthest from it.
    if (distance(center, pointer) < crackClearance) {
        // The farthest corner of the display inset by the margin; among equally
        // far corners the first one wins.
        const std::array<Point, 4> corners{{
            {display.minX() + m, display.minY() + m},
            {display.maxX() - m, display.minY() + m},
            {display.minX() + m, display.maxY() - m},
            {display.maxX() - m, display.maxY() - m},
        }};
        center = corners[0];
        double farthest = distance(corners[0], pointer);
        for (std::size_t i = 1; i < corners.size(); ++i) {
            const double d = distance(corners[i], pointer);
            if (d > farthest) {
                center = corners[i];
                farthest = d;
            }
        }
    }

    const CrackEntrance crack{
        .angleDegrees = crackAngleSpan * clampUnit(randomness.edge) + crackAngleLowest,
        .center = center,
        .elapsed = 0,
        .seed = randomness.crackSeed,
    };
    return {PestEntrance::crack(crack), center};
}

std::optional<EntranceStart> makeWindowEntrance(const EntranceRandomness& randomness, const CursorSample& cursor,
                                                const std::vector<Rect>& windowFrames, double exclusionRadius) {
    if (windowFrames.empty()) {
        return std::nullopt;
    }
    const Rect& window =
        windowFrames[static_cast<std::size_t>(randomIndex(randomness.anchorX, static_cast<int>(windowFrames.size())))];
    const Point pointer = cursor.position;
    // t lies in 0.1...0.9, so the entry point stays off the window's corners.
    const double t = 0.1 + 0.8 * clampUnit(randomness.anchorY);
    const double yAlong = window.minY() + window.height * t;
    const double xAlong = window.minX() + window.width * t;
    const std::optional<Rect> allowed = cursor.displayFrame.insetBy(displayInset);

    struct Side {
        Point start;
        Point emergence;
    };
    // On each side, the start lies 20 points inside the window and the emergence point 20 points
    // outside it.
    const std::array<Side, 4> sides{{
        {{window.minX() + windowSideOffset, yAlong}, {window.minX() - windowSideOffset, yAlong}},  // left
        {{window.maxX() - windowSideOffset, yAlong}, {window.maxX() + windowSideOffset, yAlong}},  // right
        {{xAlong, window.minY() + windowSideOffset}, {xAlong, window.minY() - windowSideOffset}},  // bottom
        {{xAlong, window.maxY() - windowSideOffset}, {xAlong, window.maxY() + windowSideOffset}},  // top
    }};

    std::array<const Side*, 4> usable{};
    int usableCount = 0;
    for (const Side& side : sides) {
        // A side is usable only if its emergence point lies in the display inset by 16 and both of
        // its points are at least exclusionRadius from the pointer; the surviving sides keep their
        // list order.
        if (contains(allowed, side.emergence) && distance(side.start, pointer) >= exclusionRadius &&
            distance(side.emergence, pointer) >= exclusionRadius) {
            usable[static_cast<std::size_t>(usableCount++)] = &side;
        }
    }
    if (usableCount == 0) {
        return std::nullopt;
    }
    // The edge fraction picks among the usable sides only; the pest starts at the chosen inside
    // point.
    const Side& chosen = *usable[static_cast<std::size_t>(randomIndex(randomness.edge, usableCount))];
    return EntranceStart{PestEntrance::window({chosen.emergence, window}), chosen.start};
}

EntranceStart makeOffscreenEntrance(const EntranceRandomness& randomness, const Rect& displayFrame) {
    const Rect& d = displayFrame;
    // t lies in 0.05...0.95; each candidate start sits 16 points beyond one display edge, and the
    // edge fraction picks one of the four.
    const double t = 0.05 + 0.9 * clampUnit(randomness.anchorX);
    const std::array<Point, 4> starts{{
        {d.minX() - offscreenDistance, d.minY() + d.height * t},  // left
        {d.maxX() + offscreenDistance, d.minY() + d.height * t},  // right
        {d.minX() + d.width * t, d.minY() - offscreenDistance},   // bottom
        {d.minX() + d.width * t, d.maxY() + offscreenDistance},   // top
    }};
    return {PestEntrance::offscreen(), starts[static_cast<std::size_t>(randomIndex(randomness.edge, 4))]};
}

}  // namespace wraithly
