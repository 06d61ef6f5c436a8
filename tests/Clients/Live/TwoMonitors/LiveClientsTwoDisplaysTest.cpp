// The live cursor and window clients on two displays side by side (RandR
// monitors LEFT and RIGHT, 1920 x 1080 each).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "Clients/Live/LiveCursorClient.hpp"
#include "Clients/Live/LiveWindowClient.hpp"
#include "Clients/Live/QtScheduler.hpp"
#include "Clients/Live/LiveClientTestSupport.hpp"
#include "Platform/X11Connection.hpp"

namespace wraithly {
namespace {

using test_support::await;
using test_support::movePointer;
using test_support::waitUntil;

// Frames in X coordinates with the origin at the top left: the right display starts where the left
// one ends, at x 1920.
const Rect leftFrame{0, 0, 1920, 1080};
const Rect rightFrame{1920, 0, 1920, 1080};

class LiveClientsOnTwoDisplays : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(connection.isOpen()); }

    test_support::ScopedApplication application{test_support::ScopedApplication::Kind::gui};
    X11Connection connection;
    QtScheduler scheduler;
    // Members are initialised in declaration order, so the connection and scheduler exist before
    // the cursor and the clients that use them.
    std::shared_ptr<LiveCursor> cursor = std::make_shared<LiveCursor>(connection, ReduceMotionSetting::Sources{});
    CursorClient cursorClient = liveCursorClient(scheduler, makeContinuousClock(scheduler), cursor);
    WindowClient windowClient = liveWindowClient(scheduler, connection);
};

TEST_F(LiveClientsOnTwoDisplays, SampleGivesGlobalPointsAndTheDisplayUnderThePointer) {
    struct Case {
        int x, y;
        Point global;
        Rect frame;
    };
    // Global points flip y upward against the 1080-high displays: X y 300 becomes 780 and 1079
    // becomes 1, while x stays the same.
    const Case cases[] = {
        {2500, 300, {2500, 780}, rightFrame}, {100, 1079, {100, 1}, leftFrame},
        {1919, 0, {1919, 1080}, leftFrame},  // the top edge: the nearest display, the left one at distance 0
        {1920, 540, {1920, 540}, rightFrame}, {3839, 1079, {3839, 1}, rightFrame},
    };
    for (const Case& c : cases) {
        movePointer(c.x, c.y);
        std::optional<CursorSample> sample;
        // The pointer move reaches the client asynchronously, so sampling repeats until the
        // position matches.
        ASSERT_TRUE(waitUntil([&] {
            sample = await(scheduler, cursorClient.sample());
            return sample && sample->position == c.global;
        })) << c.x
            << "," << c.y;
        EXPECT_EQ(sample->displayFrame, c.frame) << c.x << "," << c.y;
        EXPECT_TRUE(sample->isVisible);
    }
}

TEST_F(LiveClientsOnTwoDisplays, WindowsCountForTheDisplayTheyAreOn) {
    // Placed at x 2100, inside the right display, which starts at 1920.
    test_support::ChildProcess xterm({"xterm", "-name", "wraithly-live-right", "-geometry", "80x24+2100+100"});
    ASSERT_TRUE(test_support::waitForWindowNamed("wraithly-live-right"));
    SpawnEnvironment right;
    ASSERT_TRUE(waitUntil([&] {
        right = await(scheduler, windowClient.environment(rightFrame)).value_or(SpawnEnvironment::empty());
        return right.windowFrames.size() == 1;
    }));
    EXPECT_EQ(right.windowFrames.front().x, 2100);
    // 980 is 1080 - 100: the window's top at X y 100, measured up from the bottom, with the same
    // flip as cursor points.
    EXPECT_EQ(right.windowFrames.front().maxY(), 980);
    // The left display holds no window, so its environment is exactly the empty one.
    EXPECT_EQ(await(scheduler, windowClient.environment(leftFrame)), SpawnEnvironment::empty());
}

}  // namespace
}  // namespace wraithly
