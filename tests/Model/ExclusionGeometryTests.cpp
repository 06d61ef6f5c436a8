#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Model/ExclusionGeometry.hpp"
#include "Model/SwarmLayout.hpp"
#include "Support/Printers.hpp"

namespace wraithly {
namespace {

constexpr double pi = std::numbers::pi;
constexpr double tolerance = 1e-9;

void expectNear(Point actual, Point expected, double tol = tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
}

TEST(PushOutsideExclusion, WithoutBoundsGoesRadiallyOut) {
    struct Case {
        const char* name;
        Point point;
        Vector fallback;
        Point expected;
    };
    const Point c{100, 100};
    const Case cases[] = {
        {"on the circle stays", {140, 100}, {0, 0}, {140, 100}},
        {"outside stays", {200, 300}, {0, 0}, {200, 300}},
        {"inside goes along its own direction", {100, 90}, {1, 0}, {100, 59.5}},
        {"on the centre goes along the fallback", {100, 100}, {0, -3}, {100, 59.5}},
        {"on the centre with a zero fallback goes right", {100, 100}, {0, 0}, {140.5, 100}},
        {"tiny own direction and fallback are skipped", {100 + 1e-7, 100}, {1e-7, 0}, {140.5, 100}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        expectNear(pushOutsideExclusion(k.point, c, k.fallback, std::nullopt, 40), k.expected);
    }
}

TEST(PushOutsideExclusion, WithBoundsTakesTheNearestCountingPlace) {
    // The pointer near the left edge: the point's own direction is pulled into
    // the inset display and no longer counts; the fallback ties with the place
    // straight above the pointer and wins as the earlier candidate.
    const Point result = pushOutsideExclusion({10, 450}, {20, 450}, {0, -40}, Rect{0, 0, 1440, 900}, 40);
    EXPECT_EQ(result, (Point{20, 409.5}));
}

TEST(PushOutsideExclusion, CornerPointerClampsTheCandidates) {
    // Pointer in the bottom-left corner of the inset: every place is pulled into
    // the inset and only those still at least R away count.
    const Point c{16, 16};
    const Point result = pushOutsideExclusion({10, 10}, c, {0, 0}, Rect{0, 0, 1440, 900}, 40);
    EXPECT_GE(distance(result, c), 40);
    EXPECT_GE(result.x, 16);
    EXPECT_GE(result.y, 16);
}

TEST(PushOutsideExclusion, NoCountingPlaceFallsBackToTheRadialPlace) {
    // A display of 100 x 100: the inset is 68 x 68, no place in it is 60 away
    // from its centre, so the radial place is returned outside the inset.
    const Point c{50, 50};
    expectNear(pushOutsideExclusion({40, 50}, c, {0, 0}, Rect{0, 0, 100, 100}, 60), {-10.5, 50});
}

TEST(PushOutsideExclusion, NullOrEmptyInsetUsesTheRadialPlace) {
    // The zero rectangle (no display found) and displays under 32 points across
    // have no inset: the point goes radially out and stays finite.
    const Rect displays[] = {Rect::zero(), Rect{0, 0, 20, 900}, Rect{0, 0, 1440, 31}, Rect{0, 0, 32, 900}};
    for (const Rect& display : displays) {
        const Point result = pushOutsideExclusion({510, 500}, {500, 500}, {0, 1}, display, 40);
        expectNear(result, {540.5, 500});
    }
}

TEST(ArcFits, ChecksEndsAndExtremePoints) {
    const Rect bounds{-50, -50, 100, 100};
    struct Case {
        const char* name;
        double start;
        double sweep;
        double radius;
        std::optional<Rect> bounds;
        bool fits;
    };
    const Case cases[] = {
        {"sweep 0 inside", 0.3, 0, 40, bounds, true},
        {"sweep 0 outside", 0.3, 0, 60, bounds, false},
        {"full turn inside", 0, 2 * pi, 50, bounds, true},
        {"full turn touching edges counts", 0, -2 * pi, 50, bounds, true},
        {"full turn beyond", 0, 2 * pi, 50.001, bounds, false},
        // The rightmost point lies beyond maxX although both ends are inside.
        {"rightmost point between ends", -0.1, 0.2, 50.2, bounds, false},
        {"rightmost point outside the quarter arc", 0.1, 0.2, 50.2, bounds, true},
        {"null bounds", 0, 0.5, 10, std::nullopt, false},
        {"empty bounds", 0, 0.5, 10, Rect{-50, -50, 0, 100}, false},
        {"NaN start", std::nan(""), 0.5, 10, bounds, false},
        {"infinite sweep", 0, INFINITY, 10, bounds, false},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(arcFits(k.start, k.sweep, k.radius, {0, 0}, k.bounds), k.fits) << k.name;
    }
    // Far from the origin: ends inside, but the top of the circle is not.
    const Rect narrow{0, 0, 200, 140};
    EXPECT_FALSE(arcFits(pi / 4, pi / 2, 50, {100, 100}, narrow));
    EXPECT_TRUE(arcFits(-pi / 4, -pi / 2, 50, {100, 100}, narrow));
}

TEST(SwarmLayout, FillsTheRingsInOrder) {
    EXPECT_TRUE(SwarmLayout::assignments(0).empty());
    EXPECT_TRUE(SwarmLayout::assignments(-3).empty());

    struct Case {
        int count;
        int ring0;
        int ring1;
        int ring2;
    };
    const Case cases[] = {{1, 1, 0, 0}, {7, 7, 0, 0}, {8, 7, 1, 0}, {21, 7, 14, 0}, {22, 7, 14, 1}, {64, 7, 14, 43}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.count);
        const auto slots = SwarmLayout::assignments(k.count);
        ASSERT_EQ(slots.size(), static_cast<std::size_t>(k.count));
        const int perRing[3] = {k.ring0, k.ring1, k.ring2};
        const double radii[3] = {40, 74, 108};
        const double speeds[3] = {0.35, -0.24, 0.18};
        std::size_t index = 0;
        for (int ring = 0; ring < 3; ++ring) {
            for (int i = 0; i < perRing[ring]; ++i, ++index) {
                EXPECT_EQ(slots[index].radius, radii[ring]);
                EXPECT_EQ(slots[index].speed, speeds[ring]);
                EXPECT_NEAR(slots[index].angle, i * (2 * pi / perRing[ring]) - pi / 2, 1e-12);
            }
        }
    }
    EXPECT_EQ(SwarmLayout::assignments(1)[0], (SwarmLayout::Assignment{-pi / 2, 40, 0.35}));
    EXPECT_EQ(SwarmLayout::assignments(22)[21], (SwarmLayout::Assignment{-pi / 2, 108, 0.18}));
}

}  // namespace
}  // namespace wraithly
