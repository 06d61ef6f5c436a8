// The live cursor client on the virtual desktop (one display, 1920 x 1080):
// samples, the visibility and activity streams, and their producers' end.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Clients/Live/LiveCursorClient.hpp"
#include "Clients/Live/LiveWindowClient.hpp"
#include "Clients/Live/QtScheduler.hpp"
#include "Clients/Live/LiveClientTestSupport.hpp"
#include "Platform/PointerLocation.hpp"
#include "Platform/X11Connection.hpp"

namespace wraithly {
namespace {

using namespace std::chrono_literals;
using test_support::await;
using test_support::displayedCursorIsBlank;
using test_support::movePointer;
using test_support::run;
using test_support::runEventLoop;
using test_support::selectsRawPointerMotion;
using test_support::StreamReader;
using test_support::waitUntil;

const Rect screenFrame{0, 0, 1920, 1080};

TEST(CountsAsActivity, AKeyWithinHalfASecondOrAMoveOfHalfAPoint) {
    constexpr double never = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double dx, dy, idle;
        bool active;
    };
    const Case cases[] = {
        {0, 0, never, false},    {0.4, 0, never, false},   {0.5, 0, never, true}, {0, -0.5, never, true},
        {0.3, 0.4, never, true}, {0.3, 0.3, never, false}, {0, 0, 0, true},       {0, 0, 0.5, true},
        {0, 0, 0.51, false},     {0, 0, -0.1, false},      {0, 0, nan, false},    {0.5, 0, nan, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(countsAsActivity(c.dx, c.dy, c.idle), c.active) << c.dx << "," << c.dy << " idle " << c.idle;
    }
}

class LiveCursorClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(connection.isOpen());
        ASSERT_TRUE(display.isOpen());
        cursor = std::make_shared<LiveCursor>(connection, ReduceMotionSetting::Sources{});
        client = liveCursorClient(scheduler, makeContinuousClock(scheduler), cursor);
        movePointer(1000, 700);
    }

    void TearDown() override {
        for (xcb_window_t window : windows) display.destroy(window);
        // Every polling task lets go of the cursor when it ends; wait for
        // that before the connection and the scheduler go.
        const std::weak_ptr<LiveCursor> watched = cursor;
        cursor.reset();
        client = CursorClient{};
        EXPECT_TRUE(waitUntil([&] { return watched.expired(); })) << "a polling task still runs";
        EXPECT_EQ(scheduler.pendingTimerCount(), 0u);
    }

    CursorSample sample() { return await(scheduler, client.sample()).value_or(CursorSample{-1, {}, {}, false}); }

    // Waits until the pointer is at the root point (x, y) as the client sees it.
    bool pointerSeenAt(int x, int y) {
        const Point expected{static_cast<double>(x), 1080.0 - y};
        return waitUntil([&] { return sample().position == expected; });
    }

    // Waits until no key went down for longer than `quiet`.
    bool keysQuietFor(double quiet) {
        return waitUntil([&] { return cursor->secondsSinceKeyDown() > quiet; }, 30s);
    }

    // A window with an invisible cursor in the top-left 400 x 400 of the screen.
    void showBlankCursorWindow() {
        windows.push_back(display.createWindow(0, 0, 400, 400, true, true));
        display.map(windows.back());
    }

    test_support::ScopedApplication application{test_support::ScopedApplication::Kind::gui};
    X11Connection connection;
    X11Connection queries;  // our own, to ask the server what it shows
    test_support::TestDisplay display;
    test_support::TimerCountingScheduler scheduler;
    std::shared_ptr<LiveCursor> cursor;
    CursorClient client;
    std::vector<xcb_window_t> windows;
};

