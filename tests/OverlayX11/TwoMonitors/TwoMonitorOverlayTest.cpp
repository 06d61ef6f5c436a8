/*
 * Checks the X11 overlay on two monitors side by side, working from what the X server reports. It
 * expects one override-redirect panel over each monitor, with each panel drawing only its own
 * creatures, clipped at its monitor's edge. It also covers two run-time changes: a monitor removed
 * and restored through xrandr, and one panel destroyed by another client, after which only that
 * panel is rebuilt. Each test calls controller->start() first, then renders snapshots from
 * creaturesAt. It checks window facts, drawn bounds and screenshots against panels ordered by
 * windowsLeftToRight.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "Overlay/OverlayController.hpp"
#include "OverlayX11/OverlayX11Support.hpp"

namespace wraithly {
namespace {

using namespace overlay_test;

// Two 1920 × 1080 monitors side by side, LEFT (primary) and RIGHT.
class OverlayOnTwoMonitors : public OverlayOnTheDisplay {
protected:
    // The overlay's windows from left to right, as the server has them.
    std::vector<xcb_window_t> windowsLeftToRight() {
        // Pairs put x first, so sorting orders the windows by their left edge; a window whose
        // facts come back empty is left out of the result.
        std::vector<std::pair<int, xcb_window_t>> placed;
        for (xcb_window_t window : overlayWindows(queries)) {
            if (const auto facts = windowFacts(queries, window)) placed.emplace_back(facts->x, window);
        }
        // Equal x values fall back to ordering by window id.
        std::sort(placed.begin(), placed.end());
        std::vector<xcb_window_t> windows;
        for (const auto& [x, window] : placed) windows.push_back(window);
        return windows;
    }

    // Size of each monitor, passed to creatureBoundsAt so expected bounds are clipped to a single
    // monitor.
    static constexpr QSize monitor{1920, 1080};
};

TEST_F(OverlayOnTwoMonitors, OnePanelPerMonitorAndEachCreatureOnItsOwn) {
    controller->start();
    // Two panels, each over a monitor of its own.
    const std::vector<xcb_window_t> panels = windowsLeftToRight();
    ASSERT_EQ(panels.size(), 2u);
    // The right panel starts where the left one's 1920 pixels end.
    const int expectedX[] = {0, 1920};
    for (std::size_t i = 0; i < 2; ++i) {
        const auto facts = windowFacts(queries, panels[i]);
        ASSERT_TRUE(facts);
        EXPECT_EQ(facts->x, expectedX[i]);
        EXPECT_EQ(facts->y, 0);
        EXPECT_EQ(facts->width, 1920);
        EXPECT_EQ(facts->height, 1080);
        // Override-redirect windows are not framed or placed by a window manager, so the x and y
        // values above are the panel's own.
        EXPECT_TRUE(facts->overrideRedirect);
    }

    // A creature on the right monitor, and one crossing the shared edge:
    // each panel shows its own one and nothing else, the right one its
    // creature at (580, 500) of that monitor.
    controller->render(creaturesAt({global(2500, 500), global(1919, 300)}));
    // At x 1919 the creature sits on the left monitor's last column, so its expected bounds on the
    // left panel are cut off at x 1920.
    EXPECT_EQ(drawnBoundsInWindow(queries, panels[0]), creatureBoundsAt(queries, {1919, 300}, monitor));
    // The right panel's own coordinates: 2500 − 1920 gives x 580.
    EXPECT_EQ(drawnBoundsInWindow(queries, panels[1]), creatureBoundsAt(queries, {580, 500}, monitor));
    QImage shot = screenshotShowing(
        [](const QImage& s) {
            // The shot must show enough colour around both creatures: more than 150 pixels near
            // (2500, 500) and more than 20 just left of the shared edge.
            return colourfulPixels(s, 2500, 500, 16) > 150 && colourfulPixels(s, 1910, 300, 8) > 20;
        },
        QStringLiteral("x11-two-monitors"));
    EXPECT_GT(colourfulPixels(shot, 2500, 500, 16), 150);
    EXPECT_GT(colourfulPixels(shot, 1910, 300, 8), 20) << "left half of the creature on the edge";
    // At x 1925 the edge creature would be drawn by the right panel, which shows only the creature
    // at 2500.
    EXPECT_EQ(colourfulPixels(shot, 1925, 300, 4), 0) << "clipped at the left monitor's edge";

    // One pixel past the edge, which is x 1 on the right monitor.
    controller->render(creaturesAt({global(1921, 300)}));
    EXPECT_TRUE(drawnBoundsInWindow(queries, panels[0]).isNull()) << "moved over the edge in the same frame";
    EXPECT_EQ(drawnBoundsInWindow(queries, panels[1]), creatureBoundsAt(queries, {1, 300}, monitor));
}

TEST_F(OverlayOnTwoMonitors, AMonitorRemovedAtRunTimeLeavesOnePanel) {
    controller->start();
    ASSERT_EQ(overlayWindows(queries).size(), 2u);
    // Windows the overlay builds from here on are recorded, which lets the test tell a rebuilt
    // panel from a kept one.
    WindowsMadeByTheOverlay made;
    run({"xrandr", "--delmonitor", "RIGHT"});
    // The change arrives as a screen notification, so the test polls for up to 30 s.
    EXPECT_TRUE(waitUntil([&] { return overlayWindows(queries).size() == 1; }, 30s))
        << "rebuilt on the screen notification";
    EXPECT_FALSE(made.windows().empty()) << "a panel built anew";
    const std::vector<xcb_window_t> windows = overlayWindows(queries);
    ASSERT_EQ(windows.size(), 1u);
    const auto facts = windowFacts(queries, windows[0]);
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->width, 1920);
    // A creature where the monitor was goes to the one left: close enough
    // to its edge for the panel to show the creature's left part.
    controller->render(creaturesAt({global(1925, 500)}));
    // Clipping to the remaining 1920-wide monitor must still leave part of the creature; this only
    // holds because its left side reaches back across x 1920.
    const QRect leftPart = creatureBoundsAt(queries, {1925, 500}, monitor);
    ASSERT_FALSE(leftPart.isNull());
    EXPECT_EQ(drawnBoundsInWindow(queries, windows[0]), leftPart);

    // Restores RIGHT with xrandr's width/mm x height/mm + x + y geometry: 1920 × 1080 at x 1920,
    // with no output attached.
    run({"xrandr", "--setmonitor", "RIGHT", "1920/508x1080/286+1920+0", "none"});
    EXPECT_TRUE(waitUntil([&] { return overlayWindows(queries).size() == 2; }, 30s));
}

TEST_F(OverlayOnTwoMonitors, AWindowAnotherClientDestroysIsBuiltAgainForItsMonitorAlone) {
    controller->start();
    // Both panels draw a creature before one of them is destroyed.
    controller->render(creaturesAt({global(500, 500), global(2500, 500)}));
    const std::vector<xcb_window_t> before = windowsLeftToRight();
    ASSERT_EQ(before.size(), 2u);

    // The right panel is destroyed over a different connection, so the overlay learns of it only
    // through the server.
    destroyFromAnotherClient(queries, before[1]);
    // Waits for the overlay to have two mapped windows again, neither of them the destroyed one.
    ASSERT_TRUE(waitUntil([&] { return mappedAgainWithout(queries, overlayWindows(queries), before[1], 2); }, 10s))
        << "a new window for the right monitor";
    const std::vector<xcb_window_t> after = windowsLeftToRight();
    ASSERT_EQ(after.size(), 2u);
    // Only the destroyed panel is replaced; the left one keeps its window id.
    EXPECT_EQ(after[0], before[0]) << "the left monitor's panel is left as it was";
    const auto facts = windowFacts(queries, after[1]);
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->x, 1920);
    EXPECT_EQ(facts->width, 1920);

    // The right creature moves from (2500, 500) to (2900, 700), so the new window must show the
    // current frame.
    controller->render(creaturesAt({global(500, 500), global(2900, 700)}));
    const QImage shot = screenshotShowing(
        [](const QImage& s) {
            return colourfulPixels(s, 500, 500, 16) > 150 && colourfulPixels(s, 2900, 700, 16) > 150 &&
                   colourfulPixels(s, 2500, 500, 20) == 0;
        },
        QStringLiteral("x11-two-monitors-rebuilt"));
    EXPECT_GT(colourfulPixels(shot, 500, 500, 16), 150);
    EXPECT_GT(colourfulPixels(shot, 2900, 700, 16), 150) << "drawn on the right monitor's new window";
    // Nothing may remain where the right creature was before the window was destroyed.
    EXPECT_EQ(colourfulPixels(shot, 2500, 500, 20), 0);
}

}  // namespace
}  // namespace wraithly
