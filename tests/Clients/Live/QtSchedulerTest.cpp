#include <gtest/gtest.h>

#include <vector>

#include "Clients/Live/QtScheduler.hpp"
#include "Platform/X11TestSupport.hpp"
#include "Runtime/Clock.hpp"
#include "Support/Tasks.hpp"

using namespace wraithly;
using namespace std::chrono_literals;

namespace {

using wraithly::test_support::ScopedApplication;
using wraithly::test_support::waitUntil;

TEST(QtScheduler, PostedJobsRunInOrderOnTheEventLoop) {
    ScopedApplication application;
    QtScheduler scheduler;
    std::vector<int> order;
    for (int i = 0; i < 5; ++i) scheduler.post([&order, i] { order.push_back(i); });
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
    QtScheduler scheduler;
    auto continuous = makeContinuousClock(scheduler);
    auto suspending = makeSuspendingClock(scheduler);
    std::vector<int> woke;
    const Instant start = suspending->now();
    test_support::start(scheduler, sleepThen(continuous, 60ms, woke, 3));
    test_support::start(scheduler, sleepThen(suspending, 20ms, woke, 1));
    test_support::start(scheduler, sleepThen(continuous, 40ms, woke, 2));
    auto cancelled = test_support::start(scheduler, sleepThen(suspending, 30ms, woke, 99));
    cancelled.cancel();
    EXPECT_TRUE(waitUntil([&] { return woke.size() == 3 && *cancelled.done; }));
    EXPECT_EQ(woke, (std::vector<int>{1, 2, 3}));
    EXPECT_GE(suspending->now() - start, 60ms);
    EXPECT_EQ(scheduler.pendingTimerCount(), 0u);
}

}  // namespace