TEST_F(LiveCursorClientTest, SampleFollowsThePointerInGlobalPoints) {
    struct Case {
        int x, y;
        Point global;
    };
    const Case cases[] = {
        {100, 100, {100, 980}},
        {0, 0, {0, 1080}},
        {1919, 1079, {1919, 1}},
        {960, 540, {960, 540}},
    };
    for (const Case& c : cases) {
        movePointer(c.x, c.y);
        ASSERT_TRUE(pointerSeenAt(c.x, c.y)) << c.x << "," << c.y;
        const double before = systemUptime();
        const CursorSample s = sample();
        const double after = systemUptime();
        EXPECT_EQ(s.position, c.global);
        EXPECT_EQ(s.displayFrame, screenFrame);
        EXPECT_TRUE(s.isVisible);
        EXPECT_GE(s.timestamp, before);
        EXPECT_LE(s.timestamp, after);
    }
}

TEST_F(LiveCursorClientTest, ReduceMotionIsTheDesktopSetting) {
    EXPECT_EQ(await(scheduler, client.reduceMotionEnabled()), false);

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile kdeglobals(folder.filePath(QStringLiteral("kdeglobals")));
    ASSERT_TRUE(kdeglobals.open(QIODevice::WriteOnly));
    kdeglobals.write("[KDE]\nAnimationDurationFactor=0\n");
    kdeglobals.close();
    auto reduced =
        std::make_shared<LiveCursor>(connection, ReduceMotionSetting::Sources{kdeglobals.fileName(), {}, {}});
    const CursorClient reducedClient = liveCursorClient(scheduler, makeContinuousClock(scheduler), reduced);
    EXPECT_EQ(await(scheduler, reducedClient.reduceMotionEnabled()), true);
}

TEST_F(LiveCursorClientTest, VisibilityYieldsTheFirstReadingAtOnceThenEachChange) {
    showBlankCursorWindow();
    ASSERT_TRUE(pointerSeenAt(1000, 700));
    ASSERT_TRUE(keysQuietFor(0.8));

    StreamReader<bool> reader(scheduler, client.visibilityChanges());
    EXPECT_EQ(reader.elements(), std::vector<bool>{true}) << "the first reading comes without waiting";

    movePointer(200, 200);
    ASSERT_TRUE(reader.waitForCount(2));
    EXPECT_FALSE(reader.elements()[1]);
    EXPECT_FALSE(sample().isVisible);

    movePointer(1000, 700);
    ASSERT_TRUE(reader.waitForCount(3));
    EXPECT_TRUE(reader.elements()[2]);
    EXPECT_TRUE(sample().isVisible);

    // A steady pointer yields nothing more.
    runEventLoop(400ms);
    EXPECT_EQ(reader.elements(), (std::vector<bool>{true, false, true}));
    EXPECT_FALSE(reader.received->ended);
}

TEST_F(LiveCursorClientTest, APointerHiddenRightAfterTypingStaysVisibleForSamplesAndStreams) {
    showBlankCursorWindow();
    ASSERT_TRUE(pointerSeenAt(1000, 700));
    ASSERT_TRUE(keysQuietFor(0.8));
    StreamReader<bool> reader(scheduler, client.visibilityChanges());

    // A key, then the pointer turns blank: it keeps counting as visible.
    run({"xdotool", "key", "shift", "mousemove", "200", "200"});
    ASSERT_TRUE(waitUntil([&] { return displayedCursorIsBlank(queries); }));
    EXPECT_TRUE(sample().isVisible);
    runEventLoop(900ms);
    EXPECT_TRUE(sample().isVisible);
    EXPECT_EQ(reader.elements(), std::vector<bool>{true});

    // Shown again, then blank with no key for a while: hidden, for both.
    movePointer(1000, 700);
    ASSERT_TRUE(waitUntil([&] { return !displayedCursorIsBlank(queries); }));
    EXPECT_TRUE(sample().isVisible);
    ASSERT_TRUE(keysQuietFor(0.8));
    movePointer(200, 200);
    ASSERT_TRUE(reader.waitForCount(2));
    EXPECT_EQ(reader.elements(), (std::vector<bool>{true, false}));
    EXPECT_FALSE(sample().isVisible);
}

