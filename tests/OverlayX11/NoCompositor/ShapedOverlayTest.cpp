#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Overlay/OverlayController.hpp"
#include "Overlay/Scene/GlyphCache.hpp"
#include "Overlay/Shaped/ShapedOverlayPanel.hpp"
#include "OverlayX11/OverlayX11Support.hpp"
#include "Platform/CurrentDisplayLayout.hpp"
#include "Support/CollectedFailures.hpp"

namespace wraithly {
namespace {

using namespace overlay_test;

// One 1920 × 1080 monitor with a window manager and no compositor, over a
// grey desktop: a translucent window would show black here.
class OverlayWithoutCompositor : public OverlayOnTheDisplay {
protected:
    void SetUp() override {
        run({"xsetroot", "-solid", "#707070"});
        OverlayOnTheDisplay::SetUp();
    }

    // Renders the snapshot and waits until the shaped windows show it: they
    // follow the model at most updatesPerSecond times a second, so an update
    // put off is made within that interval.
    void renderAndShow(const OverlaySnapshot& snapshot) {
        controller->render(snapshot);
        runTimersDueWithin(std::chrono::milliseconds(1000 / ShapedOverlayPanel::updatesPerSecond));
        syncOverlayConnection();
    }

    // The compositor's selection, asked the way x11-session asks it.
    static bool compositorOwnsSelection() {
        return run({WRAITHLY_SOURCE_DIR "/scripts/x11-selection-owner", "_NET_WM_CM_S0"}) == 0;
    }

};

TEST_F(OverlayWithoutCompositor, ShapedCreaturesShowAndNothingIsBlack) {
    controller->start();
    EXPECT_FALSE(drawsTranslucentPanels(queries));
    renderAndShow(creaturesAt({global(500, 500), global(530, 510), global(1200, 300)}));
    EXPECT_TRUE(drawsShapedWindows(queries));
    const QImage shot = screenshotShowing(
        [](const QImage& s) {
            return colourfulPixels(s, 515, 505, 40) > 300 && colourfulPixels(s, 1200, 300, 20) > 150;
        },
        QStringLiteral("x11-shaped"));
    EXPECT_GT(colourfulPixels(shot, 515, 505, 40), 300);
    EXPECT_GT(colourfulPixels(shot, 1200, 300, 20), 150);
    EXPECT_LT(blackPixels(shot, QRect(0, 0, 1920, 1080)), 2000) << "only the glyphs' own dark lines";

    // One small override-redirect window per creature, none of which takes input.
    const auto windows = overlayWindows(queries);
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
    EXPECT_EQ(overlayWindows(queries).size(), 1u);
}

TEST_F(OverlayWithoutCompositor, ASpidersWindowShowsItsThinLegsAndTheDesktopBetweenThem) {
    // A blue desktop: the spider is grey, so its pixels and the desktop's
    // cannot be mistaken for each other.
    constexpr QRgb desktop = 0x2050a0;
    run({"xsetroot", "-solid", "#2050a0"});
    const char* spider = "\U0001F577\uFE0F";
    controller->start();
    ASSERT_FALSE(drawsTranslucentPanels(queries));
    // It comes in from the left in long steps, then creeps to its place.
    for (int x : {320, 360, 400, 440, 480, 520, 560, 600, 639, 640}) {
        renderAndShow(creaturesAt({global(x, 400)}, spider));
    }

    // The glyph as the overlay draws it, and its thin parts: the drawn pixels
    // (alpha of at least one half) that an opening by a 3 × 3 square takes
    // away, which are the legs and little else.
    GlyphCache glyphs{currentDisplayLayout(queries).scale()};
    const QImage glyph = glyphs.glyph(spider, 1).image;
    const int box = glyph.width();
    const auto drawn = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < box && y < box && qAlpha(glyph.pixel(x, y)) >= 128;
    };
    const auto eroded = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if (!drawn(x + dx, y + dy)) return false;
            }
        }
        return true;
    };
    const auto opened = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if (eroded(x + dx, y + dy)) return true;
            }
        }
        return false;
    };
    // Pixels drawn faintly or not at all, and so are their neighbours: the
    // desktop between the legs.
    const auto clear = [&](int x, int y) {
        return !drawn(x, y) && !drawn(x - 1, y) && !drawn(x + 1, y) && !drawn(x, y - 1) && !drawn(x, y + 1);
    };
    std::vector<QPoint> legs, between;
    for (int y = 0; y < box; ++y) {
        for (int x = 0; x < box; ++x) {
            if (drawn(x, y) && !opened(x, y)) legs.emplace_back(x, y);
            if (clear(x, y)) between.emplace_back(x, y);
        }
    }
    ASSERT_GT(legs.size(), 60u) << "the spider has thin legs";
    ASSERT_GT(between.size(), 100u);

    ASSERT_TRUE(waitUntil([&] { return overlayWindows(queries).size() == 1; }));
    const auto window = windowFacts(queries, overlayWindows(queries).at(0));
    ASSERT_TRUE(window);
    // The pixel of the screen showing the glyph's pixel (x, y) when its box
    // lies at `origin`; and how well the screen matches the glyph there.
    const auto showsGlyph = [&](const QImage& shot, QPoint origin, QPoint at) {
        const QRgb screen = shot.pixel(origin + at);
        const QRgb colour = glyph.pixel(at);
        const int a = qAlpha(colour);
        // The glyph's own colour, alpha divided out, give or take a little.
        return std::abs(qRed(screen) - qRed(colour) * 255 / a) <= 24 &&
               std::abs(qGreen(screen) - qGreen(colour) * 255 / a) <= 24 &&
               std::abs(qBlue(screen) - qBlue(colour) * 255 / a) <= 24;
    };
    struct Match {
        QPoint origin;
        std::size_t legsShown = 0;
        std::size_t desktopShown = 0;
    };
    // The glyph lies somewhere in its window: the best match of its box there.
    const auto bestMatch = [&](const QImage& shot) {
        Match best;
        for (int oy = window->y - 2; oy <= window->y + window->height - box + 2; ++oy) {
            for (int ox = window->x - 2; ox <= window->x + window->width - box + 2; ++ox) {
                Match m{QPoint(ox, oy)};
                for (const QPoint& p : legs) m.legsShown += showsGlyph(shot, m.origin, p);
                for (const QPoint& p : between) m.desktopShown += (shot.pixel(m.origin + p) & 0xffffff) == desktop;
                if (m.legsShown + m.desktopShown > best.legsShown + best.desktopShown) best = m;
            }
        }
        return best;
    };
    Match match;
    screenshotShowing(
        [&](const QImage& s) {
            match = bestMatch(s);
            return match.legsShown >= legs.size() * 9 / 10 && match.desktopShown == between.size();
        },
        QStringLiteral("x11-shaped-spider"));
    const std::string where = "glyph box at " + std::to_string(match.origin.x()) + "," +
                              std::to_string(match.origin.y()) + ", window at " + std::to_string(window->x) + "," +
                              std::to_string(window->y);
    EXPECT_GE(match.legsShown, legs.size() * 9 / 10) << "the legs show in their own colours; " << where;
    EXPECT_EQ(match.desktopShown, between.size()) << "the desktop shows between the legs; " << where;
}

