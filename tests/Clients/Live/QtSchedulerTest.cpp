/*
 * Checks the Qt-backed scheduler against a real event loop. Posted jobs must not run inside
 * post(), and must later run in the order they were posted. Sleeps on the continuous and the
 * suspending clocks, both built over one scheduler, must wake in deadline order across the two
 * clocks. A cancelled sleeper must never record its tag. At the end, the kernel's list of timerfds
 * opened during the test must show none still armed, which catches a pending timer that no
 * callback would reveal.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Clients/Live/QtScheduler.hpp"
#include "Runtime/Clock.hpp"
#include "Support/ProcessDescriptors.hpp"
#include "Support/Tasks.hpp"
#include "Support/X11Session.hpp"

using namespace wraithly;
using namespace std::chrono_literals;

namespace {

using wraithly::test_support::ScopedApplication;
using wraithly::test_support::waitUntil;

// How many of the timerfds made since `before` are armed, as the kernel
// tells. The scheduler keeps one per clock, armed for the earliest deadline
// while a timer is pending.
int armedTimerFdsSince(const std::vector<test_support::TimerFd>& before) {
    // Descriptors are matched by number only: a timerfd whose number already appears in `before`
    // is skipped, so timers held by the application or by earlier tests do not count.
    int armed = 0;
    for (const test_support::TimerFd& timer : test_support::timerFds()) {
        const bool old = std::ranges::any_of(before, [&](const auto& other) { return other.fd == timer.fd; });
        armed += !old && timer.armed;
    }
    return armed;
}

TEST(QtScheduler, PostedJobsRunInOrderOnTheEventLoop) {
    ScopedApplication application;
    QtScheduler scheduler;
    std::vector<int> order;
    for (int i = 0; i < 5; ++i) scheduler.post([&order, i] { order.push_back(i); });
    // post only queues each job and runs none of them in place, so order is still empty right
    // after the five posts.
    EXPECT_TRUE(order.empty());
    EXPECT_TRUE(waitUntil([&] { return order.size() == 5; }));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

Task<void> sleepThen(AnyClock clock, Duration d, std::vector<int>& woke, int tag) {
    co_await clock->sleepFor(d);
    woke.push_back(tag);
}

TEST(QtScheduler, TimersOnBothClocksFireInDeadlineOrderAndCancelledOnesNever) {
    ScopedApplication application;
    // Taken before the scheduler is built, so the scheduler's own timerfds are the ones counted as
    // new at the end.
    const std::vector<test_support::TimerFd> otherTimerFds = test_support::timerFds();
    QtScheduler scheduler;
    auto continuous = makeContinuousClock(scheduler);
    auto suspending = makeSuspendingClock(scheduler);
    std::vector<int> woke;
    const Instant start = suspending->now();
    // Started out of deadline order and mixing clocks: 20 ms (tag 1), 40 ms (tag 2), 60 ms (tag
    // 3). The expected order 1, 2, 3 therefore shows that wakes follow deadlines, not start order
    // or clock.
    test_support::start(scheduler, sleepThen(continuous, 60ms, woke, 3));
    test_support::start(scheduler, sleepThen(suspending, 20ms, woke, 1));
    test_support::start(scheduler, sleepThen(continuous, 40ms, woke, 2));
    // Its 30 ms deadline falls between tags 1 and 2, so a cancel that left the timer in place
    // would show 99 in the middle of woke.
    auto cancelled = test_support::start(scheduler, sleepThen(suspending, 30ms, woke, 99));
    cancelled.cancel();
    // Also waits for the cancelled task to finish, so its timer has been withdrawn before the
    // timerfds are checked.
    EXPECT_TRUE(waitUntil([&] { return woke.size() == 3 && *cancelled.done; }));
    EXPECT_EQ(woke, (std::vector<int>{1, 2, 3}));
    // The last sleeper needs 60 ms, so at least that much must have passed on the suspending
    // clock.
    EXPECT_GE(suspending->now() - start, 60ms);
    EXPECT_EQ(armedTimerFdsSince(otherTimerFds), 0) << "no timer is pending";
}

}  // namespace