TEST_F(LiveCursorClientTest, ActivityYieldsForPointerMovesAndKeyPressesOnly) {
    ASSERT_TRUE(pointerSeenAt(1000, 700));
    ASSERT_TRUE(keysQuietFor(0.6));
    StreamReader<Unit> reader(scheduler, client.activityChanges());
    runEventLoop(700ms);
    EXPECT_EQ(reader.count(), 0u) << "nothing happened";

    movePointer(1040, 700);
    ASSERT_TRUE(reader.waitForCount(1, 30s)) << "a pointer move";

    ASSERT_TRUE(keysQuietFor(0.6));
    runEventLoop(300ms);
    const std::size_t settled = reader.count();
    runEventLoop(600ms);
    EXPECT_EQ(reader.count(), settled) << "quiet again";

    run({"xdotool", "key", "shift"});
    ASSERT_TRUE(reader.waitForCount(settled + 1, 30s)) << "a key press";
    EXPECT_FALSE(reader.received->ended);
}

TEST_F(LiveCursorClientTest, EndingAStreamStopsItsPollingTask) {
    {
        AsyncStream<bool> visibility = client.visibilityChanges();
        AsyncStream<Unit> activity = client.activityChanges();
        EXPECT_EQ(scheduler.pendingTimerCount(), 2u) << "each producer sleeps until its next poll";
        runEventLoop(300ms);
        EXPECT_EQ(scheduler.pendingTimerCount(), 2u);
    }
    // Dropped: both sleeps are withdrawn and both tasks end.
    EXPECT_EQ(scheduler.pendingTimerCount(), 0u);

    // A reader that is cancelled ends its stream the same way.
    StreamReader<bool> reader(scheduler, client.visibilityChanges());
    ASSERT_EQ(reader.count(), 1u);
    reader.cancel();
    EXPECT_TRUE(waitUntil([&] { return reader.isDone(); }));
    EXPECT_FALSE(reader.received->ended);
    EXPECT_EQ(scheduler.pendingTimerCount(), 0u);
    // TearDown checks that no task holds the cursor any more.
}

TEST_F(LiveCursorClientTest, PollingTasksAreTheSchedulersBackgroundTasksAndEndWhenThoseAreCancelled) {
    StreamReader<bool> visibility(scheduler, client.visibilityChanges());
    StreamReader<Unit> activity(scheduler, client.activityChanges());
    EXPECT_EQ(scheduler.backgroundTasks().runningCount(), 2u);

    // As the program does when it quits: each poll finishes its stream and ends.
    scheduler.backgroundTasks().cancelAll();
    EXPECT_TRUE(waitUntil([&] { return scheduler.backgroundTasks().runningCount() == 0; }));
    EXPECT_TRUE(waitUntil([&] { return visibility.received->ended && activity.received->ended; }));
    EXPECT_EQ(scheduler.pendingTimerCount(), 0u);
    // TearDown checks that no task holds the cursor any more.
}

// While nothing changes, the producers sleep until the X server reports
// something: the visibility producer sets no timer off at all, the activity
// producer at most one a second (for pointers warped by programs, which send
// no raw motion). Counts of timers fired, never durations: a slow machine
// fires fewer.
TEST_F(LiveCursorClientTest, WhileNothingChangesTheVisibilityStreamSetsNoTimerOffYetSeesTheNextChange) {
    showBlankCursorWindow();
    ASSERT_TRUE(pointerSeenAt(1000, 700));
    ASSERT_TRUE(keysQuietFor(0.8));
    StreamReader<bool> reader(scheduler, client.visibilityChanges());
    ASSERT_EQ(reader.elements(), std::vector<bool>{true});

    const std::size_t fired = scheduler.firedTimerCount();
    runEventLoop(2s);
    EXPECT_EQ(scheduler.firedTimerCount(), fired) << "a timer woke the loop";

    movePointer(200, 200);
    ASSERT_TRUE(reader.waitForCount(2));
    EXPECT_FALSE(reader.elements()[1]);
    movePointer(1000, 700);
    ASSERT_TRUE(reader.waitForCount(3));
    EXPECT_TRUE(reader.elements()[2]);

    // After a long quiet, a key and then a blank pointer: typing, not hiding.
    runEventLoop(1500ms);
    run({"xdotool", "key", "shift"});
    movePointer(200, 200);
    ASSERT_TRUE(waitUntil([&] { return displayedCursorIsBlank(queries); }));
    EXPECT_TRUE(sample().isVisible);
    runEventLoop(300ms);
    EXPECT_EQ(reader.elements(), (std::vector<bool>{true, false, true}));
}