TEST_F(OverlayWithoutCompositor, SwitchesToTranslucentPanelsWhenACompositorStartsAndBack) {
    controller->start();
    renderAndShow(creaturesAt({global(600, 600)}));
    ASSERT_TRUE(drawsShapedWindows(queries));

    auto compositor = std::make_unique<ChildProcess>(std::vector<std::string>{"xcompmgr", "-n"});
    ASSERT_TRUE(waitUntil([] { return compositorOwnsSelection(); }));
    EXPECT_TRUE(waitUntil([&] { return drawsTranslucentPanels(queries); })) << "translucent once the compositor runs";
    controller->render(creaturesAt({global(600, 600)}));
    ASSERT_EQ(overlayWindows(queries).size(), 1u);
    EXPECT_EQ(windowFacts(queries, overlayWindows(queries)[0])->width, 1920);
    const auto drawnAndNothingBlack = [](const QImage& s) {
        return colourfulPixels(s, 600, 600, 20) > 150 && blackPixels(s, QRect(0, 0, 1920, 1080)) < 2000;
    };
    QImage shot = screenshotShowing(drawnAndNothingBlack, QStringLiteral("x11-compositor-started"));
    EXPECT_GT(colourfulPixels(shot, 600, 600, 20), 150);
    EXPECT_LT(blackPixels(shot, QRect(0, 0, 1920, 1080)), 2000);

    compositor.reset();
    EXPECT_TRUE(waitUntil([&] { return drawsShapedWindows(queries); })) << "shaped again once it stopped";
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
    waitUntil([&] { return overlayWindows(queries).size() == 4; });

    // On the server, in that order from bottom to top: each window, from the
    // lowest up, is the one of the aura, the crack, the creature on the ring,
    // the creature out of the crack.
    const std::vector<xcb_window_t> windows = overlayWindows(queries);
    ASSERT_EQ(windows.size(), 4u) << "aura, crack, two creatures";
    const auto aura = windowFacts(queries, windows[0]);
    const auto crack = windowFacts(queries, windows[1]);
    const auto onTheRing = windowFacts(queries, windows[2]);
    const auto outOfTheCrack = windowFacts(queries, windows[3]);
    ASSERT_TRUE(aura && crack && onTheRing && outOfTheCrack);
    EXPECT_EQ(aura->width, 273) << "the 266-point square at its largest pulse";
    EXPECT_NEAR(aura->x + aura->width / 2.0, 900, 1);
    EXPECT_EQ(crack->width, 42);
    EXPECT_NEAR(crack->x + crack->width / 2.0, 1300, 1);
    EXPECT_NEAR(onTheRing->x + onTheRing->width / 2.0, 975, 1);
    EXPECT_NEAR(outOfTheCrack->x + outOfTheCrack->width / 2.0, 1300, 1);
    for (xcb_window_t window : windows) {
        const auto facts = windowFacts(queries, window);
        ASSERT_TRUE(facts);
        EXPECT_TRUE(facts->overrideRedirect);
        EXPECT_EQ(facts->inputRectangles, 0);
    }

    const QImage shot = screenshotShowing(
        [](const QImage& s) { return greenPixels(s, 900, 500, 110) > 1000 && colourfulPixels(s, 975, 500, 12) > 150; },
        QStringLiteral("x11-shaped-aura-crack"));
    EXPECT_GT(greenPixels(shot, 900, 500, 110), 1000) << "the aura's glow, dithered";
    EXPECT_GT(colourfulPixels(shot, 975, 500, 12), 150) << "the creature on the ring shows above it";
    EXPECT_LT(blackPixels(shot, QRect(0, 0, 1920, 1080)), 2000);

    // The pointer moves: the aura's window follows without a new shape.
    renderAndShow(shieldAt(global(600, 700), 5.5));
    ASSERT_EQ(overlayWindows(queries).size(), 1u);
    const auto moved = windowFacts(queries, overlayWindows(queries)[0]);
    ASSERT_TRUE(moved);
    EXPECT_NEAR(moved->x + moved->width / 2.0, 600, 1);
    EXPECT_NEAR(moved->y + moved->height / 2.0, 700, 1);
    EXPECT_EQ(greenPixels(screenshotShowing([](const QImage& s) { return greenPixels(s, 900, 500, 110) == 0; }), 900,
                          500, 110),
              0)
        << "nothing left behind";

    controller->render(creaturesAt({}));
    EXPECT_TRUE(waitUntil([&] { return overlayWindows(queries).empty(); }));
}

