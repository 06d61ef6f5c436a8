// After two minutes without input the game pauses: the swarm stays drawn
// and stands still until the user is back.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "EndToEnd/EndToEndSupport.hpp"

namespace wraithly {
namespace {

using namespace end_to_end;

TEST(Idle, AfterTwoMinutesWithoutInputTheSwarmStaysDrawnAndStill) {
    ProgramRun program(WRAITHLY_BINARY, ProgramSettings{false, "poltergeist"});
    ProgramWindows windows;
    const ScreenPoint pointer{700, 500};
    ASSERT_TRUE(startWithPointerAt(program, windows, pointer));
    const QImage empty = rootScreenshot();
    const QRect screen(0, 40, 1920, 1040);  // below the tray
    ASSERT_TRUE(waitForCreatureAround(pointer, empty)) << "no creature within 50 s";

    // The last input; while the user is active the swarm moves.
    run({"xdotool", "key", "shift"});
    QElapsedTimer idle;
    idle.start();
    runEventLoop(3s);
    {
        const QImage first = rootScreenshot();
        runEventLoop(1s);
        EXPECT_GT(changesInside(rootScreenshot(), first, screen).count, 0)
            << "the swarm moves while the user is active";
    }

    runEventLoop(std::chrono::milliseconds(123000 - idle.elapsed()));
    const QImage first = rootScreenshot();
    runEventLoop(1s);
    const QImage second = rootScreenshot();
    EXPECT_EQ(changesInside(second, first, screen, {-10000, 0}, 0, 0).count, 0) << "the swarm stands still";
    EXPECT_GE(changesAround(second, empty, pointer, ringInner, ringOuter).count, creaturePixels)
        << "the swarm stays drawn";

    // A key press ends the pause.
    run({"xdotool", "key", "shift"});
    EXPECT_TRUE(waitUntil(
        [&] {
            const QImage before = rootScreenshot();
            runEventLoop(300ms);
            return changesInside(rootScreenshot(), before, screen).count > 0;
        },
        30s))
        << "the swarm moves again";

    kill(program.pid(), SIGTERM);
    EXPECT_EQ(program.waitForExit(), std::optional<int>(0));
    EXPECT_EQ(program.errors(), QByteArray());
}

}  // namespace
}  // namespace wraithly
