// Two monitors side by side: one overlay window each, creatures drawn only
// where the pointer is and carried across the seam, a monitor removed at run
// time; and a tray that appears only after the program has started.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "EndToEnd/EndToEndSupport.hpp"

namespace wraithly {
namespace {

using namespace end_to_end;

TEST(TwoMonitors, CreaturesFollowThePointerAcrossMonitorsAndOneMonitorGoes) {
    ProgramRun program(WRAITHLY_BINARY, ProgramSettings{false, "poltergeist"});
    ProgramWindows windows;
    const ScreenPoint right{2880, 540};
    parkPointer(right);
    QElapsedTimer sinceLaunch;
    sinceLaunch.start();
    program.start();

    // The tray comes a second after the program: the icon docks by itself.
    runEventLoop(1s);
    DesktopProgram tray({"trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24"});
    ASSERT_TRUE(dockedAndSettled(windows)) << "the icon docks late";

    const OverlayWindows overlay = overlayWindows();
    ASSERT_EQ(overlay.displays.size(), 2u);
    std::vector<int> lefts;
    for (const auto& display : overlay.displays) {
        EXPECT_EQ(display.width, 1920);
        EXPECT_EQ(display.height, 1080);
        lefts.push_back(display.x);
    }
    std::sort(lefts.begin(), lefts.end());
    EXPECT_EQ(lefts, (std::vector<int>{0, 1920}));

    // Only the right monitor, where the pointer is, shows a creature.
    const QImage empty = rootScreenshot();
    const QRect leftMonitor(0, 40, 1920, 1040);
    int leftChanges = 0;
    ASSERT_TRUE(waitWhileActive(
        [&] {
            const QImage shot = rootScreenshot();
            leftChanges += changesInside(shot, empty, leftMonitor).count;
            return changesAround(shot, empty, right, ringInner, ringOuter).count >= creaturePixels;
        },
        50s))
        << "no creature within 50 s";
    EXPECT_EQ(leftChanges, 0) << "the left monitor stays untouched";

    // The pointer crosses the seam from right to left, and the creature
    // with it: first drawn only by the right overlay, then only by the left.
    const QRect nearSeamLeft(1620, 240, 300, 600), nearSeamRight(1920, 240, 300, 600);
    auto drawnOnlyIn = [&](QRect side, QRect other) {
        return waitWhileActive(
            [&] {
                const QImage shot = rootScreenshot();
                return changesInside(shot, empty, side).count >= creaturePixels &&
                       changesInside(shot, empty, other).count == 0;
            },
            8s, 150ms);
    };
    parkPointer({1980, 540});
    EXPECT_TRUE(drawnOnlyIn(nearSeamRight, nearSeamLeft)) << "right of the seam";
    run({"xdotool", "mousemove", "1950", "540", "sleep", "0.1", "mousemove", "1920", "540", "sleep", "0.1", "mousemove",
         "1890", "540", "sleep", "0.1", "mousemove", "1860", "540"});
    EXPECT_TRUE(drawnOnlyIn(nearSeamLeft, nearSeamRight)) << "left of the seam";

    // The right monitor goes: one overlay window remains.
    ASSERT_EQ(run({"xrandr", "--delmonitor", "RIGHT"}), 0);
    EXPECT_TRUE(waitUntil(
        [] {
            const OverlayWindows now = overlayWindows();
            return now.displays.size() == 1 && now.displays[0].x == 0 && now.displays[0].width == 1920;
        },
        30s));
    runEventLoop(1s);
    EXPECT_TRUE(program.isRunning());

    // Past the tray's grace period, no "no tray" message has come.
    runEventLoop(std::chrono::milliseconds(12000 - sinceLaunch.elapsed()));
    EXPECT_EQ(windows.otherWindowCount(), 0) << "no message about a missing tray";

    kill(program.pid(), SIGTERM);
    EXPECT_EQ(program.waitForExit(), std::optional<int>(0));
    EXPECT_EQ(program.errors(), QByteArray());
}

}  // namespace
}  // namespace wraithly