TEST_F(OverlayWithoutCompositor, CreaturesSharingAnIdentifierEachGetAWindowThatGoesWithThem) {
    controller->start();
    OverlaySnapshot twins = creaturesAt({global(500, 500), global(1200, 300)});
    twins.pests[1].id = twins.pests[0].id;
    controller->render(twins);
    screenshotShowing(
        [](const QImage& s) { return colourfulPixels(s, 500, 500, 20) > 150 && colourfulPixels(s, 1200, 300, 20) > 150; },
        QStringLiteral("x11-shaped-twins"));
    std::vector<xcb_window_t> windows = overlayWindows(queries);
    std::sort(windows.begin(), windows.end());
    EXPECT_EQ(windows.size(), 2u);
    EXPECT_EQ(std::unique(windows.begin(), windows.end()), windows.end()) << "one window each";

    controller->render(creaturesAt({}));
    EXPECT_TRUE(waitUntil([&] { return overlayWindows(queries).empty(); }));
    const QImage gone = screenshotShowing(
        [](const QImage& s) { return colourfulPixels(s, 500, 500, 20) == 0 && colourfulPixels(s, 1200, 300, 20) == 0; },
        QStringLiteral("x11-shaped-twins-gone"));
    EXPECT_EQ(colourfulPixels(gone, 500, 500, 20), 0);
    EXPECT_EQ(colourfulPixels(gone, 1200, 300, 20), 0) << "no window left behind";
}

