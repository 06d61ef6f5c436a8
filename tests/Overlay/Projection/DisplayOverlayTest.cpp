/*
 * Checks DisplayOverlay::project, which splits one OverlaySnapshot into one DisplayOverlay per
 * display, in display order. Each pest goes to the display of its position and each crack to the
 * display of its centre. Both are converted to that display's local y-down coordinates and kept in
 * snapshot order, and the shield aura follows the cursor sample. Appearance comes from the
 * entrance and the power-ups: a crack entrance opens, fades in and grows the pest over time, and
 * fade greys every pest and flickers its opacity with the cursor time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "Model/FadeOpacity.hpp"
#include "Overlay/Projection/DisplayOverlay.hpp"

namespace wraithly {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

UUID idNumber(std::uint8_t n) {
    UUID::Bytes bytes{};
    bytes[15] = n;
    return UUID(bytes);
}

// Defaults to a finished entrance, which draws the pest plainly and with no crack.
Pest pestAt(Point position, std::uint8_t number, PestEntrance entrance = PestEntrance::complete()) {
    Pest pest;
    pest.emoji = "👻";
    pest.id = idNumber(number);
    pest.entrance = entrance;
    pest.position = position;
    return pest;
}

// The default angle and seed are the values the crack tests expect to be passed through unchanged.
PestEntrance crackAt(Point center, double elapsed, double angle = 12, std::uint64_t seed = 99) {
    return PestEntrance::crack(
        CrackEntrance{.angleDegrees = angle, .center = center, .elapsed = elapsed, .seed = seed});
}

OverlaySnapshot snapshotOf(std::vector<Pest> pests) {
    OverlaySnapshot snapshot;
    snapshot.pests = std::move(pests);
    return snapshot;
}

const std::vector<DisplayGeometry> oneDisplay{{1, {0, 0, 1440, 900}}};
// The right display spans global y -200 to 880, so its local y is 880 - y: (1540, 780) lands at
// (100, 100).
const std::vector<DisplayGeometry> twoDisplays{{10, {0, 0, 1440, 900}}, {20, {1440, -200, 1920, 1080}}};

TEST(DisplayOverlayProject, NoDisplaysGiveNoOverlays) {
    OverlaySnapshot snapshot = snapshotOf({pestAt({10, 10}, 1, crackAt({10, 10}, 1))});
    snapshot.cursor = CursorSample{1, {10, 10}, {}, true};
    snapshot.shieldRadius = 100;
    // No displays means no overlays, even with pests, a cursor and a shield to show.
    EXPECT_TRUE(DisplayOverlay::project(snapshot, {}).empty());
}

TEST(DisplayOverlayProject, OneDisplayTakesEverythingEvenOutsideIt) {
    OverlaySnapshot snapshot = snapshotOf({
        pestAt({-30, 450}, 1),                             // beyond the left edge
        pestAt({1500, 950}, 2, crackAt({2000, -100}, 1)),  // pest and crack outside
    });
    snapshot.cursor = CursorSample{1, {-50, -50}, {}, true};
    snapshot.shieldRadius = 80;
    const auto overlays = DisplayOverlay::project(snapshot, oneDisplay);
    ASSERT_EQ(overlays.size(), 1u);
    const DisplayOverlay& overlay = overlays[0];
    EXPECT_EQ(overlay.display, oneDisplay[0]);
    ASSERT_EQ(overlay.pests.size(), 2u);
    // With one display nothing is clipped or pulled in: (1500, 950) becomes (1500, -50), and the
    // crack centre (2000, -100) becomes (2000, 1000).
    EXPECT_EQ(overlay.pests[0].position, (Point{-30, 450}));
    EXPECT_EQ(overlay.pests[1].position, (Point{1500, -50}));
    ASSERT_EQ(overlay.cracks.size(), 1u);
    EXPECT_EQ(overlay.cracks[0].position, (Point{2000, 1000}));
    ASSERT_TRUE(overlay.shieldAura);
    // The aura follows the cursor even though the cursor lies outside the display.
    EXPECT_EQ(overlay.shieldAura->position, (Point{-50, 950}));
}

TEST(DisplayOverlayProject, EachPestGoesToItsOwnDisplayInLocalCoordinates) {
    OverlaySnapshot snapshot = snapshotOf({
        pestAt({1540, 780}, 1),
        pestAt({100, 800}, 2),
        pestAt({1440, 100}, 3),  // on the shared edge: right-hand display
        pestAt({1439.5, 100}, 4),
    });
    const auto overlays = DisplayOverlay::project(snapshot, twoDisplays);
    ASSERT_EQ(overlays.size(), 2u);
    EXPECT_EQ(overlays[0].display.id, 10u);
    EXPECT_EQ(overlays[1].display.id, 20u);
    ASSERT_EQ(overlays[0].pests.size(), 2u);
    // Within a display, pests keep snapshot order: 2 before 4 on the left, 1 before 3 on the
    // right.
    EXPECT_EQ(overlays[0].pests[0].id, idNumber(2));
    EXPECT_EQ(overlays[0].pests[0].position, (Point{100, 100}));
    EXPECT_EQ(overlays[0].pests[1].id, idNumber(4));
    ASSERT_EQ(overlays[1].pests.size(), 2u);
    EXPECT_EQ(overlays[1].pests[0].id, idNumber(1));
    EXPECT_EQ(overlays[1].pests[0].position, (Point{100, 100}));
    EXPECT_EQ(overlays[1].pests[1].id, idNumber(3));
    // Pest 3 sits on the shared edge at x 1440, so it lands at local x 0 and y 880 - 100 = 780.
    EXPECT_EQ(overlays[1].pests[1].position, (Point{0, 780}));
}

TEST(DisplayOverlayProject, AppearanceByEntrance) {
    Pest windowPest = pestAt({300, 200}, 1, PestEntrance::window(WindowEntrance{{300, 560}, {200, 300, 400, 250}}));
    windowPest.rotation = 33;
    const auto overlays = DisplayOverlay::project(
        snapshotOf({windowPest, pestAt({5, 5}, 2, PestEntrance::offscreen()), pestAt({6, 6}, 3)}), oneDisplay);
    const auto& pests = overlays[0].pests;
    ASSERT_EQ(pests.size(), 3u);
    // The window frame is converted like any global rectangle: 900 - (300 + 250) gives the local
    // top of 350.
    EXPECT_EQ(pests[0].occlusionFrame, (Rect{200, 350, 400, 250}));
    EXPECT_EQ(pests[0].rotation, 33);
    EXPECT_EQ(pests[0].emoji, "👻");
    for (const ProjectedPest& pest : pests) {
        EXPECT_EQ(pest.opacity, 1);
        EXPECT_EQ(pest.scale, 1);
        EXPECT_EQ(pest.saturation, 1);
    }
    EXPECT_FALSE(pests[1].occlusionFrame);
    EXPECT_FALSE(pests[2].occlusionFrame);
    // Only crack entrances produce cracks.
    EXPECT_TRUE(overlays[0].cracks.empty());
}

TEST(DisplayOverlayProject, CrackEntranceOverElapsedTime) {
    struct Case {
        double elapsed;
        double opening;
        double opacity;
        double scale;
    };
    // Opening runs as elapsed / 0.7 up to 0.7 s, stays at 1 until 2.3 s, and closes linearly by
    // 3.6 s: at 2.95, (3.6 - 2.95) / 1.3 = 0.5. Opacity is 0 until 0.25 s and reaches 1 at 0.7 s,
    // so 0.475 gives 0.225 / 0.45 = 0.5, and scale is 0.55 + 0.45 × 0.5 = 0.775. Negative and
    // unknown times act as 0.
    const Case cases[] = {
        {0, 0, 0, 0.55},
        {0.1, 0.1 / 0.7, 0, 0.55},
        {0.25, 0.25 / 0.7, 0, 0.55},
        {0.475, 0.475 / 0.7, 0.5, 0.775},
        {0.7, 1, 1, 1},
        {1.0, 1, 1, 1},
        {2.3, 1, 1, 1},
        {2.95, 0.5, 1, 1},
        {3.6, 0, 1, 1},
        {5, 0, 1, 1},
        {-1, 0, 0, 0.55},
        {nan, 0, 0, 0.55},  // an unknown time counts as a closed crack
    };
    for (const Case& c : cases) {
        const auto overlays =
            DisplayOverlay::project(snapshotOf({pestAt({100, 100}, 1, crackAt({100, 100}, c.elapsed))}), oneDisplay);
        ASSERT_EQ(overlays[0].pests.size(), 1u) << c.elapsed;
        ASSERT_EQ(overlays[0].cracks.size(), 1u) << c.elapsed;
        const ProjectedCrack& crack = overlays[0].cracks[0];
        const ProjectedPest& pest = overlays[0].pests[0];
        EXPECT_NEAR(crack.openingProgress, c.opening, 1e-12) << c.elapsed;
        EXPECT_NEAR(pest.opacity, c.opacity, 1e-12) << c.elapsed;
        EXPECT_NEAR(pest.scale, c.scale, 1e-12) << c.elapsed;
        EXPECT_FALSE(pest.occlusionFrame);
        // A crack carries its pest's identifier, so the two can be matched even when they land on
        // different displays.
        EXPECT_EQ(crack.id, pest.id);
        EXPECT_EQ(crack.angleDegrees, 12);
        EXPECT_EQ(crack.seed, 99u);
        EXPECT_EQ(crack.position, (Point{100, 800}));
    }
}

TEST(DisplayOverlayProject, CrackStaysOnTheDisplayOfItsCentre) {
    const auto overlays =
        DisplayOverlay::project(snapshotOf({pestAt({1460, 100}, 1, crackAt({1420, 100}, 1))}), twoDisplays);
    // The pest at x 1460 is on the right display while its crack centre at 1420 is on the left, so
    // they split. The crack lands at local (1420, 800) and the pest at (20, 780).
    EXPECT_TRUE(overlays[0].pests.empty());
    ASSERT_EQ(overlays[0].cracks.size(), 1u);
    EXPECT_EQ(overlays[0].cracks[0].position, (Point{1420, 800}));
    ASSERT_EQ(overlays[1].pests.size(), 1u);
    EXPECT_EQ(overlays[1].pests[0].position, (Point{20, 780}));
    EXPECT_TRUE(overlays[1].cracks.empty());
}

TEST(DisplayOverlayProject, FadeGreysEveryPestAndTakesTheCursorTime) {
    struct Case {
        const char* name;
        std::optional<CursorSample> cursor;
        bool reduceMotion;
        double time;
    };
    const Case cases[] = {
        {"with a cursor sample", CursorSample{12.5, {1, 1}, {}, true}, false, 12.5},
        {"without a cursor sample: time 0", std::nullopt, false, 0},
        {"reduce motion", CursorSample{3, {1, 1}, {}, true}, true, 3},
    };
    for (const Case& c : cases) {
        OverlaySnapshot snapshot = snapshotOf({pestAt({10, 10}, 1), pestAt({20, 20}, 2, crackAt({20, 20}, 0.475))});
        // Having freeze on alongside fade changes nothing that is checked here.
        snapshot.activePowerUps = {PowerUp::fade, PowerUp::freeze};
        snapshot.cursor = c.cursor;
        snapshot.reduceMotion = c.reduceMotion;
        const auto pests = DisplayOverlay::project(snapshot, oneDisplay)[0].pests;
        ASSERT_EQ(pests.size(), 2u) << c.name;
        EXPECT_EQ(pests[0].saturation, 0) << c.name;
        EXPECT_EQ(pests[1].saturation, 0) << c.name;
        // The fade opacity is read with the cursor timestamp, or with 0 when there is no sample.
        EXPECT_EQ(pests[0].opacity, fadeOpacity(idNumber(1), c.reduceMotion, c.time)) << c.name;
        // A crack pest at 0.475 s also keeps its entrance opacity of 0.5, multiplied into the fade
        // opacity.
        EXPECT_NEAR(pests[1].opacity, 0.5 * fadeOpacity(idNumber(2), c.reduceMotion, c.time), 1e-12) << c.name;
    }
    // Two different moments give two different flickers, so the time is really read.
    OverlaySnapshot early = snapshotOf({pestAt({10, 10}, 1)});
    early.activePowerUps = {PowerUp::fade};
    early.cursor = CursorSample{0.1, {1, 1}, {}, true};
    // The copy differs only in its timestamp, so a different opacity shows that the flicker
    // depends on it.
    OverlaySnapshot late = early;
    late.cursor->timestamp = 0.4;
    EXPECT_NE(DisplayOverlay::project(early, oneDisplay)[0].pests[0].opacity,
              DisplayOverlay::project(late, oneDisplay)[0].pests[0].opacity);
}

TEST(DisplayOverlayProject, ShieldAuraPlacement) {
    struct Case {
        const char* name;
        double radius;
        std::optional<CursorSample> cursor;
        bool reduceMotion;
        int display;  // -1: no aura anywhere
    };
    const CursorSample onRight{1, {1540, 780}, {}, true};
    const CursorSample onLeft{1, {100, 800}, {}, true};
    // An aura needs a positive, finite radius and a cursor sample. It appears only on the cursor's
    // display, at local (100, 100) for both samples here. The radius is passed on unchanged, and
    // animation is off under reduce motion.
    const Case cases[] = {
        {"radius 0", 0, onRight, false, -1},
        {"negative radius", -5, onRight, false, -1},
        {"radius not a number", nan, onRight, false, -1},
        {"no cursor sample", 90, std::nullopt, false, -1},
        {"on the right display", 90, onRight, false, 1},
        {"on the left display", 90, onLeft, false, 0},
        {"reduce motion: still aura", 90, onLeft, true, 0},
    };
    for (const Case& c : cases) {
        OverlaySnapshot snapshot;
        snapshot.shieldRadius = c.radius;
        snapshot.cursor = c.cursor;
        snapshot.reduceMotion = c.reduceMotion;
        const auto overlays = DisplayOverlay::project(snapshot, twoDisplays);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(overlays[i].shieldAura.has_value(), i == c.display) << c.name << " display " << i;
        }
        if (c.display >= 0) {
            const ProjectedShieldAura& aura = *overlays[c.display].shieldAura;
            EXPECT_EQ(aura.position, (Point{100, 100})) << c.name;
            EXPECT_EQ(aura.radius, c.radius) << c.name;
            EXPECT_EQ(aura.isAnimated, !c.reduceMotion) << c.name;
        }
    }
}

TEST(DisplayOverlayProject, PestsThatCannotBeDrawnAreLeftOut) {
    Pest nanScale = pestAt({10, 10}, 3, crackAt({10, 10}, inf));  // infinite time is a finished crack
    OverlaySnapshot snapshot = snapshotOf({
        pestAt({nan, 10}, 1, crackAt({50, 50}, 1)), pestAt({10, inf}, 2), nanScale,
        pestAt({1e12, -1e12}, 4),  // huge but finite: kept, the drawing clips it
    });
    // Pests 1 and 2 have a NaN or infinite coordinate and are dropped. Pest 4 is finite and
    // nearest the right display, so it is collected after pest 3 from the left one.
    const auto overlays = DisplayOverlay::project(snapshot, twoDisplays);
    std::vector<UUID> drawn;
    for (const DisplayOverlay& overlay : overlays) {
        for (const ProjectedPest& pest : overlay.pests) drawn.push_back(pest.id);
    }
    EXPECT_EQ(drawn, (std::vector<UUID>{idNumber(3), idNumber(4)}));
    // The crack of the pest with no usable position still opens where it is.
    ASSERT_EQ(overlays[0].cracks.size(), 2u);
    EXPECT_EQ(overlays[0].cracks[0].id, idNumber(1));
    // The second crack belongs to pest 3: a finished crack is fully closed again.
    EXPECT_EQ(overlays[0].cracks[1].openingProgress, 0);
}

TEST(DisplayOverlayProject, OrderOfPestsAndCracksFollowsTheSnapshot) {
    std::vector<Pest> pests;
    for (std::uint8_t n = 1; n <= 6; ++n) {
        const Point p{n * 100.0, 100};
        // Odd numbers get a crack, so the cracks come out as 1, 3 and 5, in snapshot order.
        pests.push_back(pestAt(p, n, n % 2 ? crackAt(p, 1) : PestEntrance::complete()));
    }
    const DisplayOverlay overlay = DisplayOverlay::project(snapshotOf(pests), oneDisplay)[0];
    ASSERT_EQ(overlay.pests.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(overlay.pests[i].id, idNumber(static_cast<std::uint8_t>(i + 1)));
    ASSERT_EQ(overlay.cracks.size(), 3u);
    EXPECT_EQ(overlay.cracks[0].id, idNumber(1));
    EXPECT_EQ(overlay.cracks[1].id, idNumber(3));
    EXPECT_EQ(overlay.cracks[2].id, idNumber(5));
}

}  // namespace
}  // namespace wraithly
