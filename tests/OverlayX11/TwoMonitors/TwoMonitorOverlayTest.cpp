#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Overlay/OverlayController.hpp"
#include "OverlayX11/OverlayX11Support.hpp"

namespace wraithly {
namespace {

using namespace overlay_test;

// Two 1920 × 1080 monitors side by side, LEFT (primary) and RIGHT.
class OverlayOnTwoMonitors : public OverlayOnTheDisplay {};

TEST_F(OverlayOnTwoMonitors, OnePanelPerMonitorAndEachCreatureOnItsOwn) {
    controller->start();
    ASSERT_EQ(controller->displays().size(), 2u);
    ASSERT_EQ(controller->windows().size(), 2u);
    EXPECT_NE(controller->displays()[0].id, controller->displays()[1].id);
    const int expectedX[] = {0, 1920};
    for (std::size_t i = 0; i < 2; ++i) {
        const auto facts = windowFacts(queries, controller->windows()[i]);
        ASSERT_TRUE(facts);
        EXPECT_EQ(facts->x, expectedX[i]);
        EXPECT_EQ(facts->y, 0);
        EXPECT_EQ(facts->width, 1920);
        EXPECT_EQ(facts->height, 1080);
        EXPECT_TRUE(facts->overrideRedirect);
    }

    // A creature on the right monitor, and one crossing the shared edge.
    controller->render(creaturesAt({global(2500, 500), global(1919, 300)}));
    const auto* left = controller->model(controller->displays()[0].id);
    const auto* right = controller->model(controller->displays()[1].id);
    ASSERT_TRUE(left && right);
    EXPECT_EQ(left->pests().size(), 1u);
    EXPECT_EQ(right->pests().size(), 1u);
    EXPECT_EQ(right->pests()[0].position, (Point{580, 500}));
    QImage shot = screenshotShowing(
        [](const QImage& s) {
            return colourfulPixels(s, 2500, 500, 16) > 150 && colourfulPixels(s, 1910, 300, 8) > 20;
        },
        QStringLiteral("x11-two-monitors"));
    EXPECT_GT(colourfulPixels(shot, 2500, 500, 16), 150);
    EXPECT_GT(colourfulPixels(shot, 1910, 300, 8), 20) << "left half of the creature on the edge";
    EXPECT_EQ(colourfulPixels(shot, 1925, 300, 4), 0) << "clipped at the left monitor's edge";

    controller->render(creaturesAt({global(1921, 300)}));
    EXPECT_TRUE(left->pests().empty()) << "moved over the edge in the same frame";
    EXPECT_EQ(right->pests().size(), 1u);
}

TEST_F(OverlayOnTwoMonitors, AMonitorRemovedAtRunTimeLeavesOnePanel) {
    controller->start();
    ASSERT_EQ(controller->windows().size(), 2u);
    WindowsMadeByTheOverlay made;
    run({"xrandr", "--delmonitor", "RIGHT"});
    EXPECT_TRUE(waitUntil([&] { return controller->windows().size() == 1; }, 30s))
        << "rebuilt on the screen notification";
    EXPECT_FALSE(made.windows().empty()) << "a panel built anew";
    const auto facts = windowFacts(queries, controller->windows()[0]);
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->width, 1920);
    controller->render(creaturesAt({global(2500, 500)}));  // a creature where the monitor was
    EXPECT_EQ(controller->model(controller->displays()[0].id)->pests().size(), 1u);

    run({"xrandr", "--setmonitor", "RIGHT", "1920/508x1080/286+1920+0", "none"});
    EXPECT_TRUE(waitUntil([&] { return controller->windows().size() == 2; }, 30s));
}

TEST_F(OverlayOnTwoMonitors, AWindowAnotherClientDestroysIsBuiltAgainForItsMonitorAlone) {
    controller->start();
    controller->render(creaturesAt({global(500, 500), global(2500, 500)}));
    const std::vector<xcb_window_t> before = controller->windows();
    ASSERT_EQ(before.size(), 2u);

    destroyFromAnotherClient(queries, before[1]);
    ASSERT_TRUE(waitUntil([&] { return mappedAgainWithout(queries, controller->windows(), before[1], 2); }, 10s))
        << "a new window for the right monitor";
    EXPECT_EQ(controller->windows()[0], before[0]) << "the left monitor's panel is left as it was";
    const auto facts = windowFacts(queries, controller->windows()[1]);
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->x, 1920);
    EXPECT_EQ(facts->width, 1920);

    controller->render(creaturesAt({global(500, 500), global(2900, 700)}));
    const QImage shot = screenshotShowing(
        [](const QImage& s) {
            return colourfulPixels(s, 500, 500, 16) > 150 && colourfulPixels(s, 2900, 700, 16) > 150 &&
                   colourfulPixels(s, 2500, 500, 20) == 0;
        },
        QStringLiteral("x11-two-monitors-rebuilt"));
    EXPECT_GT(colourfulPixels(shot, 500, 500, 16), 150);
    EXPECT_GT(colourfulPixels(shot, 2900, 700, 16), 150) << "drawn on the right monitor's new window";
    EXPECT_EQ(colourfulPixels(shot, 2500, 500, 20), 0);
}

}  // namespace
}  // namespace wraithly
