/*
 * Tests how a new pest gets its starting point and entrance. SpawnEnvironment::make turns window
 * frames into candidates and a full-screen flag. randomIndex maps a unit value to a slot, and the
 * crack, window and offscreen makers turn an EntranceRandomness into an EntranceStart.
 * Swarm::spawn chooses among the makers, builds the pest from its SpawnSpec and pushes it out of
 * the exclusion circle. It also hands out orbit slots again and carries a frozen formation.
 * Fixtures supply samples, pests and specs, and expectations are literal coordinates traced from
 * each maker's margins.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Model/EntranceMakers.hpp"
#include "Model/SpawnEnvironment.hpp"
#include "Model/Swarm.hpp"
#include "Model/SwarmLayout.hpp"
#include "ModelFixtures.hpp"

namespace wraithly {
namespace {

using test_support::largeDisplay;
using test_support::pestAt;
using test_support::sampleAt;
using test_support::specWith;
using Phase = Pest::Phase;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

TEST(SpawnEnvironmentBuilder, ClipsFiltersAndDetectsFullScreen) {
    const Rect display{0, 0, 1000, 800};
    struct Case {
        const char* name;
        std::vector<Rect> frames;
        SpawnEnvironment expected;
    };
    // Frames that only touch or miss the display are dropped, and so are frames clipped below 120
    // × 80; a frame at x −81 that is 200 wide keeps only 119. Full screen needs 95 % of both sides
    // and is tested on the first frame only. So a full window behind a smaller one, or a 990 × 790
    // frame after a small first one, stays an ordinary candidate.
    const Case cases[] = {
        {"no frames", {}, {false, {}}},
        {"outside or touching only", {{1200, 0, 300, 300}, {1000, 0, 300, 300}, {0, -200, 400, 200}}, {false, {}}},
        {"95 % x 95 % is full screen", {{0, 0, 950, 760}, {10, 10, 300, 300}}, {true, {}}},
        {"96 % wide but 94 % high stays a candidate", {{0, 0, 960, 752}}, {false, {{0, 0, 960, 752}}}},
        {"full window behind a smaller one",
         {{100, 100, 300, 200}, {0, 0, 1000, 800}},
         {false, {{100, 100, 300, 200}, {0, 0, 1000, 800}}}},
        {"clipped to 119 x 500 is dropped", {{-81, 100, 200, 500}}, {false, {}}},
        {"clipped to exactly 120 x 80 stays", {{880, 720, 300, 300}}, {false, {{880, 720, 120, 80}}}},
        {"small frontmost window hides nothing", {{10, 10, 50, 50}, {0, 0, 990, 790}}, {false, {{0, 0, 990, 790}}}},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(SpawnEnvironment::make(k.frames, display), k.expected) << k.name;
    }
}

TEST(SpawnEnvironmentBuilder, ZeroDisplayIsNeverFullScreen) {
    // Against the zero display the frame clips to nothing, giving the default environment.
    EXPECT_EQ(SpawnEnvironment::make({{0, 0, 100, 100}}, Rect::zero()), SpawnEnvironment{});
    EXPECT_EQ(SpawnEnvironment::empty(), SpawnEnvironment{});
    // empty() hands back the same object on every call.
    EXPECT_EQ(&SpawnEnvironment::empty(), &SpawnEnvironment::empty());
}

TEST(RandomIndex, SplitsTheUnitRangeEvenly) {
    struct Case {
        double u;
        int count;
        int expected;
    };
    // The cases fit floor(u × count) clamped to 0 … count − 1: 0.24 × 4 = 0.96 gives 0, 1 × 4 = 4
    // clamps to 3, and −1 clamps to 0. Any non-finite u, even +∞, gives 0.
    const Case cases[] = {
        {0, 4, 0},  {0.24, 4, 0}, {0.25, 4, 1}, {0.5, 4, 2}, {0.75, 4, 3}, {1, 4, 3},   {2, 4, 3},
        {-1, 4, 0}, {0.3, 1, 0},  {1, 1, 0},    {-5, 1, 0},  {nan, 4, 0},  {inf, 4, 0}, {-inf, 4, 0},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(randomIndex(k.u, k.count), k.expected) << k.u << " of " << k.count;
    }
}

TEST(CrackEntrance, StaysAwayFromThePointer) {
    struct Case {
        const char* name;
        Rect display;
        Point pointer;
        double anchorX;
        double anchorY;
        Point expected;
    };
    // On 1440 × 900 the crack stays 120 inside each edge, so anchors map onto x 120 … 1320 and y
    // 120 … 780; on 400 × 300 the margin is 75. Anchor (0, 0) gives (120, 120), 28 from the
    // pointer, so the crack moves to the farthest corner. Last case: 100 + 120 + 0.5 × 1200 = 820.
    const Case cases[] = {
        {"on the pointer: all corners tie, the first wins", {0, 0, 400, 300}, {200, 150}, 0.5, 0.5, {75, 75}},
        {"near the pointer: the farthest corner", {0, 0, 1440, 900}, {100, 100}, 0, 0, {1320, 780}},
        {"far from the pointer stays", {0, 0, 1440, 900}, {100, 100}, 1, 1, {1320, 780}},
        {"anchors are clamped", {0, 0, 1440, 900}, {1300, 800}, -3, 7, {120, 780}},
        {"anchors in the middle", {100, 50, 1440, 900}, {0, 0}, 0.5, 0.25, {820, 50 + 120 + 0.25 * 660}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const EntranceStart result =
            makeCrackEntrance({.anchorX = k.anchorX, .anchorY = k.anchorY, .crackSeed = 99, .edge = 0.5, .mode = 0},
                              sampleAt(k.pointer, k.display));
        ASSERT_TRUE(result.entrance.isCrack());
        const CrackEntrance& crack = *result.entrance.crackEntrance();
        EXPECT_EQ(crack.center, k.expected);
        EXPECT_EQ(result.start, k.expected);
        EXPECT_EQ(crack.elapsed, 0);
        EXPECT_EQ(crack.seed, 99u);
    }
}

TEST(CrackEntrance, AngleFollowsEdge) {
    // The angle runs from −22° at edge 0 through 0 at 0.5 to 22° at edge 1, clamped outside that
    // range; NaN takes the −22° end.
    const std::pair<double, double> cases[] = {{-1, -22}, {0, -22}, {0.5, 0}, {1, 22}, {2, 22}, {nan, -22}};
    for (const auto& [edge, angle] : cases) {
        const EntranceStart result = makeCrackEntrance({.edge = edge}, sampleAt({0, 0}));
        EXPECT_EQ(result.entrance.crackEntrance()->angleDegrees, angle) << edge;
    }
}

TEST(WindowEntrance, WorkedExampleLeavesThroughTheBottom) {
    // Sides go in the order left, right, minY, maxY, and all four are usable here, so edge 0.6
    // picks index 2, the minY side. anchorY 0.5 centres the start on it at x 500, 20 inside the
    // side (y 220), with the emergence point 20 outside (y 180).
    const std::optional<EntranceStart> result = makeWindowEntrance(
        {.anchorX = 0.3, .anchorY = 0.5, .edge = 0.6, .mode = 1}, sampleAt({1000, 400}), {{200, 200, 600, 400}}, 40);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->start, (Point{500, 220}));
    EXPECT_EQ(result->entrance,
              PestEntrance::window({.emergencePoint = {500, 180}, .occlusionFrame = {200, 200, 600, 400}}));
}

TEST(WindowEntrance, OffersOnlyTheUsableSides) {
    // Each case lists the start points of the usable sides, in side order;
    // `edge` spreads over them, so edge 0 picks the first and 1 the last.
    struct Case {
        const char* name;
        Rect display;
        Rect window;
        Point pointer;
        std::vector<Point> starts;
    };
    // Left and right starts lie at minX + 20 and maxX − 20, and minY and maxY starts at minY + 20
    // and maxY − 20. A left side 35 from the display is refused and one 36 away is kept, but a
    // right side 36 from the display's right is refused. In the last case the pointer lies 10
    // beyond the maxY side, which drops out.
    const Case cases[] = {
        {"left edge 35 from the display: no left side",
         {0, 0, 1440, 900},
         {35, 200, 400, 300},
         {1200, 800},
         {{415, 350}, {235, 220}, {235, 480}}},
        {"left edge 36 from the display: left side",
         {0, 0, 1440, 900},
         {36, 200, 400, 300},
         {1200, 800},
         {{56, 350}, {416, 350}, {236, 220}, {236, 480}}},
        {"right edge 36 from the display's right: no right side",
         {0, 0, 1440, 900},
         {1004, 200, 400, 300},
         {100, 800},
         {{1024, 350}, {1204, 220}, {1204, 480}}},
        {"bottom and top near the display edges",
         {0, 0, 1440, 900},
         {400, 30, 400, 840},
         {100, 800},
         {{420, 450}, {780, 450}}},
        {"pointer near the top side",
         {0, 0, 1440, 900},
         {200, 200, 600, 400},
         {500, 610},
         {{220, 400}, {780, 400}, {500, 220}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        for (std::size_t i = 0; i < k.starts.size(); ++i) {
            // With n usable sides, edge i/(n − 1) falls into slot i of randomIndex: 0.5 of 3 gives
            // 1, and edge 1 clamps to the last.
            const double edge =
                k.starts.size() == 1 ? 0 : static_cast<double>(i) / static_cast<double>(k.starts.size() - 1);
            const std::optional<EntranceStart> result =
                makeWindowEntrance({.anchorY = 0.5, .edge = edge}, sampleAt(k.pointer, k.display), {k.window}, 40);
            ASSERT_TRUE(result);
            EXPECT_EQ(result->start, k.starts[i]) << "edge " << edge;
        }
    }
}

TEST(WindowEntrance, GivesNoneWithoutAWindowOrAUsableSide) {
    const EntranceRandomness randomness{.anchorY = 0.5, .edge = 0.5};
    EXPECT_EQ(makeWindowEntrance(randomness, sampleAt({500, 500}), {}, 40), std::nullopt);
    // The pointer is within R of every side's points of a small window.
    EXPECT_EQ(makeWindowEntrance(randomness, sampleAt({560, 540}), {{500, 500, 120, 80}}, 133), std::nullopt);
    // A display at most 32 points across offers no side at all.
    EXPECT_EQ(makeWindowEntrance(randomness, sampleAt({10, 10}, {0, 0, 32, 900}), {{0, 100, 32, 200}}, 0),
              std::nullopt);
    // A zero display offers no side either.
    EXPECT_EQ(makeWindowEntrance(randomness, sampleAt({10, 10}, Rect::zero()), {{0, 100, 300, 200}}, 0), std::nullopt);
}

TEST(WindowEntrance, AnchorXChoosesTheWindowAndAnchorYThePlace) {
    const std::vector<Rect> windows{{100, 100, 200, 200}, {600, 100, 200, 200}};
    // randomIndex(0.49, 2) is 0 and randomIndex(0.5, 2) is 1. anchorY spreads the start from 10 %
    // to 90 % along the side, so 0 and 1 give y 100 + 20 and 300 − 20 on these 200-high left
    // sides.
    const std::optional<EntranceStart> first =
        makeWindowEntrance({.anchorX = 0.49, .anchorY = 0, .edge = 0}, sampleAt({1300, 800}), windows, 40);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->start, (Point{120, 120}));  // left side at 10 % of the height
    const std::optional<EntranceStart> second =
        makeWindowEntrance({.anchorX = 0.5, .anchorY = 1, .edge = 0}, sampleAt({1300, 800}), windows, 40);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->start, (Point{620, 280}));  // left side at 90 % of the height
}

TEST(OffscreenEntrance, ChoosesTheEdgeAndThePlaceAlongIt) {
    const Rect display{100, 50, 1000, 500};
    struct Case {
        double anchorX;
        double edge;
        Point expected;
    };
    // On display (100, 50, 1000, 500), randomIndex(edge, 4) picks left, right, minY or maxY, so
    // 0.74 still picks minY. The start sits 16 beyond that edge (x 84 or 1116, y 34 or 566).
    // anchorX, clamped, places it from 5 % to 95 % along, e.g. 50 + 0.05 × 500 = 75. NaN for both
    // gives the left edge at 5 %.
    const Case cases[] = {
        {0, 0, {84, 75}},      {1, 0.25, {1116, 525}},  {0, 0.5, {150, 34}},  {1, 1, {1050, 566}},
        {-2, 0.74, {150, 34}}, {0.5, 0.75, {600, 566}}, {nan, nan, {84, 75}},
    };
    for (const Case& k : cases) {
        const EntranceStart result = makeOffscreenEntrance({.anchorX = k.anchorX, .edge = k.edge}, display);
        EXPECT_TRUE(result.entrance.isOffscreen());
        EXPECT_NEAR(result.start.x, k.expected.x, 1e-9) << k.anchorX << "/" << k.edge;
        EXPECT_NEAR(result.start.y, k.expected.y, 1e-9) << k.anchorX << "/" << k.edge;
    }
}

// Lays out count pests 10 apart along y 800, the first `falling` of them falling and the rest
// following, with ids from 100 up.
Swarm swarmWith(std::size_t count, std::size_t falling = 0) {
    Swarm swarm;
    for (std::size_t i = 0; i < count; ++i) {
        swarm.pests.push_back(pestAt({10.0 * static_cast<double>(i), 800},
                                     i < falling ? Phase::falling : Phase::following,
                                     static_cast<std::uint8_t>(100 + i)));
    }
    return swarm;
}

TEST(SwarmSpawn, IsRefusedAtSixtyFourPests) {
    // At 64 pests spawn changes nothing, not even the frozen position that a spawn otherwise moves
    // to the pointer.
    Swarm full = swarmWith(64, 10);
    full.frozenCursorPosition = Point{1, 1};
    const Swarm before = full;
    full.spawn(specWith({.mode = 0}), sampleAt({700, 400}), SpawnEnvironment::empty(), 40);
    EXPECT_EQ(full, before);

    Swarm almost = swarmWith(63, 10);
    almost.spawn(specWith({.mode = 0}), sampleAt({700, 400}), SpawnEnvironment::empty(), 40);
    EXPECT_EQ(almost.pests.size(), 64u);
}

TEST(SwarmSpawn, BuildsTheNewPestFromTheSpec) {
    Swarm swarm;
    const Pest::SpawnSpec spec = specWith({.anchorX = 0, .edge = 0, .mode = 0}, 7);
    // Mode 0 with anchorX 0 and edge 0 enters off screen from the left: x −16, y 20 + 0.05 × 880 =
    // 64. floorY takes the display's minY 20, and the remaining literals must agree with the spec
    // that specWith builds.
    swarm.spawn(spec, sampleAt({700, 400}, Rect{0, 20, 1440, 880}), SpawnEnvironment::empty(), 40);
    ASSERT_EQ(swarm.pests.size(), 1u);
    const Pest& pest = swarm.pests[0];
    EXPECT_EQ(pest.angularVelocity, 0);
    EXPECT_EQ(pest.emoji, "👻");
    EXPECT_EQ(pest.fallAngularVelocity, 120);
    EXPECT_EQ(pest.fallHorizontalVelocity, -40);
    EXPECT_EQ(pest.floorY, 20);
    EXPECT_EQ(pest.followRate, 9);
    EXPECT_EQ(pest.id, test_support::uuidNumber(7));
    EXPECT_EQ(pest.entrance, PestEntrance::offscreen());
    EXPECT_EQ(pest.phase, Phase::entering);
    EXPECT_EQ(pest.position, (Point{-16, 20 + 880 * 0.05}));
    EXPECT_EQ(pest.rotation, 0);
    EXPECT_EQ(pest.velocity, Vector::zero());
    EXPECT_EQ(pest.orbitRadius, 40);
    EXPECT_EQ(pest.orbitAngle, SwarmLayout::assignments(1)[0].angle);
}

TEST(SwarmSpawn, ChoosesTheEntranceFromEnvironmentAndMode) {
    const SpawnEnvironment fullScreen{true, {}};
    const SpawnEnvironment withWindow{false, {{200, 200, 600, 400}}};
    const SpawnEnvironment unusableWindow{false, {{0, 0, 1440, 900}}};
    struct Case {
        const char* name;
        SpawnEnvironment environment;
        double mode;
        bool (PestEntrance::*is)() const;
    };
    // A full-screen environment gives a crack whatever the mode. Otherwise mode 0.5 and above asks
    // for a window and falls back to off screen when there is no window or no usable side; a frame
    // filling the whole display leaves no room beside it.
    const Case cases[] = {
        {"full screen, mode 0", fullScreen, 0, &PestEntrance::isCrack},
        {"full screen, mode 1", fullScreen, 1, &PestEntrance::isCrack},
        {"mode 0.5 asks for a window", withWindow, 0.5, &PestEntrance::isWindow},
        {"mode below 0.5 comes from off screen", withWindow, 0.4999, &PestEntrance::isOffscreen},
        {"no usable side falls back to off screen", unusableWindow, 0.9, &PestEntrance::isOffscreen},
        {"no window falls back to off screen", SpawnEnvironment::empty(), 0.9, &PestEntrance::isOffscreen},
    };
    for (const Case& k : cases) {
        Swarm swarm;
        swarm.spawn(specWith({.anchorX = 0.5, .anchorY = 0.5, .edge = 0.5, .mode = k.mode}), sampleAt({1000, 800}),
                    k.environment, 40);
        ASSERT_EQ(swarm.pests.size(), 1u);
        EXPECT_TRUE((swarm.pests[0].entrance.*k.is)()) << k.name;
    }
}

TEST(SwarmSpawn, PushesAStartInsideTheCircleOut) {
    // Off screen from the left edge at 5 % of the height: start (-16, 45).
    const EntranceRandomness left{.anchorX = 0, .edge = 0, .mode = 0};
    struct Case {
        const char* name;
        Point pointer;
        Point expected;
    };
    // With R 40, a pointer 10 right of the start pushes it 40.5 the other way, to −6 − 40.5 =
    // −46.5. A pointer on the start leaves no offset, so the start goes right to −16 + 40.5 =
    // 24.5; a pushed start may leave the display.
    const Case cases[] = {
        {"inside goes out along its own direction", {-6, 45}, {-46.5, 45}},
        {"on the pointer goes to its right", {-16, 45}, {24.5, 45}},
        {"outside stays", {100, 45}, {-16, 45}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Swarm swarm;
        swarm.spawn(specWith(left), sampleAt(k.pointer), SpawnEnvironment::empty(), 40);
        EXPECT_NEAR(swarm.pests[0].position.x, k.expected.x, 1e-9);
        EXPECT_NEAR(swarm.pests[0].position.y, k.expected.y, 1e-9);
    }
}

TEST(SwarmSpawn, HandsOutSlotsAgainAndFollowsAFrozenPointer) {
    // Nine pests, the first two falling; the frozen pointer moves from (690, 400) to the spawn's
    // pointer at (700, 400).
    Swarm swarm = swarmWith(9, 2);
    swarm.pests[0].orbitAngle = 2.5;
    swarm.pests[0].orbitRadius = 74;
    swarm.frozenCursorPosition = Point{690, 400};
    swarm.spawn(specWith({.mode = 0}), sampleAt({700, 400}), SpawnEnvironment::empty(), 40);

    EXPECT_EQ(swarm.frozenCursorPosition, (Point{700, 400}));
    EXPECT_EQ(swarm.pests[0].orbitAngle, 2.5);
    EXPECT_EQ(swarm.pests[0].orbitRadius, 74);
    // The seven old following pests and the new one share an eight-slot layout, handed out in list
    // order after the falling ones, which keep their own angle and radius.
    const auto slots = SwarmLayout::assignments(8);
    for (std::size_t i = 2; i < swarm.pests.size(); ++i) {
        EXPECT_EQ(swarm.pests[i].orbitAngle, slots[i - 2].angle);
        EXPECT_EQ(swarm.pests[i].orbitRadius, slots[i - 2].radius);
        EXPECT_EQ(swarm.pests[i].orbitSpeed, slots[i - 2].speed);
    }
    // The non-falling old pests were carried by (10, 0).
    EXPECT_EQ(swarm.pests[2].position, (Point{30, 800}));
    // Falling pests are neither carried nor given new slots.
    EXPECT_EQ(swarm.pests[0].position, (Point{0, 800}));
}

}  // namespace
}  // namespace wraithly
