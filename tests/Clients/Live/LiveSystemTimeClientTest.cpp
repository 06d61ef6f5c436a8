// The live system time client on stand-in zone files and short "days".
#include <gtest/gtest.h>

#include <QFile>

#include <cstdio>
#include <memory>

#include "Clients/Live/LiveSystemTimeClient.hpp"
#include "Clients/Live/QtScheduler.hpp"
#include "Clients/Live/LiveClientTestSupport.hpp"
#include "Support/StandInFiles.hpp"

namespace wraithly {
namespace {

using namespace std::chrono_literals;
using test_support::runEventLoop;
using test_support::StreamReader;
using test_support::waitUntil;

using test_support::realtimeIn;

class LiveSystemTimeClientTest : public test_support::StandInZoneFiles {
protected:
    // The stand-in zone files; the day ends far in the future.
    SystemTimeWatcher::Options options() const {
        SystemTimeWatcher::Options result;
        result.timeZonePaths = timeZonePaths();
        result.nextDayBoundary = [](timespec now) { return timespec{now.tv_sec + 86400, 0}; };
        return result;
    }

    // Days 100 ms long; `armed` counts how often the watcher asked for the next boundary.
    SystemTimeWatcher::Options shortDays(std::shared_ptr<int> armed) const {
        SystemTimeWatcher::Options result = options();
        result.nextDayBoundary = [armed](timespec) {
            ++*armed;
            return realtimeIn(100ms);
        };
        return result;
    }

    test_support::ScopedApplication application;
    QtScheduler scheduler;
};

TEST_F(LiveSystemTimeClientTest, YieldsOnceForEachTimeZoneChangeAndGoesOn) {
    const SystemTimeClient client = liveSystemTimeClient(options());
    StreamReader<Unit> reader(scheduler, client.changes());
    runEventLoop(100ms);
    EXPECT_EQ(reader.count(), 0u);

    replace("timezone", "Asia/Tokyo\n");
    ASSERT_TRUE(reader.waitForCount(1));
    runEventLoop(150ms);
    EXPECT_EQ(reader.count(), 1u);

    replace("localtime", "zone B");
    ASSERT_TRUE(reader.waitForCount(2));
    EXPECT_FALSE(reader.received->ended) << "the stream never ends on its own";
}

TEST_F(LiveSystemTimeClientTest, DayBoundariesYield) {
    auto armed = std::make_shared<int>(0);
    const SystemTimeClient client = liveSystemTimeClient(shortDays(armed));
    StreamReader<Unit> reader(scheduler, client.changes());
    EXPECT_TRUE(reader.waitForCount(2, 30s));
}

TEST_F(LiveSystemTimeClientTest, EndingAStreamRemovesItsObserversOnly) {
    auto armedA = std::make_shared<int>(0);
    auto armedB = std::make_shared<int>(0);
    const SystemTimeClient clientA = liveSystemTimeClient(shortDays(armedA));
    const SystemTimeClient clientB = liveSystemTimeClient(shortDays(armedB));
    StreamReader<Unit> a(scheduler, clientA.changes());
    StreamReader<Unit> b(scheduler, clientB.changes());
    ASSERT_TRUE(a.waitForCount(1, 30s));
    ASSERT_TRUE(b.waitForCount(1, 30s));

    a.cancel();
    ASSERT_TRUE(waitUntil([&] { return a.isDone(); }));
    const int armedAtEnd = *armedA;
    const std::size_t receivedA = a.count();
    const std::size_t receivedB = b.count();
    // Two more days of the other stream: the ended one's would have come too.
    EXPECT_TRUE(b.waitForCount(receivedB + 2, 30s)) << "the other stream goes on";
    EXPECT_EQ(*armedA, armedAtEnd) << "the ended stream's day timer is gone";
    EXPECT_EQ(a.count(), receivedA);

    // A stream that is simply dropped stops its watcher as well.
    auto armedC = std::make_shared<int>(0);
    {
        AsyncStream<Unit> dropped = liveSystemTimeClient(shortDays(armedC)).changes();
        waitUntil([&] { return *armedC >= 2; }, 30s);
    }
    const int armedAtDrop = *armedC;
    EXPECT_GE(armedAtDrop, 2);
    runEventLoop(300ms);
    EXPECT_EQ(*armedC, armedAtDrop);
}

}  // namespace
}  // namespace wraithly
