#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "Runtime/AsyncStream.hpp"
#include "Runtime/Clock.hpp"
#include "Runtime/PeriodicTimer.hpp"
#include "Runtime/TestClock.hpp"
#include "Support/Tasks.hpp"

using namespace wraithly;
using namespace std::chrono_literals;

namespace {

struct PeriodicCase {
    Duration previousDue, now, expected;
};

TEST(PeriodicTimer, NextDueKeepsTheGrid) {
    const Duration interval = 10ms;
    const PeriodicCase cases[] = {
        {0ms, 5ms, 10ms},    // on time: one interval later
        {0ms, 10ms, 10ms},   // due exactly now: not late
        {0ms, 12ms, 10ms},   // late by less than an interval: k = 1, at once
        {0ms, 35ms, 30ms},   // three intervals behind: one tick at once on the grid
        {20ms, 71ms, 70ms},  // from a later grid point: k = ceil(41 / 10) = 5
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PeriodicTimer::nextDue(Instant{c.previousDue}, Instant{c.now}, interval).sinceOrigin, c.expected)
            << "previous " << c.previousDue.count() << " now " << c.now.count();
    }
}

Task<void> tick(PeriodicTimer& timer, std::shared_ptr<TestClock> clock, std::vector<Duration>& ticks) {
    for (;;) {
        co_await timer.next();
        ticks.push_back(clock->now().sinceOrigin);
    }
}

TEST(PeriodicTimer, FirstTickAfterOneIntervalAndOneTickAfterAStall) {
    RunLoop loop;
    auto clock = std::make_shared<TestClock>(loop);
    const Duration frame = 16'666'667ns;
    PeriodicTimer timer(clock, frame);
    std::vector<Duration> ticks;
    auto task = test_support::start(loop, tick(timer, clock, ticks));
    loop.runUntilIdle();
    EXPECT_TRUE(ticks.empty()) << "no tick at time zero";
    clock->advance(frame);
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_EQ(ticks[0], frame);

    // The loop is blocked for 3.5 frames while the tick due at 2 frames sleeps:
    // that tick comes late, the next due time catches up to the grid point at
    // 4 frames and comes at once; the tick at 3 frames is dropped.
    clock->stall(frame * 3 + frame / 2);
    ASSERT_EQ(ticks.size(), 3u);
    EXPECT_EQ(ticks[1], frame * 4 + frame / 2);
    EXPECT_EQ(ticks[2], frame * 4 + frame / 2);
    // Then the grid again: the next tick at 5 frames.
    clock->advance(frame);
    ASSERT_EQ(ticks.size(), 4u);
    EXPECT_EQ(ticks[3], frame * 5);

    task.cancel();
    loop.runUntilIdle();
    EXPECT_TRUE(*task.done);
    EXPECT_FALSE(*task.error) << "a cancelled timer ends quietly";
    EXPECT_EQ(clock->sleeperCount(), 0u);
}

Task<void> drain(AsyncStream<int>& stream, std::vector<int>& seen, bool& ended) {
    while (auto element = co_await stream.next()) seen.push_back(*element);
    ended = true;
}

TEST(AsyncStream, NewestBufferingKeepsOnlyTheNewestUnreadElement) {
    RunLoop loop;
    auto [stream, continuation] = AsyncStream<int>::make(StreamBuffering::bufferingNewest);
    continuation.yield(1);
    continuation.yield(2);
    continuation.yield(3);
    std::vector<int> seen;
    bool ended = false;
    auto task = test_support::start(loop, drain(stream, seen, ended));
    loop.runUntilIdle();
    EXPECT_EQ(seen, std::vector<int>{3});
    continuation.yield(4);
    continuation.finish();
    loop.runUntilIdle();
    EXPECT_EQ(seen, (std::vector<int>{3, 4}));
    EXPECT_TRUE(ended);
}