TEST_F(LiveCursorClientTest, WhileTheUserIsIdleTheActivityStreamWakesAtMostOnceASecond) {
    ASSERT_TRUE(pointerSeenAt(1000, 700));
    ASSERT_TRUE(keysQuietFor(0.6));
    StreamReader<Unit> reader(scheduler, client.activityChanges());
    ASSERT_TRUE(waitUntil([&] { return selectsRawPointerMotion(connection); })) << "waiting for the user";

    const std::size_t fired = scheduler.firedTimerCount();
    const auto start = std::chrono::steady_clock::now();
    runEventLoop(2500ms);
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
    EXPECT_LE(scheduler.firedTimerCount() - fired, static_cast<std::size_t>(seconds.count()) + 1);
    EXPECT_EQ(reader.count(), 0u);
    EXPECT_TRUE(selectsRawPointerMotion(connection));
}

TEST_F(LiveCursorClientTest, AfterALongIdleActivityStillComesForEveryKindOfInput) {
    struct Case {
        const char* what;
        std::vector<std::string> command;
    };
    // xdotool's relative moves go through the XTEST pointer and send raw
    // motion, as a mouse does; its absolute moves warp the pointer.
    const Case cases[] = {
        {"a device moves the pointer", {"xdotool", "mousemove_relative", "--", "6", "0"}},
        {"a program warps the pointer", {"xdotool", "mousemove", "900", "600"}},
        {"a key press", {"xdotool", "key", "shift"}},
    };
    ASSERT_TRUE(pointerSeenAt(1000, 700));
    StreamReader<Unit> reader(scheduler, client.activityChanges());
    for (const Case& c : cases) {
        ASSERT_TRUE(keysQuietFor(0.6)) << c.what;
        ASSERT_TRUE(waitUntil([&] { return selectsRawPointerMotion(connection); })) << c.what;
        runEventLoop(1500ms);
        const std::size_t before = reader.count();
        run(c.command);
        ASSERT_TRUE(reader.waitForCount(before + 1, 10s)) << c.what;
    }
    EXPECT_FALSE(reader.received->ended);
}

TEST(LiveClientsWithoutADisplay, DegradeToAVisiblePointerAtTheOriginAndNoWindows) {
    test_support::ScopedApplication application{test_support::ScopedApplication::Kind::gui};
    X11Connection closed(":987654");
    ASSERT_FALSE(closed.isOpen());
    QtScheduler scheduler;
    auto cursor = std::make_shared<LiveCursor>(closed, ReduceMotionSetting::Sources{});
    {
        const CursorClient client = liveCursorClient(scheduler, makeContinuousClock(scheduler), cursor);
        const auto s = await(scheduler, client.sample());
        ASSERT_TRUE(s);
        EXPECT_EQ(s->position, Point::zero());
        EXPECT_EQ(s->displayFrame, Rect::zero());
        EXPECT_TRUE(s->isVisible);

        StreamReader<bool> visibility(scheduler, client.visibilityChanges());
        StreamReader<Unit> activity(scheduler, client.activityChanges());
        runEventLoop(600ms);
        EXPECT_EQ(visibility.elements(), std::vector<bool>{true});
        EXPECT_EQ(activity.count(), 0u);

        const WindowClient windows = liveWindowClient(scheduler, closed);
        EXPECT_EQ(await(scheduler, windows.environment(screenFrame)), SpawnEnvironment::empty());
    }
    const std::weak_ptr<LiveCursor> watched = cursor;
    cursor.reset();
    EXPECT_TRUE(waitUntil([&] { return watched.expired(); }));
}

}  // namespace
}  // namespace wraithly
