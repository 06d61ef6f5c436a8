// The live dependencies: one set of clocks shared by every copy, and the
// live values wired in.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <memory>

#include "Clients/Live/LiveDependencies.hpp"
#include "Clients/Live/QtScheduler.hpp"
#include "Clients/Live/SystemCalendar.hpp"
#include "Clients/PausableClock.hpp"
#include "Platform/LiveClientTestSupport.hpp"

namespace wraithly {
namespace {

using namespace std::chrono_literals;
using test_support::await;
using test_support::movePointer;
using test_support::waitUntil;

TEST(LiveDependencies, EveryCopySharesTheSameHauntingClocks) {
    test_support::ScopedApplication application{test_support::ScopedApplication::Kind::gui};
    QtScheduler scheduler;
    const Dependencies live = liveDependencies(scheduler);
    const Dependencies copy = live;  // what another reader is handed

    // Equal shared pointers show that the copy refers to the same clock objects, not to copies of
    // them.
    EXPECT_EQ(copy.hauntingClock.continuousClock, live.hauntingClock.continuousClock);
    EXPECT_EQ(copy.hauntingClock.suspendingClock, live.hauntingClock.suspendingClock);
    const auto continuous = std::dynamic_pointer_cast<PausableClock>(live.hauntingClock.continuousClock);
    const auto suspending = std::dynamic_pointer_cast<PausableClock>(live.hauntingClock.suspendingClock);
    ASSERT_TRUE(continuous && suspending);

    // Pausing through the copy must pause both clocks reached through the original, and unpausing
    // through the original must show through the copy.
    copy.hauntingClock.setPaused(true);
    EXPECT_TRUE(continuous->isPaused());
    EXPECT_TRUE(suspending->isPaused());
    live.hauntingClock.setPaused(false);
    EXPECT_FALSE(std::dynamic_pointer_cast<PausableClock>(copy.hauntingClock.continuousClock)->isPaused());
}

TEST(LiveDependencies, ClocksCalendarDatesAndIdentifiersAreTheSystems) {
    test_support::ScopedApplication application{test_support::ScopedApplication::Kind::gui};
    QtScheduler scheduler;
    const Dependencies live = liveDependencies(scheduler);

    // The general clock is the continuous one, while the continuous and suspending clocks are
    // distinct objects.
    EXPECT_EQ(live.clock, live.continuousClock);
    EXPECT_NE(live.continuousClock, live.suspendingClock);
    // Each clock's now() is compared with a raw system clock within half a second: CLOCK_BOOTTIME
    // keeps counting through system suspend, and CLOCK_MONOTONIC does not.
    const auto near = [](Instant instant, clockid_t clock) {
        return std::abs(seconds(instant.sinceOrigin - readClock(clock))) < 0.5;
    };
    EXPECT_TRUE(near(live.continuousClock->now(), CLOCK_BOOTTIME));
    EXPECT_TRUE(near(live.suspendingClock->now(), CLOCK_MONOTONIC));

    EXPECT_NE(std::dynamic_pointer_cast<const SystemCalendar>(live.calendar), nullptr);
    EXPECT_NEAR(live.now(), static_cast<double>(std::time(nullptr)), 2.0);
    // Two calls must give two different identifiers.
    EXPECT_NE(live.uuid(), live.uuid());

    // The live cursor and window clients are wired to this display.
    movePointer(500, 300);
    // Root (500, 300) on the 1080-pixel display is read back as global (500, 1080 − 300) = (500,
    // 780); the check is retried because the pointer move may not be seen at once.
    EXPECT_TRUE(waitUntil([&] {
        const auto sample = await(scheduler, live.cursorClient.sample());
        return sample && sample->position == Point{500, 780} && sample->displayFrame == Rect{0, 0, 1920, 1080};
    }));
    EXPECT_TRUE(await(scheduler, live.windowClient.environment(Rect{0, 0, 1920, 1080})));
    // The random client's jitter must lie in the closed range 0 to 1.
    const double jitter = live.randomClient.jitter();
    EXPECT_GE(jitter, 0);
    EXPECT_LE(jitter, 1);
}

}  // namespace
}  // namespace wraithly
