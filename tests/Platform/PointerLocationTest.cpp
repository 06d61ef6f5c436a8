// The pointer's global position and the display that holds it.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

#include "Platform/PointerLocation.hpp"
#include "Platform/X11Connection.hpp"
#include "Support/X11Session.hpp"

namespace wraithly {
namespace {

using test_support::movePointer;
using test_support::waitUntil;

TEST(DisplayFrameContaining, PicksTheContainingThenTheNearestDisplay) {
    const Rect left{0, 0, 1000, 800};
    const Rect right{1200, 0, 1000, 800};  // a 200-point gap between the two
    const Rect above{0, 800, 1000, 600};
    const std::vector<Rect> frames{left, right, above};
    struct Case {
        const char* what;
        Point point;
        Rect frame;
    };
    // Frames are half-open: the minimum edges belong to a display, the maximum edges do not. A
    // point outside every frame goes to the nearest by distance to the clamped point, with ties
    // going to the earlier frame. For (1160, 400) the distances are 160 to the left display and 40
    // to the right. For (2300, 1300) the right display's corner (2200, 800) is about 510 away, and
    // the nearest point of the one above, (1000, 1300), is 1300 away.
    const Case cases[] = {
        {"inside the primary", {10, 10}, left},
        {"inside the second", {1500, 400}, right},
        {"the minimum edges belong to the display", {1200, 0}, right},
        {"the right edge lies outside, at distance 0", {1000, 100}, left},
        {"between displays, nearer the left", {1050, 400}, left},
        {"between displays, nearer the right", {1160, 400}, right},
        {"between displays at equal distance: the earlier", {1100, 400}, left},
        {"the top edge of the left display lies in the one above", {500, 800}, above},
        {"the top edge of the right display: itself, at distance 0", {1500, 800}, right},
        {"far below: the nearest", {1800, -500}, right},
        {"far up the right: nearest by clamping", {2300, 1300}, right},
    };
    for (const Case& c : cases) EXPECT_EQ(displayFrameContaining(c.point, frames), c.frame) << c.what;
}

TEST(DisplayFrameContaining, OneOrNoDisplay) {
    const Rect only{0, 0, 1920, 1080};
    // A single display is chosen wherever the point lies, even far outside it or on its maximum
    // corner.
    EXPECT_EQ(displayFrameContaining({5000, 5000}, {only}), only);
    EXPECT_EQ(displayFrameContaining({1920, 1080}, {only}), only);
    // No displays yield Rect::zero().
    EXPECT_EQ(displayFrameContaining({10, 10}, {}), Rect::zero());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A NaN point has no usable distance; the expected answer is the first frame.
    EXPECT_EQ(displayFrameContaining({nan, nan}, {only, Rect{1920, 0, 100, 100}}), only);
}

TEST(SystemUptime, AdvancesWithTheMonotonicClock) {
    // No more than the monotonic clock itself advanced around the two readings.
    const auto before = std::chrono::steady_clock::now();
    const double first = systemUptime();
    EXPECT_GT(first, 0);
    test_support::runEventLoop(std::chrono::milliseconds(20));
    const double second = systemUptime();
    const std::chrono::duration<double> around = std::chrono::steady_clock::now() - before;
    // 20 ms of running allows 5 ms of slack below. Above, the steady clock's own span around both
    // readings plus 1 ms bounds the difference.
    EXPECT_GE(second - first, 0.015);
    EXPECT_LE(second - first, around.count() + 0.001);
}

TEST(PointerLocation, ReadsThePointerMovedByAnotherClient) {
    X11Connection connection;
    ASSERT_TRUE(connection.isOpen());
    const DisplayLayout layout = readDisplayLayout(connection);
    struct Case {
        int x, y;
        Point global;
    };
    // X pointer coordinates count down from the top of the 1080-high screen, and global points
    // count up from the bottom. So y becomes 1080 − y: (100, 200) reads as (100, 880) and (0, 0)
    // as (0, 1080).
    const Case cases[] = {{100, 200, {100, 880}}, {1919, 1079, {1919, 1}}, {0, 0, {0, 1080}}, {960, 540, {960, 540}}};
    for (const Case& c : cases) {
        movePointer(c.x, c.y);
        // The move comes from another client, so the location is polled until it matches rather
        // than read once.
        const std::optional<Point> seen = test_support::readUntil(
            [&] { return readPointerLocation(connection, layout); }, [&](const auto& p) { return p == c.global; });
        EXPECT_EQ(seen, c.global) << c.x << "," << c.y;
        // EXPECT runs first so a mismatch is printed, then ASSERT stops before a missing reading
        // is dereferenced.
        ASSERT_TRUE(seen);
        // Even (0, 1080), on the frame's maximum edge, maps to the single 1920×1080 display at
        // distance 0.
        EXPECT_EQ(displayFrameContaining(*seen, layout.frames()), (Rect{0, 0, 1920, 1080}));
    }
}

}  // namespace
}  // namespace wraithly