TEST(AsyncStream, UnboundedKeepsEveryElementAndFinishedStreamsEndAtOnce) {
    RunLoop loop;
    auto [stream, continuation] = AsyncStream<int>::make(StreamBuffering::unbounded);
    for (int i = 1; i <= 3; ++i) continuation.yield(i);
    continuation.finish();
    continuation.yield(9);  // after the end: ignored
    std::vector<int> seen;
    bool ended = false;
    test_support::start(loop, drain(stream, seen, ended));
    loop.runUntilIdle();
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(ended);

    auto finished = AsyncStream<int>::finished();
    std::vector<int> none;
    bool finishedEnded = false;
    test_support::start(loop, drain(finished, none, finishedEnded));
    loop.runUntilIdle();
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(finishedEnded);
}

TEST(AsyncStream, CancellingTheReaderRunsTheTerminationHandlerOnce) {
    RunLoop loop;
    auto [stream, continuation] = AsyncStream<int>::make(StreamBuffering::bufferingNewest);
    std::vector<StreamTermination> terminations;
    continuation.setOnTermination([&](StreamTermination why) { terminations.push_back(why); });
    std::vector<int> seen;
    bool ended = false;
    auto task = test_support::start(loop, drain(stream, seen, ended));
    loop.runUntilIdle();
    task.cancel();
    loop.runUntilIdle();
    EXPECT_TRUE(*task.done);
    EXPECT_FALSE(ended) << "a cancelled read does not look like the end of the stream";
    continuation.finish();
    ASSERT_EQ(terminations.size(), 1u);
    EXPECT_EQ(terminations[0], StreamTermination::cancelled);
}

TEST(AsyncStream, DroppingTheStreamEndsIt) {
    std::vector<StreamTermination> terminations;
    {
        auto [stream, continuation] = AsyncStream<int>::make();
        continuation.setOnTermination([&](StreamTermination why) { terminations.push_back(why); });
    }
    EXPECT_EQ(terminations, std::vector<StreamTermination>{StreamTermination::cancelled});
}

Task<void> sleepThen(AnyClock clock, Duration d, bool& woke) {
    co_await clock->sleepFor(d);
    woke = true;
}

TEST(SystemClocks, SleepOnTheRealClockThroughTheRunLoop) {
    RunLoop loop;
    for (auto clock : {makeContinuousClock(loop), makeSuspendingClock(loop)}) {
        bool woke = false;
        const Instant start = clock->now();
        test_support::start(loop, sleepThen(clock, 20ms, woke));
        EXPECT_TRUE(loop.runUntil([&] { return woke; }, 30s));
        EXPECT_GE(clock->now() - start, 20ms);
    }
}

// Hands everything to a run loop, and tells how many of the timers set
// through it the loop still holds: each timer's job carries a token, which
// goes when the loop lets go of the job (the timer fired or was cancelled).
class HeldTimers final : public Scheduler {
public:
    explicit HeldTimers(RunLoop& loop) : loop_(loop) {}

    void post(Job job) override { loop_.post(std::move(job)); }
    TimerID scheduleAt(clockid_t clock, Duration deadline, Job job) override {
        auto token = std::make_shared<int>();
        tokens_.push_back(token);
        return loop_.scheduleAt(clock, deadline, [job = std::move(job), token] { job(); });
    }
    void cancelTimer(TimerID id) override { loop_.cancelTimer(id); }

    std::size_t held() const {
        return static_cast<std::size_t>(
            std::ranges::count_if(tokens_, [](const std::weak_ptr<int>& token) { return !token.expired(); }));
    }

private:
    RunLoop& loop_;
    std::vector<std::weak_ptr<int>> tokens_;
};

TEST(SystemClocks, CancelledSleepForgetsItsTimer) {
    RunLoop loop;
    HeldTimers timers(loop);
    auto clock = makeSuspendingClock(timers);
    bool woke = false;
    auto task = test_support::start(loop, sleepThen(clock, 1h, woke));
    EXPECT_EQ(timers.held(), 1u);
    task.cancel();
    loop.runUntilIdle();
    EXPECT_TRUE(*task.done);
    EXPECT_FALSE(woke);
    EXPECT_EQ(timers.held(), 0u);
}

}  // namespace
