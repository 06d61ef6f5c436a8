/*
 * Checks displayIndex, which picks the display holding a global point or else the nearest one. It
 * also checks localPoint and localRect, which turn global points, with y growing upwards, into a
 * display's own top-left, y-down frame. A display owns its left and bottom edges, while its right
 * and top edges belong to the neighbour. Ties in distance go to the earlier display, and a point
 * that is not a number or is infinitely far falls to the first display.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "Overlay/Projection/DisplayGeometry.hpp"

namespace wraithly {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

const std::vector<DisplayGeometry> sideBySide{{1, {0, 0, 1440, 900}}, {2, {1440, 0, 1440, 900}}};
// Global y grows upwards, so the second stacked display is the upper one and owns y 900.
const std::vector<DisplayGeometry> stacked{{1, {0, 0, 1440, 900}}, {2, {0, 900, 1440, 900}}};
// Two displays with a gap between them: (0…100) and (200…300) on x.
const std::vector<DisplayGeometry> apart{{7, {0, 0, 100, 100}}, {3, {200, 0, 100, 100}}};

struct IndexCase {
    const char* name;
    // Held by pointer so the case table can name the shared lists without copying them.
    const std::vector<DisplayGeometry>* displays;
    Point point;
    // Empty only when there are no displays at all.
    std::optional<std::size_t> expected;
};

TEST(DisplayIndex, PicksTheContainingThenTheNearestDisplay) {
    const std::vector<DisplayGeometry> none;
    const std::vector<DisplayGeometry> one{{5, {0, 0, 1440, 900}}};
    // In apart, x 150 is 50 from each frame. Below both displays, dy 400 is also equal, so the
    // earlier display wins each tie.
    const IndexCase cases[] = {
        {"no displays", &none, {0, 0}, std::nullopt},
        {"one display, inside", &one, {10, 10}, 0},
        {"one display, far outside", &one, {-5000, 99999}, 0},
        {"one display, not a number", &one, {nan, nan}, 0},
        {"shared vertical edge belongs to the right", &sideBySide, {1440, 450}, 1},
        {"just left of the shared edge", &sideBySide, {1439.9, 450}, 0},
        {"right display's far edge is outside, nearest is the right", &sideBySide, {2880, 450}, 1},
        {"shared horizontal edge belongs to the upper", &stacked, {700, 900}, 1},
        {"just below the shared horizontal edge", &stacked, {700, 899.9}, 0},
        {"outside, nearer the second", &apart, {180, 50}, 1},
        {"outside, nearer the first", &apart, {120, 50}, 0},
        {"outside, equally near: the earlier display", &apart, {150, 50}, 0},
        {"outside, below both, equally near", &apart, {150, -400}, 0},
        {"not a number keeps the first display", &apart, {nan, 50}, 0},
        {"infinitely far right", &apart, {std::numeric_limits<double>::infinity(), 50}, 0},
    };
    for (const IndexCase& c : cases) {
        EXPECT_EQ(displayIndex(c.point, *c.displays), c.expected) << c.name;
    }
}

TEST(DisplayIndex, NearestUsesSquaredDistanceToTheFrameNotToItsCentre) {
    // A tall display whose centre is far away but whose edge is close.
    const std::vector<DisplayGeometry> displays{{1, {0, 0, 100, 100}}, {2, {150, -5000, 100, 10000}}};
    // From (130, 200) the first frame is 30² + 100² = 10900 away and the second only 20² = 400.
    // Measured by centres, the first would win (28900 against 44900).
    EXPECT_EQ(displayIndex({130, 200}, displays), 1u);
}

TEST(LocalCoordinates, MeasureFromTheTopLeftWithYDownwards) {
    struct Case {
        Rect frame;
        Point global;
        Point local;
    };
    // local.y is frame.y + height - global.y. In the second frame, -200 + 1080 - 780 = 100. Points
    // outside the frame give negative or overlarge locals, which are not clamped.
    const Case cases[] = {
        {{0, 0, 1440, 900}, {100, 800}, {100, 100}},
        {{1440, -200, 1920, 1080}, {1540, 780}, {100, 100}},
        {{0, 0, 1440, 900}, {-20, 950}, {-20, -50}},
        {{0, 0, 1440, 900}, {1500, -10}, {1500, 910}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(localPoint(c.global, c.frame), c.local) << c.global.x << "," << c.global.y;
    }
    // A rectangle's local top is measured from its global top edge: 900 - (300 + 250) = 350.
    EXPECT_EQ(localRect({200, 300, 400, 250}, {0, 0, 1440, 900}), (Rect{200, 350, 400, 250}));
    EXPECT_EQ(localRect({1500, 0, 100, 100}, {1440, -200, 1920, 1080}), (Rect{60, 780, 100, 100}));
}

}  // namespace
}  // namespace wraithly
