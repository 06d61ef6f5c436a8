#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "Overlay/OverlayController.hpp"
#include "OverlayX11/OverlayX11Support.hpp"

namespace wraithly {
namespace {

using namespace overlay_test;

// One 1920 × 1080 monitor with a window manager and no compositor: a
// translucent window would show black here.
class OverlayWithoutCompositor : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(X11Connection::shared().isOpen()) << "run inside scripts/x11-session --no-compositor";
        capture(QStringLiteral("xsetroot"), {QStringLiteral("-solid"), QStringLiteral("#707070")});
        controller = std::make_unique<OverlayController>(X11Connection::shared());
    }
    void TearDown() override {
        controller.reset();
        runEventLoop(100ms);
    }

    static Point global(int x, int y) { return {static_cast<double>(x), 1080.0 - y}; }

    // The compositor's selection, asked the way x11-session asks it.
    static bool compositorOwnsSelection() {
        QProcess probe;
        probe.start(QStringLiteral(WRAITHLY_SOURCE_DIR "/scripts/x11-selection-owner"),
                    {QStringLiteral("_NET_WM_CM_S0")});
        probe.waitForFinished(5000);
        return probe.exitCode() == 0;
    }

    X11Connection queries;
    std::unique_ptr<OverlayController> controller;
};

TEST_F(OverlayWithoutCompositor, ShapedCreaturesShowAndNothingIsBlack) {
    controller->start();
    EXPECT_TRUE(controller->isShaped());
    controller->render(creaturesAt({global(500, 500), global(530, 510), global(1200, 300)}));
    const QImage shot = screenshotShowing(
        [](const QImage& s) {
            return colourfulPixels(s, 515, 505, 40) > 300 && colourfulPixels(s, 1200, 300, 20) > 150;
        },
        QStringLiteral("x11-shaped"));
    EXPECT_GT(colourfulPixels(shot, 515, 505, 40), 300);
    EXPECT_GT(colourfulPixels(shot, 1200, 300, 20), 150);
    EXPECT_LT(blackPixels(shot, QRect(0, 0, 1920, 1080)), 2000) << "only the glyphs' own dark lines";

    // One small override-redirect window per creature, none of which takes input.
    const auto windows = controller->windows();
    ASSERT_EQ(windows.size(), 3u);
    for (xcb_window_t window : windows) {
        const auto facts = windowFacts(queries, window);
        ASSERT_TRUE(facts);
        EXPECT_TRUE(facts->overrideRedirect);
        EXPECT_LE(facts->width, 60);
        EXPECT_EQ(facts->inputRectangles, 0);
    }

    // Moving creatures only move their windows; ones that leave take theirs along.
    controller->render(creaturesAt({global(700, 500)}));
    const QImage moved = screenshotShowing(
        [](const QImage& s) { return colourfulPixels(s, 515, 505, 40) == 0 && colourfulPixels(s, 700, 500, 20) > 150; },
        QStringLiteral("x11-shaped-moved"));
    EXPECT_EQ(colourfulPixels(moved, 515, 505, 40), 0);
    EXPECT_GT(colourfulPixels(moved, 700, 500, 20), 150);
    EXPECT_EQ(controller->windows().size(), 1u);
}

TEST_F(OverlayWithoutCompositor, SwitchesToTranslucentPanelsWhenACompositorStartsAndBack) {
    controller->start();
    controller->render(creaturesAt({global(600, 600)}));
    ASSERT_TRUE(controller->isShaped());

    auto compositor = std::make_unique<Program>(QStringLiteral("xcompmgr"), QStringList{QStringLiteral("-n")});
    ASSERT_TRUE(waitUntil([] { return compositorOwnsSelection(); }));
    EXPECT_TRUE(waitUntil([&] { return !controller->isShaped(); })) << "translucent once the compositor runs";
    controller->render(creaturesAt({global(600, 600)}));
    ASSERT_EQ(controller->windows().size(), 1u);
    EXPECT_EQ(windowFacts(queries, controller->windows()[0])->width, 1920);
    const auto drawnAndNothingBlack = [](const QImage& s) {
        return colourfulPixels(s, 600, 600, 20) > 150 && blackPixels(s, QRect(0, 0, 1920, 1080)) < 2000;
    };
    QImage shot = screenshotShowing(drawnAndNothingBlack, QStringLiteral("x11-compositor-started"));
    EXPECT_GT(colourfulPixels(shot, 600, 600, 20), 150);
    EXPECT_LT(blackPixels(shot, QRect(0, 0, 1920, 1080)), 2000);

    compositor.reset();
    EXPECT_TRUE(waitUntil([&] { return controller->isShaped(); })) << "shaped again once it stopped";
    shot = screenshotShowing(drawnAndNothingBlack, QStringLiteral("x11-compositor-stopped"));
    EXPECT_GT(colourfulPixels(shot, 600, 600, 20), 150);
    EXPECT_LT(blackPixels(shot, QRect(0, 0, 1920, 1080)), 2000);
}

