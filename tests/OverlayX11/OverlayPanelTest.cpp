/*
 * Checks the overlay controller against a live X server on one 1920 × 1080 monitor with a window
 * manager and a compositor, so it draws one translucent panel. Each test drives the fixture's
 * `controller` with start, stop and render snapshots. It then inspects the result through the
 * separate `queries` connection: window facts, stacking order and windows created, plus
 * screenshots judged by pixel counts. Screenshots are taken through `screenshotShowing`, which
 * retries until its predicate holds, so drawing that lands a little later does not fail a check.
 * Most tests end by asserting on that final shot, and several also check that no "X request"
 * failure was reported.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Overlay/OverlayController.hpp"
#include "OverlayX11/OverlayX11Support.hpp"
#include "Support/AuraTimerTicks.hpp"
#include "Support/CollectedFailures.hpp"

namespace wraithly {
namespace {

using namespace overlay_test;

// One 1920 × 1080 monitor, a window manager and a compositor, over a grey
// desktop.
class OverlayOnOneMonitor : public OverlayOnTheDisplay {
protected:
    // The root is painted before the base setup so the desktop is already #707070 when the overlay
    // maps; black pixels in a shot can then only come from a panel that is drawn opaque instead of
    // transparent.
    void SetUp() override {
        run({"xsetroot", "-solid", "#707070"});
        OverlayOnTheDisplay::SetUp();
    }
};

TEST_F(OverlayOnOneMonitor, OnePanelExactlyOverTheMonitorThatTakesNoInput) {
    controller->start();
    const std::vector<xcb_window_t> windows = overlayWindows(queries);
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_TRUE(drawsTranslucentPanels(queries)) << "the session runs a compositor";

    // The one display it covers is the monitor, (0, 0) 1920 × 1080.
    const auto facts = windowFacts(queries, windows[0]);
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->x, 0);
    EXPECT_EQ(facts->y, 0);
    EXPECT_EQ(facts->width, 1920);
    EXPECT_EQ(facts->height, 1080);
    // A depth of 32 is the ARGB visual that lets the compositor blend the panel with the desktop.
    EXPECT_EQ(facts->depth, 32);
    EXPECT_TRUE(facts->overrideRedirect);
    EXPECT_TRUE(facts->viewable);
    EXPECT_EQ(facts->inputRectangles, 0) << "an empty input region lets every click through";

    // Exactly one: the window manager did not wrap it in a frame either.
    const QString tree = QString::fromStdString(capture({"xwininfo", "-root", "-tree"}));
    EXPECT_EQ(tree.count(QStringLiteral("\"Wraithly Overlay\"")), 1) << tree.toStdString();
}

TEST_F(OverlayOnOneMonitor, StartTwiceBuildsOnceAndStopRemovesThePanels) {
    // `made` lists the windows the overlay creates from here on; equal to the windows on the
    // server means the second start created nothing new.
    WindowsMadeByTheOverlay made;
    controller->start();
    controller->start();
    EXPECT_EQ(made.windows(), overlayWindows(queries)) << "built once: one panel window";
    const xcb_window_t first = overlayWindows(queries).at(0);

    controller->stop();
    EXPECT_TRUE(overlayWindows(queries).empty()) << "no panel left, over no display";
    queries.flush();
    EXPECT_FALSE(windowFacts(queries, first)) << "the panel's window is gone";
    controller->stop();  // a second stop does nothing

    controller->start();
    // The first, destroyed window is still in `made`, so two entries mean exactly one new panel
    // after restarting.
    EXPECT_EQ(made.windows().size(), 2u) << "built again";
    EXPECT_EQ(overlayWindows(queries).size(), 1u);
}

TEST_F(OverlayOnOneMonitor, RenderBuildsPanelsWithoutStartAndKeepsTheLatestSnapshot) {
    const OverlaySnapshot snapshot = creaturesAt({global(300, 300)});
    WindowsMadeByTheOverlay made;
    controller->render(snapshot);
    EXPECT_EQ(overlayWindows(queries).size(), 1u);
    EXPECT_EQ(made.windows(), overlayWindows(queries)) << "built once";
    controller->render(snapshot);
    // Rendering the same snapshot over the same displays must reuse the panel; a rebuild would add
    // a second window to `made`.
    EXPECT_EQ(made.windows().size(), 1u) << "the same displays: no rebuild";
    // The panel shows the one creature, at (300, 300) of the monitor, and nothing else.
    const QRect creature = creatureBoundsAt(queries, {300, 300}, {1920, 1080});
    ASSERT_FALSE(creature.isNull());
    // Equal bounds mean the panel holds that creature's pixels and no others.
    EXPECT_EQ(drawnBoundsInWindow(queries, overlayWindows(queries).at(0)), creature);

    // Not started: stop() leaves the panels. The snapshot outlives a stop:
    // the panels built at the next start show it.
    controller->stop();
    EXPECT_EQ(overlayWindows(queries).size(), 1u);
    controller->start();
    controller->stop();
    EXPECT_TRUE(overlayWindows(queries).empty());
    controller->start();
    const std::vector<xcb_window_t> rebuilt = overlayWindows(queries);
    ASSERT_EQ(rebuilt.size(), 1u);
    EXPECT_EQ(drawnBoundsInWindow(queries, rebuilt[0]), creature);
}

TEST_F(OverlayOnOneMonitor, CreaturesShowAndAClickOnOneReachesTheWindowBelow) {
    // The button's exit code 7 is what proves later that the click passed through the panel to
    // xmessage.
    ChildProcess message({"xmessage", "-geometry", "+700+400", "-buttons", "ok:7", "under the creature"});
    const auto window = waitForVisibleWindow("--class", "Xmessage");
    ASSERT_TRUE(window);
    runEventLoop(300ms);

    // The button is the last child of xmessage's form: its absolute corner and size.
    const QString tree = QString::fromStdString(capture({"xwininfo", "-tree", "-id", std::to_string(*window)}));
    // Each xwininfo child line reads "WxH+x+y  +absX+absY"; groups 1–4 take the size and the
    // absolute corner, and negative offsets are allowed.
    const QRegularExpression child(QStringLiteral("(\\d+)x(\\d+)\\+-?\\d+\\+-?\\d+\\s+\\+(-?\\d+)\\+(-?\\d+)"));
    int buttonX = -1, buttonY = -1;
    for (auto it = child.globalMatch(tree); it.hasNext();) {
        const auto m = it.next();
        const int w = m.captured(1).toInt(), h = m.captured(2).toInt();
        // The form and label are larger; a later small match overwrites an earlier one, which
        // keeps the last child as the comment above says.
        if (w < 200 && h < 60) {  // the small one: the button
            // The centre is the absolute corner plus half the size: a 60 × 25 button at +720+430
            // gives (750, 442).
            buttonX = m.captured(3).toInt() + w / 2;
            buttonY = m.captured(4).toInt() + h / 2;
        }
    }
    ASSERT_GE(buttonX, 0) << tree.toStdString();

    controller->start();
    controller->render(creaturesAt({global(buttonX, buttonY), global(1500, 200)}));
    const QImage shot = screenshotShowing(
        [&](const QImage& s) {
            return colourfulPixels(s, buttonX, buttonY, 16) > 150 && colourfulPixels(s, 1500, 200, 16) > 150;
        },
        QStringLiteral("x11-creature-over-button"));
    EXPECT_GT(colourfulPixels(shot, buttonX, buttonY, 16), 150) << "the pumpkin covers the button";
    EXPECT_GT(colourfulPixels(shot, 1500, 200, 16), 150);
    EXPECT_EQ(colourfulPixels(shot, 1000, 800, 40), 0);

    // The pointer must rest on the creature itself so the click lands where the panel covers the
    // button.
    movePointer(buttonX, buttonY);
    run({"xdotool", "click", "1"});
    EXPECT_EQ(message.waitForExit(), 7) << "the click went through the overlay to the button";
}

TEST_F(OverlayOnOneMonitor, ShieldAuraStopsRepaintingWhenSnapshotsStopAndStaysVisible) {
    // `auraTimer` counts aura timer ticks and reports whether the timer currently exists,
    // independently of the controller.
    test_support::AuraTimerTicks auraTimer;
    controller->start();
    WindowDrawing drawing(overlayWindows(queries).at(0));
    ASSERT_TRUE(drawing.isWatching());
    // This first call drops whatever the start drew, so only the frames below are counted.
    drawing.drawnSinceLastLook();
    // The game renders at 60 frames a second while the user is active; each
    // render that the panel paints draws into its window at once.
    int paintedFrames = 0;
    // Thirty frames 16 ms apart, with the aura phase advancing 1/60 s per frame, from 0 to 29/60.
    for (int frame = 0; frame < 30; ++frame) {
        if (frame > 0) runEventLoop(16ms);
        controller->render(shieldAt(global(900, 500), frame / 60.0, false, {global(1300, 300)}));
        paintedFrames += drawing.drawnSinceLastLook();
    }
    // At least a third of the renders must reach the window; frames are not all required, but the
    // aura must keep animating.
    EXPECT_GE(paintedFrames, 10) << "the aura animates while snapshots arrive";

    // The user goes idle: no more snapshots. The aura's timer ticks on for a
    // moment, then goes, and with it every repaint.
    const int ticksWhileActive = auraTimer.count();
    EXPECT_TRUE(auraTimer.waitForTick()) << "the aura's timer carries the animation on";
    EXPECT_TRUE(waitUntil([&] { return !auraTimer.timerExists(); }));
    // Ticks after the last snapshot are bounded: six at most before the timer is gone.
    EXPECT_LE(auraTimer.count() - ticksWhileActive, 6) << "a few frames at most while the timer runs out";
    // This call clears the flag again, so the idle check below sees only draws made after the
    // timer stopped.
    drawing.drawnSinceLastLook();
    // Once the screen has settled: two screenshots in a row alike around the aura.
    const QRect auraBox(760, 360, 280, 280);
    QImage previous;
    const QImage first = screenshotShowing(
        [&](const QImage& s) {
            // The first shot cannot pass, because `previous` is still null; it takes two
            // consecutive identical shots of `auraBox` (280 × 280 around (900, 500)) to count as
            // settled.
            const bool settledOnScreen = !previous.isNull() && s.copy(auraBox) == previous.copy(auraBox);
            previous = s;
            return settledOnScreen && greenPixels(s, 900, 500, 110) > 3000;
        },
        QStringLiteral("x11-aura-idle"));
    const int ticksSettled = auraTimer.count();
    // A second and a half idle is many timer intervals; any repaint in it would set the drawing
    // flag.
    runEventLoop(1500ms);
    EXPECT_FALSE(drawing.drawnSinceLastLook()) << "nothing is repainted while idle";
    EXPECT_EQ(auraTimer.count(), ticksSettled);
    EXPECT_FALSE(auraTimer.timerExists());

    // Still drawn, at its last phase, and the creature beside it too.
    const QImage later = screenshot(QStringLiteral("x11-aura-idle-later"));
    EXPECT_GT(greenPixels(later, 900, 500, 110), 3000) << "the aura stays visible";
    // An area far from the pointer stays without green, so the count at (900, 500) is the aura and
    // not the desktop.
    EXPECT_EQ(greenPixels(later, 300, 900, 110), 0);
    EXPECT_EQ(later.copy(auraBox), first.copy(auraBox)) << "and does not move";
    EXPECT_GT(colourfulPixels(later, 1300, 300, 16), 150);

    // Snapshots again: it animates again.
    for (int frame = 0; frame < 10; ++frame) {
        if (frame > 0) runEventLoop(16ms);
        // The phase jumps to 10 s, far from the idle phase, so a fresh animation must start the
        // timer again.
        controller->render(shieldAt(global(900, 500), 10 + frame / 60.0));
    }
    EXPECT_TRUE(drawing.drawnSinceLastLook());
    EXPECT_TRUE(auraTimer.timerExists());
}

TEST_F(OverlayOnOneMonitor, StillAuraUnderReducedMotionIsPaintedOnceAndKeepsNoTimer) {
    test_support::AuraTimerTicks auraTimer;
    controller->start();
    WindowDrawing drawing(overlayWindows(queries).at(0));
    ASSERT_TRUE(drawing.isWatching());
    // The third argument true asks for reduced motion: the aura is drawn still.
    controller->render(shieldAt(global(600, 600), 0, true));
    EXPECT_TRUE(drawing.drawnSinceLastLook());
    // The new window's exposure repaints it once, whenever it comes.
    waitUntil([&] { return drawing.drawnSinceLastLook(); });
    for (int frame = 1; frame < 20; ++frame) {
        controller->render(shieldAt(global(600, 600), frame / 60.0, true));
        runEventLoop(16ms);
    }
    // Later renders differ only in phase, which a still aura ignores, so none of them may draw.
    EXPECT_FALSE(drawing.drawnSinceLastLook()) << "the same snapshot draws nothing new";
    // A timer would have ticked by now, a whole interval after the last snapshot.
    runTimersDueWithin(std::chrono::milliseconds(4 * AuraTimer::intervalMilliseconds));
    EXPECT_EQ(auraTimer.count(), 0) << "no timer for a still aura";
    EXPECT_FALSE(auraTimer.timerExists());
    EXPECT_GT(greenPixels(screenshotShowing([](const QImage& s) { return greenPixels(s, 600, 600, 110) > 3000; },
                                            QStringLiteral("x11-aura-still")),
                          600, 600, 110),
              3000);
}

TEST_F(OverlayOnOneMonitor, EmptySnapshotClearsTheDrawing) {
    controller->start();
    // The two creatures overlap around (410, 405), so one radius-30 circle covers both.
    controller->render(creaturesAt({global(400, 400), global(420, 410)}));
    const auto drawn = [](const QImage& s) { return colourfulPixels(s, 410, 405, 30) > 150; };
    EXPECT_GT(colourfulPixels(screenshotShowing(drawn), 410, 405, 30), 150);
    controller->render(OverlaySnapshot::empty());
    const QImage shot = screenshotShowing([](const QImage& s) { return colourfulPixels(s, 410, 405, 40) == 0; },
                                          QStringLiteral("x11-cleared"));
    EXPECT_EQ(colourfulPixels(shot, 410, 405, 40), 0);
    // A cleared panel is transparent: under the compositor no black shows anywhere in the 300 ×
    // 300 box around where the creatures were.
    EXPECT_EQ(blackPixels(shot, QRect(300, 300, 300, 300)), 0) << "transparent, not black";
}

TEST_F(OverlayOnOneMonitor, APanelWindowAnotherClientDestroysIsBuiltAgainAndDrawnQuietly) {
    // `failures` collects what the program reports, so the end of the test can check that no X
    // request error was reported.
    const test_support::CollectedFailures failures;
    controller->start();
    controller->render(creaturesAt({global(500, 400)}));
    screenshotShowing([](const QImage& s) { return colourfulPixels(s, 500, 400, 16) > 150; });
    const xcb_window_t lost = overlayWindows(queries).at(0);
    WindowsMadeByTheOverlay made;

    const auto destroyed = std::chrono::steady_clock::now();
    destroyFromAnotherClient(queries, lost);
    // The wait needs one new mapped overlay window that is not `lost`, within ten seconds.
    ASSERT_TRUE(waitUntil([&] { return mappedAgainWithout(queries, overlayWindows(queries), lost, 1); }, 10s))
        << "a new panel window for the monitor";
    printTimeSince("destroyed panel window until its new one was mapped", destroyed);
    const xcb_window_t rebuilt = overlayWindows(queries).at(0);
    const auto facts = windowFacts(queries, rebuilt);
    ASSERT_TRUE(facts);
    EXPECT_EQ((QRect(facts->x, facts->y, facts->width, facts->height)), QRect(0, 0, 1920, 1080));
    EXPECT_EQ(facts->depth, 32);
    EXPECT_TRUE(facts->overrideRedirect);
    EXPECT_EQ(facts->inputRectangles, 0);

    // The latest snapshot is drawn into the new window without waiting for
    // the next one, and the next one shows on the screen.
    EXPECT_TRUE(waitUntil([&] { return drawnPixelsInWindow(queries, rebuilt, QRect(484, 384, 32, 32)) > 150; }));
    controller->render(creaturesAt({global(900, 600)}));
    const QImage shot = screenshotShowing(
        [](const QImage& s) { return colourfulPixels(s, 900, 600, 16) > 150 && colourfulPixels(s, 500, 400, 20) == 0; },
        QStringLiteral("x11-panel-rebuilt"));
    EXPECT_GT(colourfulPixels(shot, 900, 600, 16), 150);
    EXPECT_EQ(colourfulPixels(shot, 500, 400, 20), 0);

    // Once: our own destroy of what was left of the lost panel is no loss.
    runEventLoop(500ms);
    // Half a second lets any late notice about the old window arrive; the panel must not be
    // rebuilt a second time.
    EXPECT_EQ(overlayWindows(queries), std::vector<xcb_window_t>{rebuilt});
    EXPECT_EQ(made.windows(), std::vector<xcb_window_t>{rebuilt}) << "built again once";
    // The requests that still named the lost window and its picture met
    // errors the loss explains: none is reported.
    for (const std::string& what : failures.whats()) EXPECT_EQ(what.rfind("X request", 0), std::string::npos) << what;
}

TEST_F(OverlayOnOneMonitor, StaysAboveWindowsThatAreRaisedActivatedOrMapped) {
    controller->start();
    controller->render(creaturesAt({global(200, 200)}));
    const xcb_window_t panel = overlayWindows(queries).at(0);
    // Later in `stackingOrder` counts as higher, as the comparison p > o treats it; `topLevelOf`
    // lets the xterm be compared as the top-level window that holds it.
    auto panelIsAbove = [&](xcb_window_t other) {
        const auto order = stackingOrder(queries);
        const auto p = std::find(order.begin(), order.end(), panel);
        const auto o = std::find(order.begin(), order.end(), topLevelOf(queries, other));
        return p != order.end() && o != order.end() && p > o;
    };

    ChildProcess terminal({"xterm", "-geometry", "80x24+100+100"});
    const auto xterm = waitForVisibleWindow("--class", "XTerm");
    ASSERT_TRUE(xterm);
    EXPECT_TRUE(waitUntil([&] { return panelIsAbove(*xterm); })) << "above a newly mapped window";

    // Activating and then raising the xterm each push it up the stack; the panel must get back
    // above it after both.
    run({"xdotool", "windowactivate", "--sync", std::to_string(*xterm)});
    run({"xdotool", "windowraise", std::to_string(*xterm)});
    EXPECT_TRUE(waitUntil([&] { return panelIsAbove(*xterm); })) << "above a raised and activated window";
    const QImage shot = screenshotShowing([](const QImage& s) { return colourfulPixels(s, 200, 200, 16) > 150; },
                                          QStringLiteral("x11-above-xterm"));
    EXPECT_GT(colourfulPixels(shot, 200, 200, 16), 150);

    // The overlay never took the focus.
    const QString focus = QString::fromStdString(capture({"xdotool", "getwindowfocus"}));
    // The focused window id must not be the panel, whatever the xterm did with focus.
    EXPECT_NE(focus.trimmed().toULong(), panel);
}

TEST_F(OverlayOnOneMonitor, NeverGoesAboveAnotherOverrideRedirectWindow) {
    const xcb_window_t locker = mapStandInScreenLocker(queries);
    runEventLoop(100ms);

    controller->start();
    ChildProcess terminal({"xterm", "-geometry", "80x24+100+100"});
    ASSERT_TRUE(waitForVisibleWindow("--class", "XTerm"));
    runEventLoop(500ms);
    const auto order = stackingOrder(queries);
    const auto p = std::find(order.begin(), order.end(), overlayWindows(queries).at(0));
    const auto l = std::find(order.begin(), order.end(), locker);
    // Earlier in the order is lower: the panel must stay under the locker even after a new xterm
    // maps and the panel restacks.
    EXPECT_LT(p, l) << "the overlay stays below the locker";
    // The locker belongs to the `queries` connection, so the test destroys it there and flushes to
    // send the request.
    xcb_destroy_window(queries.connection(), locker);
    queries.flush();
}

}  // namespace
}  // namespace wraithly
