#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "Overlay/XRender/AuraTimer.hpp"
#include "Support/AuraTimerTicks.hpp"
#include "Support/EventLoop.hpp"

namespace wraithly {
namespace {

using Clock = std::chrono::steady_clock;

using namespace std::chrono_literals;
using test_support::holdsQtTimer;
using test_support::runEventLoop;
using test_support::waitUntil;

// Each tick as the n-th since the latest restart and the time since that
// restart. A busy machine may make the steps between restarts, and the ticks,
// late; a tick never comes early: the n-th comes n whole intervals or more
// after the restart.
TEST(AuraTimer, RestartedMoreOftenThanItsIntervalItNeverTicksAndTicksOnceLeftAlone) {
    struct Tick {
        int sinceRestart;
        Clock::duration after;
    };
    std::vector<Tick> ticks;
    Clock::time_point restartedAt;
    int sinceRestart = 0;
    AuraTimer timer([&] { ticks.push_back({++sinceRestart, Clock::now() - restartedAt}); });
    const auto restart = [&] {
        restartedAt = Clock::now();
        sinceRestart = 0;
        timer.restart();
    };
    const auto neverEarly = [&] {
        for (const Tick& tick : ticks) {
            EXPECT_GE(tick.after, tick.sinceRestart * std::chrono::milliseconds(AuraTimer::intervalMilliseconds))
                << "tick " << tick.sinceRestart << " after a restart";
        }
    };

    // Snapshots every 10 ms keep putting the tick off.
    for (int i = 0; i < 20; ++i) {
        restart();
        runEventLoop(10ms);
    }
    neverEarly();
    EXPECT_TRUE(holdsQtTimer(&timer));
    // Left alone it ticks every 33 ms.
    restart();
    ticks.clear();
    ASSERT_TRUE(waitUntil([&] { return ticks.size() >= 3; }, 30s));
    neverEarly();
    timer.setWanted(false);
    EXPECT_FALSE(holdsQtTimer(&timer)) << "no timer kept once it is not wanted";
    const std::size_t stopped = ticks.size();
    runEventLoop(80ms);
    EXPECT_EQ(ticks.size(), stopped);
}

}  // namespace
}  // namespace wraithly