TEST_F(OverlayWithoutCompositor, WindowsAnotherClientDestroysComeBackQuietly) {
    const test_support::CollectedFailures failures;
    controller->start();
    controller->render(shieldAt(global(900, 500), 5, false, {global(400, 400), global(1400, 300)}));
    const auto allShow = [](const QImage& s) {
        return greenPixels(s, 900, 500, 110) > 1000 && colourfulPixels(s, 400, 400, 20) > 150 &&
               colourfulPixels(s, 1400, 300, 20) > 150;
    };
    ASSERT_TRUE(waitUntil([&] { return overlayWindows(queries).size() == 3; })) << "aura and two creatures";
    screenshotShowing(allShow);

    // A creature's window, then the aura's: each comes back, and everything
    // shows again (without a compositor the server shows the desktop at once
    // where a window went, so what shows there now is drawn anew). The
    // aura's window is the widest of them, a creature's far narrower.
    const auto widthOf = [&](xcb_window_t window) {
        const auto facts = windowFacts(queries, window);
        return facts ? facts->width : 0;
    };
    struct Loss {
        const char* what;
        bool aura;
    };
    for (const Loss& loss : {Loss{"a creature's window", false}, Loss{"the aura's window", true}}) {
        SCOPED_TRACE(loss.what);
        const std::vector<xcb_window_t> before = overlayWindows(queries);
        const auto lostAt = std::find_if(before.begin(), before.end(), [&](xcb_window_t window) {
            const int width = widthOf(window);
            return width > 0 && (width > 200) == loss.aura;
        });
        ASSERT_NE(lostAt, before.end());
        const xcb_window_t lost = *lostAt;
        WindowsMadeByTheOverlay made;
        const auto destroyed = std::chrono::steady_clock::now();
        destroyFromAnotherClient(queries, lost);
        ASSERT_TRUE(waitUntil([&] { return mappedAgainWithout(queries, overlayWindows(queries), lost, 3); }, 10s));
        printTimeSince((std::string("destroyed ") + loss.what + " until the new windows were mapped").c_str(),
                       destroyed);
        const QImage shot = screenshotShowing(allShow, QStringLiteral("x11-shaped-rebuilt"));
        EXPECT_GT(greenPixels(shot, 900, 500, 110), 1000);
        EXPECT_GT(colourfulPixels(shot, 400, 400, 20), 150);
        EXPECT_GT(colourfulPixels(shot, 1400, 300, 20), 150);
        EXPECT_LT(blackPixels(shot, QRect(0, 0, 1920, 1080)), 2000);

        // Once: our own destroy of the rest of the lost panel is no loss.
        const std::vector<xcb_window_t> rebuilt = overlayWindows(queries);
        runEventLoop(500ms);
        EXPECT_EQ(overlayWindows(queries), rebuilt);
        std::vector<xcb_window_t> madeAgain = made.windows();
        std::vector<xcb_window_t> shown = rebuilt;
        std::sort(madeAgain.begin(), madeAgain.end());
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(madeAgain, shown) << "the panel built again once";
    }
    for (const std::string& what : failures.whats()) EXPECT_EQ(what.rfind("X request", 0), std::string::npos) << what;
}

TEST_F(OverlayWithoutCompositor, ACreepingCreatureMovesItsWindowSidewaysTwoPixelsAtATime) {
    controller->start();
    ASSERT_FALSE(drawsTranslucentPanels(queries));
    ASSERT_EQ(currentDisplayLayout(queries).scale(), 1.0) << "the table is in pixels";
    const auto windowX = [&] {
        const auto windows = overlayWindows(queries);
        if (windows.size() != 1) return -1;
        const auto facts = windowFacts(queries, windows[0]);
        return facts ? facts->x : -1;
    };
    const auto renderAt = [&](double x, double y) {
        renderAndShow(creaturesAt({global(static_cast<int>(x), static_cast<int>(y))}));
    };
    renderAt(600, 400);
    const int start = windowX();
    ASSERT_GE(start, 0);

    // The creature's offset from its start, and where its window is then
    // (from the start): a one-pixel step waits for the next.
    struct Step {
        int offset;
        int window;
    };
    for (const Step& step : {Step{1, 0}, Step{2, 2}, Step{3, 2}, Step{4, 4}, Step{3, 4}, Step{2, 2}, Step{1, 2},
                             Step{0, 0}}) {
        renderAt(600 + step.offset, 400);
        EXPECT_EQ(windowX() - start, step.window) << "creature " << step.offset << " px from its start";
    }
    // Up or down, the window follows at once (its box moves in bands of rows).
    renderAt(601, 404);
    const auto windows = overlayWindows(queries);
    ASSERT_EQ(windows.size(), 1u);
    const auto facts = windowFacts(queries, windows[0]);
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->x - start, 1);
}

}  // namespace
}  // namespace wraithly
