/*
 * Checks PixelRect, an integer rectangle whose maxX and maxY lie one past its last pixel, covering
 * building from edges, emptiness, union, intersection and containment. It also checks subtract,
 * which splits a rectangle into the parts outside a hole, and coveredPixels, which turns a
 * floating-point rectangle into the pixels it touches within given bounds. coveredPixels clips
 * before converting, so NaN, infinite or huge values give no rectangle or a clipped one.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

#include "Picture/CoveredPixels.hpp"
#include "Picture/PixelRect.hpp"

namespace wraithly {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

TEST(PixelRect, EdgesAndSizeDescribeTheSameRectangle) {
    const PixelRect r = PixelRect::fromEdges(3, -2, 10, 5);
    // A width of 10 − 3 = 7 and a height of 5 − (−2) = 7 give an area of 49.
    EXPECT_EQ(r, (PixelRect{3, -2, 7, 7}));
    EXPECT_EQ(r.maxX(), 10);
    EXPECT_EQ(r.maxY(), 5);
    EXPECT_EQ(r.area(), 49);
}

TEST(PixelRect, ARectangleWithoutWidthOrHeightIsEmptyAndHoldsNoPixel) {
    const struct {
        const char* name;
        PixelRect rect;
        bool empty;
    } cases[] = {
        {"one pixel", {4, 4, 1, 1}, false},
        {"no width", {4, 4, 0, 3}, true},
        {"no height", {4, 4, 3, 0}, true},
        {"edges the wrong way round", PixelRect::fromEdges(6, 4, 2, 9), true},
        {"the default", PixelRect{}, true},
    };
    // Every case lies within this rectangle, so an empty one fails to intersect it only because it
    // holds no pixel.
    const PixelRect around{-100, -100, 200, 200};
    for (const auto& c : cases) {
        EXPECT_EQ(c.rect.isEmpty(), c.empty) << c.name;
        EXPECT_EQ(c.rect.area() == 0, c.empty) << c.name;
        EXPECT_EQ(c.rect.intersects(around), !c.empty) << c.name;
        EXPECT_EQ(around.intersects(c.rect), !c.empty) << c.name;
    }
}

TEST(PixelRect, UnionHoldsBothAndLeavesEmptyRectanglesOut) {
    const struct {
        const char* name;
        PixelRect a;
        PixelRect b;
        PixelRect expected;
    } cases[] = {
        {"apart", {0, 0, 2, 2}, {10, 5, 3, 1}, {0, 0, 13, 6}},
        {"overlapping", {0, 0, 5, 5}, {3, -2, 5, 4}, {0, -2, 8, 7}},
        {"one inside the other", {0, 0, 10, 10}, {2, 2, 3, 3}, {0, 0, 10, 10}},
        {"an empty one far away on the left", {50, 50, 0, 0}, {2, 2, 3, 3}, {2, 2, 3, 3}},
        {"an empty one far away on the right", {2, 2, 3, 3}, {-50, -50, 9, 0}, {2, 2, 3, 3}},
        {"both empty: the right one", {1, 1, 0, 0}, {7, 7, 0, 4}, {7, 7, 0, 4}},
    };
    // An empty rectangle adds nothing, even far away; when both are empty, the result is the
    // right-hand one.
    for (const auto& c : cases) EXPECT_EQ(c.a.united(c.b), c.expected) << c.name;
}

TEST(PixelRect, RectanglesThatOnlyTouchShareNoPixel) {
    const PixelRect r{0, 0, 4, 4};
    // These neighbours touch on the right, on the bottom, and at the top-left corner.
    for (const PixelRect& neighbour : {PixelRect{4, 0, 2, 4}, PixelRect{0, 4, 4, 2}, PixelRect{-2, -2, 2, 2}}) {
        EXPECT_FALSE(r.intersects(neighbour)) << neighbour.x << "," << neighbour.y;
        EXPECT_FALSE(r.intersection(neighbour)) << neighbour.x << "," << neighbour.y;
    }
    // Overlapping by one pixel in each direction leaves just (3, 3).
    EXPECT_EQ(r.intersection({3, 3, 4, 4}), (PixelRect{3, 3, 1, 1}));
    EXPECT_TRUE(r.contains({0, 0, 4, 4}));
    // This rectangle runs to x 5, past r's edge at 4.
    EXPECT_FALSE(r.contains({1, 1, 4, 1}));
}

TEST(PixelRect, SubtractLeavesEverythingOutsideTheHole) {
    const PixelRect r{0, 0, 10, 10};
    // A hole that misses r returns r as its only part.
    EXPECT_EQ(subtract(r, {20, 20, 5, 5}), std::vector<PixelRect>{r});
    EXPECT_TRUE(subtract(r, {-1, -1, 12, 12}).empty());
    const auto ring = subtract(r, {3, 3, 4, 4});
    int area = 0;
    for (const PixelRect& part : ring) {
        area += part.width * part.height;
        EXPECT_FALSE(part.intersection({3, 3, 4, 4})) << part.x << "," << part.y;
    }
    // The parts outside the 4 × 4 hole must add up to 100 − 16 = 84 pixels.
    EXPECT_EQ(area, 100 - 16);
}

TEST(PixelRect, CoveredPixelsClipBeforeConverting) {
    // The range 0.5 to 2.5 touches pixels 0, 1 and 2 on each axis.
    EXPECT_EQ(coveredPixels({0.5, 0.5, 2, 2}, 10, 10), (PixelRect{0, 0, 3, 3}));
    // Clipping to 10 × 10 comes first, so infinite sizes still give the whole area.
    EXPECT_EQ(coveredPixels({-1e300, -1e300, inf, inf}, 10, 10), (PixelRect{0, 0, 10, 10}));
    EXPECT_FALSE(coveredPixels({nan, 0, 5, 5}, 10, 10));
    // A rectangle starting at the right edge, x 10, covers no pixel.
    EXPECT_FALSE(coveredPixels({10, 0, 5, 5}, 10, 10));
    // Coordinates of 3e9 are beyond int range and outside the bounds, and they give no rectangle.
    EXPECT_FALSE(coveredPixels({3e9, 3e9, 5, 5}, 10, 10));
}

}  // namespace
}  // namespace wraithly
