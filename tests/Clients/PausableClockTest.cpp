/*
 * Tests PausableClock over a TestClock that moves only when advanced, and HauntingClockClient,
 * which pauses a continuous and a suspending clock together. Time passes only through
 * base->advance or loop.runUntilIdle, so each sleep's end is read off the base clock exactly. The
 * tests pin down that paused time is left out of now(), that a sleep caught by a pause finishes
 * only its remainder after the resume, and that repeated pauses or resumes change nothing. They
 * also check that a cancelled sleeper leaves no waiter on the pausable clock and no sleeper on the
 * base clock.
 */
#include <gtest/gtest.h>

#include "Clients/HauntingClockClient.hpp"
#include "Clients/PausableClock.hpp"
#include "Runtime/TestClock.hpp"
#include "Support/Printers.hpp"
#include "Support/Tasks.hpp"

using namespace wraithly;
using namespace std::chrono_literals;

namespace {

struct Fixture {
    RunLoop loop;
    std::shared_ptr<TestClock> base = std::make_shared<TestClock>(loop);
    std::shared_ptr<PausableClock> clock = PausableClock::make(base);

    // Starts a sleep of `d` on `on` and records the base time it ends at.
    test_support::Started sleep(AnyClock on, Duration d, std::optional<Duration>& endedAt) {
        // A coroutine lambda without captures: every input is a parameter, so it lives in the
        // coroutine frame rather than in a temporary lambda object that is gone once start
        // returns.
        auto task = [](AnyClock on, Duration d, std::shared_ptr<TestClock> base,
                       std::optional<Duration>& endedAt) -> Task<void> {
            co_await on->sleepFor(d);
            // Read from the base clock, so time spent paused is part of the recorded end.
            endedAt = base->now().sinceOrigin;
        };
        return test_support::start(loop, task(on, d, base, endedAt));
    }
};

TEST(PausableClock, NowStandsStillWhilePausedAndContinuesWithoutAJump) {
    Fixture f;
    f.base->advance(5s);
    f.clock->setPaused(true);
    const Instant frozen = f.clock->now();
    f.base->advance(30s);
    EXPECT_EQ(f.clock->now(), frozen);
    f.clock->setPaused(true);  // a second pause keeps the first instant
    f.base->advance(30s);
    EXPECT_EQ(f.clock->now(), frozen);
    f.clock->setPaused(false);
    EXPECT_EQ(f.clock->now(), frozen);
    // Two advances of 30 s while paused give 60 s.
    EXPECT_EQ(f.clock->pausedDuration(), 60s);
    f.clock->setPaused(false);  // a resume while running changes nothing
    EXPECT_EQ(f.clock->pausedDuration(), 60s);
    f.base->advance(1s);
    // The clock resumes from the frozen instant, so one second of base time shows as frozen + 1s.
    EXPECT_EQ(f.clock->now(), frozen + 1s);
}

TEST(PausableClock, SleepCaughtByAPauseSleepsTheRemainderAfterTheResume) {
    Fixture f;
    std::optional<Duration> endedAt;
    auto task = f.sleep(f.clock, 10s, endedAt);
    f.base->advance(4s);
    f.clock->setPaused(true);
    f.base->advance(60s);
    EXPECT_FALSE(endedAt);
    f.clock->setPaused(false);
    f.base->advance(10s);
    ASSERT_TRUE(endedAt);
    // 4 s ran before the pause, then 60 s paused, then the remaining 6 s: 4 + 60 + 6 = 70.
    EXPECT_EQ(*endedAt, 70s);
    EXPECT_EQ(f.clock->waiterCount(), 0u);
}

TEST(PausableClock, PastDeadlineReturnsAtOnceWhileRunningAndAfterTheResumeWhilePaused) {
    Fixture f;
    std::optional<Duration> endedAt;
    // A zero-length sleep needs only the loop to run, with no advance of the base clock.
    f.sleep(f.clock, 0s, endedAt);
    f.loop.runUntilIdle();
    EXPECT_EQ(endedAt, Duration(0));

    endedAt.reset();
    f.clock->setPaused(true);
    // Even an already past deadline waits while paused, and then ends at the resume, at base time
    // 3 s.
    f.sleep(f.clock, -1s, endedAt);
    f.base->advance(3s);
    EXPECT_FALSE(endedAt);
    EXPECT_EQ(f.clock->lastWaiterID(), 1u) << "the first waiter of a clock gets identifier 1";
    f.clock->setPaused(false);
    f.loop.runUntilIdle();
    EXPECT_EQ(endedAt, Duration(3s));
}

TEST(PausableClock, OneResumeReleasesEverySleeper) {
    Fixture f;
    f.clock->setPaused(true);
    std::optional<Duration> a, b, c;
    f.sleep(f.clock, 1s, a);
    f.sleep(f.clock, 2s, b);
    f.sleep(f.clock, 2s, c);
    f.loop.runUntilIdle();
    EXPECT_EQ(f.clock->waiterCount(), 3u);
    f.base->advance(10s);
    f.clock->setPaused(false);
    f.base->advance(2s);
    // Each sleeper needs its full length after the 10 s pause: 10 + 1 = 11 and 10 + 2 = 12.
    EXPECT_EQ(a, Duration(11s));
    EXPECT_EQ(b, Duration(12s));
    EXPECT_EQ(c, Duration(12s));
}

TEST(PausableClock, SleeperCancelledDuringAPauseEndsAtOnceAndLeavesNoWaiter) {
    Fixture f;
    f.clock->setPaused(true);
    std::optional<Duration> endedAt;
    auto task = f.sleep(f.clock, 1s, endedAt);
    f.loop.runUntilIdle();
    ASSERT_EQ(f.clock->waiterCount(), 1u);
    task.cancel();
    f.loop.runUntilIdle();
    EXPECT_TRUE(*task.done);
    EXPECT_FALSE(*task.error) << "cancellation ends the sleep quietly";
    EXPECT_FALSE(endedAt);
    EXPECT_EQ(f.clock->waiterCount(), 0u);
    EXPECT_TRUE(f.clock->isPaused()) << "a cancelled sleeper leaves the pause alone";
}

TEST(PausableClock, SleeperCancelledDuringTheBaseSleepEnds) {
    Fixture f;
    std::optional<Duration> endedAt;
    auto task = f.sleep(f.clock, 5s, endedAt);
    f.base->advance(1s);
    task.cancel();
    f.loop.runUntilIdle();
    EXPECT_TRUE(*task.done);
    // Cancelling also withdraws the sleep the pausable clock placed on the base clock.
    EXPECT_EQ(f.base->sleeperCount(), 0u);
}

TEST(HauntingClock, PausesBothClocksAndASixtySecondSleepEndsNinetySecondsIn) {
    RunLoop loop;
    auto continuous = std::make_shared<TestClock>(loop);
    auto suspending = std::make_shared<TestClock>(loop);
    auto haunting = HauntingClockClient::make(continuous, suspending);
    // Pausing through the copy must pause the clocks that haunting hands out.
    auto copy = haunting;  // copies share the clocks

    std::optional<Duration> first, second;
    auto sleeper = [](AnyClock on, std::shared_ptr<TestClock> base, std::optional<Duration>& out) -> Task<void> {
        co_await on->sleepFor(60s);
        out = base->now().sinceOrigin;
    };
    test_support::start(loop, sleeper(haunting.continuousClock, continuous, first));
    test_support::start(loop, sleeper(haunting.suspendingClock, suspending, second));
    auto advanceBoth = [&](Duration d) {
        continuous->advance(d);
        suspending->advance(d);
    };
    advanceBoth(20s);
    copy.setPaused(true);
    copy.setPaused(true);
    const Instant c = haunting.continuousClock->now();
    const Instant s = haunting.suspendingClock->now();
    advanceBoth(30s);
    EXPECT_EQ(haunting.continuousClock->now(), c);
    EXPECT_EQ(haunting.suspendingClock->now(), s);
    haunting.setPaused(false);
    advanceBoth(40s);
    // 20 s ran before the pause, 30 s paused, then 40 s more: 60 running seconds end at base time
    // 20 + 30 + 40 = 90.
    EXPECT_EQ(first, Duration(90s));
    EXPECT_EQ(second, Duration(90s));
}

}  // namespace
