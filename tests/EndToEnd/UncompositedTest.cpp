// Without a compositor creatures are shaped windows that show the desktop
// around them (an ARGB window would be black there); when a compositor
// starts, the program switches to its one translucent window per display, and
// back when the compositor goes.
#include <gtest/gtest.h>

#include "EndToEnd/EndToEndSupport.hpp"

namespace wraithly {
namespace {

using namespace end_to_end;

// Pixels in the ring around the pointer whose colour is not the background's.
int creaturePixelsOver(const QImage& shot, ScreenPoint pointer, QRgb background) {
    // Filling a blank image with one colour lets changesAround count the ring pixels that differ
    // from that colour, not from an earlier screenshot; the composited check below reads that
    // colour from the shot it is measuring.
    QImage plain(shot.size(), QImage::Format_RGB32);
    plain.fill(background);
    return changesAround(shot, plain, pointer, ringInner, ringOuter).count;
}

TEST(Uncomposited, CreaturesShowOnTheDesktopAndTheProgramFollowsTheCompositor) {
    // The xsetroot colour and the desktop constant must name the same RGB value, or the check of
    // the pointer pixel and the final wait both fail.
    ASSERT_EQ(run({"xsetroot", "-solid", "#406080"}), 0);
    const QRgb desktop = qRgb(0x40, 0x60, 0x80);
    ProgramRun program(WRAITHLY_BINARY, ProgramSettings{false, "poltergeist"});
    ProgramWindows windows;
    const ScreenPoint pointer{960, 540};
    ASSERT_TRUE(startWithPointerAt(program, windows, pointer));
    const QImage empty = rootScreenshot();
    // Taken before any creature is drawn, so the pixel under the pointer is plain root background;
    // a black value here would mean an opaque full-screen window.
    EXPECT_EQ(empty.pixel(pointer.x, pointer.y), desktop) << "the desktop shows, not black";

    ASSERT_TRUE(waitForCreatureAround(pointer, empty)) << "no creature within 50 s";
    const QImage shaped = rootScreenshot();
    // The rectangle starts at y 40, leaving the top 40 rows out, and the pointer and 200 are
    // passed as well; any other change counted means something besides a creature was drawn.
    EXPECT_EQ(changesInside(shaped, empty, QRect(0, 40, 1920, 1040), pointer, 200).count, 0)
        << "nothing but creatures changes: no black window";
    const OverlayWindows before = overlayWindows();
    EXPECT_EQ(before.displays.size(), 0u) << "no full-display window without a compositor";
    EXPECT_GE(before.creatureWindows, 1) << "a shaped window per creature";

    {
        DesktopProgram compositor({"xcompmgr", "-n"});
        ASSERT_TRUE(waitUntil(
            [] {
                // Polled until the script exits with 0 for the compositing manager selection of
                // screen 0, so the program's switch is only awaited once the compositor has taken
                // it.
                return run({"sh", "-c", WRAITHLY_SOURCE_DIR "/scripts/x11-selection-owner _NET_WM_CM_S0 >/dev/null"}) ==
                       0;
            },
            10s))
            << "the compositor owns its selection";
        EXPECT_TRUE(waitUntil(
            [] {
                const OverlayWindows now = overlayWindows();
                // Composited means exactly one full-display window and no shaped creature windows;
                // a count of 1 with creature windows left over still fails.
                return now.displays.size() == 1 && now.creatureWindows == 0;
            },
            30s))
            << "one translucent window for the display";
        EXPECT_TRUE(waitWhileActive(
            [&] {
                const QImage shot = rootScreenshot();
                // The background is read from the shot instead of being taken as the xsetroot
                // colour, and a grey level of 40 or less is rejected, so a dark opaque window
                // cannot pass this wait.
                const QRgb background = shot.pixel(100, 500);
                return qGray(background) > 40 && creaturePixelsOver(shot, pointer, background) >= creaturePixels;
            },
            30s))
            << "composited: the desktop and the creatures show";

        compositor.stop();
        EXPECT_TRUE(waitUntil(
            [] {
                const OverlayWindows now = overlayWindows();
                // Stopping the compositor must bring back the uncomposited layout: no display
                // window and at least one shaped window.
                return now.displays.empty() && now.creatureWindows >= 1;
            },
            30s))
            << "shaped creature windows again once the compositor has gone";
    }
    EXPECT_TRUE(waitWhileActive(
        [&] {
            const QImage shot = rootScreenshot();
            // Once uncomposited again, the exact xsetroot colour must be back at (100, 500), and
            // the creatures are counted against it.
            return shot.pixel(100, 500) == desktop && creaturePixelsOver(shot, pointer, desktop) >= creaturePixels;
        },
        30s));

    // A clean SIGTERM exit means status 0 and nothing in program.errors().
    kill(program.pid(), SIGTERM);
    EXPECT_EQ(program.waitForExit(), std::optional<int>(0));
    EXPECT_EQ(program.errors(), QByteArray());
}

}  // namespace
}  // namespace wraithly
