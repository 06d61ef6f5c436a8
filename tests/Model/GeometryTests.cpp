/*
 * Tests the plain geometry types. Rect edges come from origin and size, containment is half-open,
 * and intersection and inset return an optional rect. Point and Vector support simple arithmetic.
 * Null and zero-size rects are checked through the free contains and isEmpty helpers.
 */
#include <gtest/gtest.h>

#include "Model/Geometry.hpp"
#include "Support/Printers.hpp"

namespace wraithly {
namespace {

TEST(Rect, EdgesComeFromOriginAndSize) {
    const Rect r{10, -20, 30, 40};
    EXPECT_EQ(r.minX(), 10);
    EXPECT_EQ(r.maxX(), 40);
    EXPECT_EQ(r.minY(), -20);
    EXPECT_EQ(r.maxY(), 20);
}

TEST(Rect, ContainsIsHalfOpen) {
    const Rect r{0, 0, 10, 10};
    struct Case {
        Point p;
        bool inside;
    };
    // The rect holds its min edges but not its max edges, so points at x = 10 or y = 10 lie
    // outside.
    const Case cases[] = {
        {{0, 0}, true},       {{9.999, 9.999}, true}, {{10, 5}, false},  {{5, 10}, false},
        {{-0.001, 5}, false}, {{5, 5}, true},         {{10, 10}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r.contains(c.p), c.inside) << c.p.x << "," << c.p.y;
    }
    // A zero width or height holds no point, not even its own origin.
    EXPECT_FALSE((Rect{0, 0, 0, 10}.contains({0, 0})));
    EXPECT_FALSE((Rect{0, 0, 10, 0}.contains({0, 0})));
    EXPECT_FALSE(contains(std::nullopt, {0, 0}));
}

TEST(Rect, IntersectionIsNullWithoutOverlapAndEmptyWhenTouching) {
    const Rect a{0, 0, 100, 100};
    EXPECT_EQ(a.intersection({50, 50, 100, 100}), (Rect{50, 50, 50, 50}));
    EXPECT_EQ(a.intersection({-10, 20, 200, 10}), (Rect{0, 20, 100, 10}));
    EXPECT_EQ(a.intersection({200, 0, 10, 10}), std::nullopt);
    // Rects that only share an edge give a zero-width rect rather than null, and isEmpty treats
    // both as empty.
    const std::optional<Rect> touching = a.intersection({100, 0, 10, 10});
    EXPECT_TRUE(isEmpty(touching));
    EXPECT_TRUE(isEmpty(std::nullopt));
    EXPECT_FALSE(isEmpty(a));
}

TEST(Rect, InsetMovesEveryEdgeAndIsNullWhenTooSmall) {
    // Every edge moves in by 16, so each side shrinks by 32: 100 x 50 becomes 68 x 18. A 32-wide
    // rect is left with width 0, and a 31-wide one would go negative, so it gives null.
    EXPECT_EQ((Rect{0, 0, 100, 50}.insetBy(16)), (Rect{16, 16, 68, 18}));
    EXPECT_EQ((Rect{0, 0, 32, 50}.insetBy(16)), (Rect{16, 16, 0, 18}));
    EXPECT_TRUE(isEmpty(Rect{0, 0, 32, 50}.insetBy(16)));
    EXPECT_EQ((Rect{0, 0, 31, 50}.insetBy(16)), std::nullopt);
    EXPECT_EQ(Rect::zero().insetBy(16), std::nullopt);
    // A negative inset grows the rect by 16 on each side.
    EXPECT_EQ((Rect{10, 10, 20, 20}.insetBy(-16)), (Rect{-6, -6, 52, 52}));
}

TEST(PointAndVector, Arithmetic) {
    EXPECT_EQ((Point{1, 2} + Vector{3, 4}), (Point{4, 6}));
    EXPECT_EQ((Point{1, 2} - Point{4, 6}), (Vector{-3, -4}));
    EXPECT_EQ((Vector{-3, -4}.length()), 5);
    EXPECT_EQ(distance({0, 0}, {3, 4}), 5);
    EXPECT_EQ((Vector{1, 2} * 2), (Vector{2, 4}));
}

}  // namespace
}  // namespace wraithly
