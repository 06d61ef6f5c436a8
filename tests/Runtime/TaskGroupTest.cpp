// Tasks run outside the store, kept in a group: they leave it when they end,
// and cancelling the group ends every one of them (sleeping or reading a
// stream) once the loop has run their resumptions, releasing what they hold.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "Runtime/AsyncStream.hpp"
#include "Runtime/IssueReporter.hpp"
#include "Runtime/TaskGroup.hpp"
#include "Runtime/TestClock.hpp"

using namespace wraithly;
using namespace std::chrono_literals;

namespace {

// Sleeps for ever (an hour at a time), holding `held` while it runs.
Task<void> sleepForever(std::shared_ptr<TestClock> clock, std::shared_ptr<int> held) {
    for (;;) {
        co_await clock->sleepFor(1h);
        ++*held;
    }
}

// Reads the stream to its end, holding `held` while it runs.
Task<void> readToTheEnd(AsyncStream<int> stream, std::shared_ptr<int> held) {
    for (;;) {
        const auto element = co_await stream.next();
        if (!element) break;
        *held += *element;
    }
}

Task<void> failAfterASleep(std::shared_ptr<TestClock> clock) {
    co_await clock->sleepFor(1s);
    throw std::runtime_error("gave up");
}

TEST(TaskGroup, CancellingEndsEveryTaskOnceTheLoopHasRunTheirResumptions) {
    RunLoop loop;
    auto clock = std::make_shared<TestClock>(loop);
    auto held = std::make_shared<int>(0);
    TaskGroup group(loop);
    group.start(sleepForever(clock, held));
    auto [stream, continuation] = AsyncStream<int>::make();
    group.start(readToTheEnd(std::move(stream), held));
    loop.runUntilIdle();
    clock->advance(2h);
    continuation.yield(5);
    loop.runUntilIdle();
    EXPECT_EQ(*held, 7) << "both tasks ran";
    EXPECT_EQ(group.runningCount(), 2u);

    group.cancelAll();
    EXPECT_EQ(group.runningCount(), 2u) << "a cancelled task ends at its next resumption";
    loop.runUntilIdle();
    EXPECT_EQ(group.runningCount(), 0u);
    EXPECT_EQ(clock->sleeperCount(), 0u);
    EXPECT_EQ(held.use_count(), 1) << "the tasks' frames are gone";
    continuation.yield(1);  // the reader has gone: ignored
    EXPECT_EQ(*held, 7);
}

TEST(TaskGroup, ATaskLeavesTheGroupWhenItEndsByItselfOrAloneIsCancelled) {
    RunLoop loop;
    auto clock = std::make_shared<TestClock>(loop);
    TaskGroup group(loop);
    group.start(ready());
    EXPECT_EQ(group.runningCount(), 0u) << "ended before start returned";

    const auto sleeper = group.start(sleepForever(clock, std::make_shared<int>(0)));
    group.start(failAfterASleep(clock));
    EXPECT_EQ(group.runningCount(), 2u);
    const auto issues = collectIssues([&] { clock->advance(1s); });
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0].message, "A background task ended with an error: gave up");
    EXPECT_EQ(group.runningCount(), 1u);

    sleeper->cancel();
    loop.runUntilIdle();
    EXPECT_EQ(group.runningCount(), 0u);
}

TEST(TaskGroup, ATaskThatEndsAfterTheGroupHasGoneEndsQuietly) {
    RunLoop loop;
    auto clock = std::make_shared<TestClock>(loop);
    {
        TaskGroup group(loop);
        group.start(sleepForever(clock, std::make_shared<int>(0)));
        group.cancelAll();
    }
    loop.runUntilIdle();
    EXPECT_EQ(clock->sleeperCount(), 0u);
}

}  // namespace
