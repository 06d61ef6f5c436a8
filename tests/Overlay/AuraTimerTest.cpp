#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <chrono>
#include <vector>

#include "Overlay/XRender/AuraTimer.hpp"

namespace wraithly {
namespace {

using Clock = std::chrono::steady_clock;

// Runs the event loop for about `ms` milliseconds.
void runFor(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 2);
}

// Runs the event loop until the condition holds, for 30 seconds at most.
template <typename Condition>
bool runUntil(Condition condition) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > 30000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 2);
    }
    return true;
}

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
        runFor(10);
    }
    neverEarly();
    EXPECT_TRUE(timer.isActive());
    // Left alone it ticks every 33 ms.
    restart();
    ticks.clear();
    ASSERT_TRUE(runUntil([&] { return ticks.size() >= 3; }));
    neverEarly();
    timer.setWanted(false);
    EXPECT_FALSE(timer.isActive());
    const std::size_t stopped = ticks.size();
    runFor(80);
    EXPECT_EQ(ticks.size(), stopped);
}

}  // namespace
}  // namespace wraithly
