#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>

#include "Overlay/AuraTimer.hpp"

namespace wraithly {
namespace {

// Runs the event loop for about `ms` milliseconds.
void runFor(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 2);
}

TEST(AuraTimer, RestartedMoreOftenThanItsIntervalItNeverTicksAndTicksOnceLeftAlone) {
    int ticks = 0;
    AuraTimer timer([&ticks] { ++ticks; });
    // Snapshots every 10 ms keep putting the tick off.
    for (int i = 0; i < 20; ++i) {
        timer.restart();
        runFor(10);
    }
    EXPECT_EQ(ticks, 0);
    EXPECT_TRUE(timer.isActive());
    // Left alone it ticks every 33 ms.
    runFor(3 * AuraTimer::intervalMilliseconds + 15);
    EXPECT_GE(ticks, 2);
    EXPECT_LE(ticks, 4);
    timer.setWanted(false);
    EXPECT_FALSE(timer.isActive());
    const int stopped = ticks;
    runFor(80);
    EXPECT_EQ(ticks, stopped);
}

}  // namespace
}  // namespace wraithly