TEST_F(OverlayWithoutCompositor, FadedAndHalfHiddenCreaturesKeepTheirShape) {
    controller->start();
    OverlaySnapshot snapshot = creaturesAt({global(300, 300), global(900, 300)});
    snapshot.activePowerUps = {PowerUp::fade};
    // The second comes out from behind a window whose right edge runs through its middle.
    snapshot.pests[1].entrance = PestEntrance::window(WindowEntrance{global(900, 300), Rect{0, 0, 900, 1080}});
    controller->render(snapshot);
    // Pixels that differ from the background in the rectangle.
    const auto changedPixels = [](const QImage& shot, int left, int top, int right, int bottom) {
        int changed = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) changed += (shot.pixel(x, y) & 0xffffff) != 0x707070;
        }
        return changed;
    };
    const QImage shot = screenshotShowing(
        [&](const QImage& s) {
            return changedPixels(s, 285, 285, 315, 315) > 40 && changedPixels(s, 900, 280, 920, 320) > 20;
        },
        QStringLiteral("x11-shaped-faded"));
    // Grey, dithered: some pixels of the creature, none colourful.
    const int changed = changedPixels(shot, 285, 285, 315, 315);
    EXPECT_GT(changed, 40);
    EXPECT_LT(changed, 600);
    EXPECT_EQ(colourfulPixels(shot, 300, 300, 20), 0);
    EXPECT_EQ(changedPixels(shot, 880, 280, 900, 320), 0);
    EXPECT_GT(changedPixels(shot, 900, 280, 920, 320), 20);
}

TEST_F(OverlayWithoutCompositor, AuraAndCracksGetShapedWindowsBelowTheCreatures) {
    controller->start();
    // The full shield around the pointer, a creature on its ring, and one
    // coming out of a fully open crack.
    OverlaySnapshot snapshot = shieldAt(global(900, 500), 5, false, {global(975, 500), global(1300, 400)});
    snapshot.pests[1].entrance =
        PestEntrance::crack(CrackEntrance{.angleDegrees = 0, .center = global(1300, 400), .elapsed = 1, .seed = 3});
    controller->render(snapshot);
    // Updates come at most so often a second: the windows follow within one interval.
    waitUntil([&] { return controller->windows().size() == 4; });

    const std::vector<xcb_window_t> windows = controller->windows();
    ASSERT_EQ(windows.size(), 4u) << "aura, crack, two creatures";
    const auto aura = windowFacts(queries, windows[0]);
    const auto crack = windowFacts(queries, windows[1]);
    ASSERT_TRUE(aura && crack);
    EXPECT_EQ(aura->width, 273) << "the 266-point square at its largest pulse";
    EXPECT_NEAR(aura->x + aura->width / 2.0, 900, 1);
    EXPECT_EQ(crack->width, 42);
    EXPECT_NEAR(crack->x + crack->width / 2.0, 1300, 1);
    for (xcb_window_t window : windows) {
        const auto facts = windowFacts(queries, window);
        ASSERT_TRUE(facts);
        EXPECT_TRUE(facts->overrideRedirect);
        EXPECT_EQ(facts->inputRectangles, 0);
    }
    // On the server, in that order from bottom to top.
    const std::vector<xcb_window_t> stack = stackingOrder(queries);
    std::vector<std::ptrdiff_t> positions;
    for (xcb_window_t window : windows) {
        positions.push_back(std::find(stack.begin(), stack.end(), window) - stack.begin());
    }
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));

    const QImage shot = screenshotShowing(
        [](const QImage& s) { return greenPixels(s, 900, 500, 110) > 1000 && colourfulPixels(s, 975, 500, 12) > 150; },
        QStringLiteral("x11-shaped-aura-crack"));
    EXPECT_GT(greenPixels(shot, 900, 500, 110), 1000) << "the aura's glow, dithered";
    EXPECT_GT(colourfulPixels(shot, 975, 500, 12), 150) << "the creature on the ring shows above it";
    EXPECT_LT(blackPixels(shot, QRect(0, 0, 1920, 1080)), 2000);

    // The pointer moves: the aura's window follows without a new shape.
    const int paints = controller->paintCount();
    controller->render(shieldAt(global(600, 700), 5.5));
    EXPECT_TRUE(waitUntil([&] { return controller->paintCount() > paints; }));
    ASSERT_EQ(controller->windows().size(), 1u);
    const auto moved = windowFacts(queries, controller->windows()[0]);
    ASSERT_TRUE(moved);
    EXPECT_NEAR(moved->x + moved->width / 2.0, 600, 1);
    EXPECT_NEAR(moved->y + moved->height / 2.0, 700, 1);
    EXPECT_EQ(greenPixels(screenshotShowing([](const QImage& s) { return greenPixels(s, 900, 500, 110) == 0; }), 900,
                          500, 110),
              0)
        << "nothing left behind";

    controller->render(creaturesAt({}));
    EXPECT_TRUE(waitUntil([&] { return controller->windows().empty(); }));
}

TEST_F(OverlayWithoutCompositor, CreaturesSharingAnIdentifierEachGetAWindowThatGoesWithThem) {
    controller->start();
    OverlaySnapshot twins = creaturesAt({global(500, 500), global(1200, 300)});
    twins.pests[1].id = twins.pests[0].id;
    controller->render(twins);
    screenshotShowing(
        [](const QImage& s) { return colourfulPixels(s, 500, 500, 20) > 150 && colourfulPixels(s, 1200, 300, 20) > 150; },
        QStringLiteral("x11-shaped-twins"));
    std::vector<xcb_window_t> windows = controller->windows();
    std::sort(windows.begin(), windows.end());
    EXPECT_EQ(windows.size(), 2u);
    EXPECT_EQ(std::unique(windows.begin(), windows.end()), windows.end()) << "one window each";

    controller->render(creaturesAt({}));
    EXPECT_TRUE(waitUntil([&] { return controller->windows().empty(); }));
    const QImage gone = screenshotShowing(
        [](const QImage& s) { return colourfulPixels(s, 500, 500, 20) == 0 && colourfulPixels(s, 1200, 300, 20) == 0; },
        QStringLiteral("x11-shaped-twins-gone"));
    EXPECT_EQ(colourfulPixels(gone, 500, 500, 20), 0);
    EXPECT_EQ(colourfulPixels(gone, 1200, 300, 20), 0) << "no window left behind";
}

}  // namespace
}  // namespace wraithly
