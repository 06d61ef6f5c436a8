/*
 * Tests Swarm::step, which advances every pest by an interval against the current cursor sample
 * and exclusion radius. Following and entering pests move toward orbit slots around the pointer,
 * sliding around the circle rather than crossing it. Crack, window and offscreen entrances advance
 * and complete, and falling pests drop under gravity and are removed below their floor. A frozen
 * formation is carried along with the pointer, and pests inside the circle are pushed out. The
 * worked tests check exact positions of single pests. The last test drives random swarms, spawns,
 * drops, freezes and intervals, and checks the circle rule and finiteness after every step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "Model/Swarm.hpp"
#include "ModelFixtures.hpp"

namespace wraithly {
namespace {

using test_support::largeDisplay;
using test_support::orbitingPest;
using test_support::pestAt;
using test_support::sampleAt;
using Phase = Pest::Phase;

constexpr double pi = std::numbers::pi;
constexpr double frame = 1.0 / 60.0;

Swarm swarmOf(std::initializer_list<Pest> pests) {
    Swarm swarm;
    swarm.pests = pests;
    return swarm;
}

// An entering pest whose crack opens at its own position with the given timer; its slot is at
// angle −π/2 on the 40-point ring.
Pest crackPest(Point position, double elapsed) {
    Pest pest = orbitingPest(position, 40, -pi / 2, 0, Phase::entering);
    pest.entrance = PestEntrance::crack({.angleDegrees = 0, .center = position, .elapsed = elapsed, .seed = 1});
    return pest;
}

TEST(SwarmStep, WorkedSlideGoesAroundTheCircle) {
    // Pointer at the origin, R 40, a following pest just outside the circle on
    // +x, its target on the far side (3 pi / 4 on the 74-point ring).
    Swarm swarm = swarmOf({orbitingPest({41, 0}, 74, 3 * pi / 4, 0)});
    // The 4000-point display keeps the inset far from the circle.
    swarm.step(frame, sampleAt({0, 0}, Rect{-2000, -2000, 4000, 4000}), 40);

    // One frame covers a = 1 − e^(−8/60) ≈ 0.125 of the angle gap, so the pest turns 3π/4 × a ≈
    // 0.294 rad along the 40.5 ring: 40.5 cos 0.294 ≈ 38.76 and 40.5 sin 0.294 ≈ 11.74.
    const double a = 1 - std::exp(-8.0 / 60.0);
    const double turn = 3 * pi / 4 * a;
    const Point& position = swarm.pests[0].position;
    EXPECT_NEAR(position.x, 40.5 * std::cos(turn), 1e-9);
    EXPECT_NEAR(position.y, 40.5 * std::sin(turn), 1e-9);
    EXPECT_NEAR(position.x, 38.76, 0.01);
    EXPECT_NEAR(position.y, 11.74, 0.01);
    EXPECT_EQ(swarm.pests[0].phase, Phase::following);
}

TEST(SwarmStep, SlideTakesTheOtherWayWhenTheShortArcLeavesTheDisplay) {
    // The pointer sits 60 below the top of the inset display; the shorter way
    // from +x to the target at 3 pi / 4 passes the top of the circle (y + 40.5),
    // which is outside, so the pest turns clockwise instead.
    const Rect display{-1000, -1000, 2000, 1076};  // inset maxY = 60
    Swarm swarm = swarmOf({orbitingPest({41, 0}, 74, 3 * pi / 4, 0)});
    // The top of the ring, y 20 + 40.5 = 60.5, lies past the inset's maxY of 76 − 16 = 60.
    swarm.step(frame, sampleAt({0, 20}, display), 40);
    const Point& p = swarm.pests[0].position;
    EXPECT_NEAR(distance(p, {0, 20}), 40.5, 1e-9);
    EXPECT_LT(p.y, 20);
}

TEST(SwarmStep, WithoutAFittingArcThePestMovesStraightAndIsPushedOut) {
    // A display so small around the pointer that no arc of radius 40.5 fits.
    const Rect display{-50, -50, 100, 100};
    Swarm swarm = swarmOf({orbitingPest({41, 0}, 74, 3 * pi / 4, 0)});
    const CursorSample cursor = sampleAt({0, 0}, display);
    swarm.step(frame, cursor, 40);
    const Point& p = swarm.pests[0].position;
    EXPECT_GE(distance(p, {0, 0}), 40);
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

TEST(SwarmStep, ZeroOrNegativeIntervalMovesNothingButStillBooksKeeping) {
    for (const double dt : {0.0, -0.5}) {
        SCOPED_TRACE(dt);
        Pest following = orbitingPest({300, 300}, 40, 0, 0.35, Phase::following, 1);
        Pest crack = crackPest({600, 600}, 1.0);
        Pest window = pestAt({100, 100}, Phase::entering, 3);
        window.entrance = PestEntrance::window({.emergencePoint = {0, 0}, .occlusionFrame = {500, 500, 100, 100}});
        Pest falling = pestAt({800, -50}, Phase::falling, 4);
        falling.floorY = 0;
        Pest inside = orbitingPest({505, 400}, 40, 0, 0, Phase::following, 5);
        Swarm swarm = swarmOf({following, crack, window, falling, inside});

        // Even with dt ≤ 0, floorY takes the display's minY 10. The window pest at (100, 100),
        // outside its frame grown by 16 to 484 … 616, completes, and the falling pest is removed.
        // The pest 5 right of the pointer goes to 500 + 40.5. Only motion and crack time depend on
        // dt.
        swarm.step(dt, sampleAt({500, 400}, Rect{0, 10, 1440, 890}), 40);

        ASSERT_EQ(swarm.pests.size(), 4u);  // the falling pest is 50 below its floor: removed
        EXPECT_EQ(swarm.pests[0].position, following.position);
        EXPECT_EQ(swarm.pests[0].orbitAngle, 0);
        EXPECT_EQ(swarm.pests[0].floorY, 10);
        EXPECT_EQ(swarm.pests[1].entrance.crackEntrance()->elapsed, 1.0);
        EXPECT_EQ(swarm.pests[1].position, crack.position);
        EXPECT_EQ(swarm.pests[2].entrance, PestEntrance::complete());  // outside its grown window
        EXPECT_NEAR(swarm.pests[3].position.x, 540.5, 1e-9);           // pushed out along its offset
        EXPECT_NEAR(swarm.pests[3].position.y, 400, 1e-9);
    }
}

TEST(SwarmStep, LongFramesLimitMotionButNotCrackTimers) {
    Pest falling = pestAt({700, 600}, Phase::falling, 1);
    falling.velocity = {60, 0};
    falling.angularVelocity = 90;
    Swarm swarm = swarmOf({falling, crackPest({200, 700}, 1.0)});
    swarm.step(0.5, sampleAt({1200, 300}), 40);

    // A 0.5 s frame moves like a single step of 1/15 s, while the crack timer takes the full 0.5
    // s, from 1.0 to 1.5.
    const double h = 1.0 / 15.0;
    const Pest& fell = swarm.pests[0];
    // Velocity changes before position: dy becomes −1400 h, then y moves by dy × h = −1400 h², x
    // by 60 h, and rotation by 90 h.
    EXPECT_NEAR(fell.velocity.dy, -1400 * h, 1e-9);
    EXPECT_NEAR(fell.position.x, 700 + 60 * h, 1e-9);
    EXPECT_NEAR(fell.position.y, 600 - 1400 * h * h, 1e-9);
    EXPECT_NEAR(fell.rotation, 90 * h, 1e-9);
    EXPECT_NEAR(swarm.pests[1].entrance.crackEntrance()->elapsed, 1.5, 1e-12);
}

TEST(SwarmStep, CrackPestHoldsStillUntilItsTimerPassesTheHold) {
    Swarm swarm = swarmOf({crackPest({200, 700}, 0.69)});
    const CursorSample cursor = sampleAt({1200, 300});
    // The timer reaches 0.69 + 0.02 = 0.71 and the pest still holds; at 0.73 it moves, so the hold
    // ends between the two.
    swarm.step(0.02, cursor, 40);
    EXPECT_EQ(swarm.pests[0].position, (Point{200, 700}));
    EXPECT_NEAR(swarm.pests[0].entrance.crackEntrance()->elapsed, 0.71, 1e-12);

    swarm.step(0.02, cursor, 40);
    EXPECT_NE(swarm.pests[0].position, (Point{200, 700}));

    // It completes in the frame in which the timer reaches 3.6.
    swarm.pests[0].entrance.crackEntrance()->elapsed = 3.59;
    // 3.59 + 0.005 = 3.595 stays a crack; adding 0.01 gives 3.605, past 3.6, so it completes.
    swarm.step(0.005, cursor, 40);
    ASSERT_TRUE(swarm.pests[0].entrance.isCrack());
    swarm.step(0.01, cursor, 40);
    EXPECT_TRUE(swarm.pests[0].entrance.isComplete());
}

TEST(SwarmStep, ArrivalDependsOnTheEntrance) {
    // Each pest starts 1 point from its orbit target (pointer + (0, -40)).
    const Point pointer{700, 400};
    const Point nearTarget{700, 361};
    struct Case {
        const char* name;
        PestEntrance entrance;
        Phase phase;
        PestEntrance afterwards;
    };
    // Arriving turns an off-screen entrance complete but leaves a crack entrance as it is; all
    // three become following.
    const CrackEntrance crack{.angleDegrees = 0, .center = {0, 0}, .elapsed = 2, .seed = 1};
    const Case cases[] = {
        {"off screen", PestEntrance::offscreen(), Phase::following, PestEntrance::complete()},
        {"crack keeps its entrance", PestEntrance::crack(crack), Phase::following, PestEntrance::crack(crack)},
        {"complete", PestEntrance::complete(), Phase::following, PestEntrance::complete()},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Pest pest = orbitingPest(nearTarget, 40, -pi / 2, 0, Phase::entering);
        pest.entrance = k.entrance;
        Swarm swarm = swarmOf({pest});
        swarm.step(0, sampleAt(pointer), 40);  // dt 0: no crack advance, no motion
        EXPECT_EQ(swarm.pests[0].phase, k.phase);
        EXPECT_EQ(swarm.pests[0].entrance, k.afterwards);
    }
}

TEST(SwarmStep, WindowPestHeadsForItsEmergencePointThenForItsSlot) {
    const Point pointer{1000, 400};
    Pest pest = orbitingPest({500, 220}, 40, -pi / 2, 0, Phase::entering);
    pest.entrance = PestEntrance::window({.emergencePoint = {500, 180}, .occlusionFrame = {200, 200, 600, 400}});
    Swarm swarm = swarmOf({pest});
    const CursorSample cursor = sampleAt(pointer);

    int frames = 0;
    // The 200-frame guard ends the loop if the entrance never finishes.
    while (swarm.pests[0].entrance.isWindow() && frames < 200) {
        const Point before = swarm.pests[0].position;
        swarm.step(frame, cursor, 40);
        ++frames;
        if (swarm.pests[0].entrance.isWindow()) {
            // Still heading straight down towards the emergence point.
            EXPECT_EQ(swarm.pests[0].position.x, 500);
            EXPECT_LT(swarm.pests[0].position.y, before.y);
        }
    }
    ASSERT_TRUE(swarm.pests[0].entrance.isComplete());
    // It left the window grown by 16 (y < 184) before reaching the emergence point.
    EXPECT_LT(swarm.pests[0].position.y, 184);
    // Completion comes within a frame's move of crossing 184, which here is under 2 points.
    EXPECT_GT(swarm.pests[0].position.y, 182);
    EXPECT_EQ(swarm.pests[0].phase, Phase::entering);

    // The pest stays entering until it reaches its slot at pointer + (0, −40) = (1000, 360).
    while (swarm.pests[0].phase == Phase::entering && frames < 2000) {
        swarm.step(frame, cursor, 40);
        ++frames;
    }
    EXPECT_EQ(swarm.pests[0].phase, Phase::following);
    EXPECT_LE(distance(swarm.pests[0].position, {1000, 360}), 2);
}

TEST(SwarmStep, WindowPestArrivingAtItsEmergencePointInsideTheGrownFrame) {
    // Emergence point only 10 below the window: inside the grown frame, so the
    // entrance ends by arrival, with the phase still entering.
    Pest pest = orbitingPest({500, 191}, 40, -pi / 2, 0, Phase::entering);
    pest.entrance = PestEntrance::window({.emergencePoint = {500, 190}, .occlusionFrame = {200, 200, 600, 400}});
    Swarm swarm = swarmOf({pest});
    // The pest starts 1 point from an emergence point at y 190, inside the grown frame whose minY
    // is 184.
    swarm.step(frame, sampleAt({1000, 400}), 40);
    EXPECT_TRUE(swarm.pests[0].entrance.isComplete());
    EXPECT_EQ(swarm.pests[0].phase, Phase::entering);
}

TEST(SwarmStep, FallingPestsAreRemovedBelowTheirFloor) {
    // dt 0: nothing moves, only the removal test applies.
    Pest exactlyAtTheDepth = pestAt({100, -40}, Phase::falling, 1);
    Pest following = orbitingPest({900, 500}, 40, -pi / 2, 0, Phase::following, 2);
    // A pest at y −40 stays while one at −40.001 goes, so the boundary itself is kept; survivors
    // keep their order.
    Pest below = pestAt({200, -40.001}, Phase::falling, 3);
    Pest last = pestAt({300, 200}, Phase::falling, 4);
    Swarm swarm = swarmOf({exactlyAtTheDepth, following, below, last});
    swarm.step(0, sampleAt({900, 540}), 40);

    ASSERT_EQ(swarm.pests.size(), 3u);
    EXPECT_EQ(swarm.pests[0].id, exactlyAtTheDepth.id);
    EXPECT_EQ(swarm.pests[1].id, following.id);
    EXPECT_EQ(swarm.pests[2].id, last.id);
}

TEST(SwarmStep, FrozenFormationHoldsButCracksAndFallsGoOn) {
    Pest following = orbitingPest({700, 360}, 40, -pi / 2, 0.35, Phase::following, 1);
    Pest entering = orbitingPest({100, 100}, 74, 0, -0.24, Phase::entering, 2);
    Pest crack = crackPest({300, 700}, 3.59);
    crack.id = test_support::uuidNumber(3);
    Pest window = pestAt({900, 900}, Phase::entering, 4);
    window.entrance = PestEntrance::window({.emergencePoint = {0, 0}, .occlusionFrame = {0, 0, 10, 10}});
    Pest falling = pestAt({500, 800}, Phase::falling, 5);
    Swarm swarm = swarmOf({following, entering, crack, window, falling});
    swarm.frozenCursorPosition = Point{700, 400};

    // The pointer moves (30, −10) from the frozen position, and following and entering pests are
    // carried by exactly that: (700, 360) becomes (730, 350) and (100, 100) becomes (130, 90).
    swarm.step(frame, sampleAt({730, 390}), 40);

    EXPECT_EQ(swarm.frozenCursorPosition, (Point{730, 390}));
    EXPECT_EQ(swarm.pests[0].position, (Point{730, 350}));
    EXPECT_EQ(swarm.pests[0].orbitAngle, -pi / 2);
    EXPECT_EQ(swarm.pests[1].position, (Point{130, 90}));
    EXPECT_EQ(swarm.pests[1].phase, Phase::entering);
    EXPECT_TRUE(swarm.pests[2].entrance.isComplete());  // 3.59 + 1/60 reaches 3.6
    EXPECT_TRUE(swarm.pests[3].entrance.isWindow());    // no exit test while frozen
    EXPECT_LT(swarm.pests[4].position.y, 800);
}

TEST(SwarmStep, PestOnThePointerIsPushedAlongItsOffsetOrVelocity) {
    const Point c{600, 400};
    struct Case {
        const char* name;
        Pest pest;
        Point expected;
    };
    Pest falling = pestAt(c, Phase::falling, 1);
    falling.velocity = {0, 0};
    Pest fallingLeft = pestAt(c, Phase::falling, 2);
    fallingLeft.velocity = {-30, 0};
    Pest following = orbitingPest(c, 40, pi / 2, 0, Phase::following, 3);
    following.followRate = 0;  // stays where it is before the push-out
    // All three start on the pointer, so they have no offset from it. A falling pest uses its
    // velocity, or +x without one; the following pest uses its slot direction π/2 and reaches
    // (600, 440.5).
    const Case cases[] = {
        {"falling without velocity goes right", falling, {640.5, 400}},
        {"falling goes along its velocity", fallingLeft, {559.5, 400}},
        {"following goes along its offset", following, {600, 440.5}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Swarm swarm = swarmOf({k.pest});
        swarm.step(0, sampleAt(c), 40);
        EXPECT_NEAR(swarm.pests[0].position.x, k.expected.x, 1e-9);
        EXPECT_NEAR(swarm.pests[0].position.y, k.expected.y, 1e-9);
    }
}

TEST(SwarmStep, FallingPestCrossingTheCircleIsPutBackWithoutBounds) {
    // The pointer in the display's corner: the push-out of a falling pest
    // ignores the display.
    Pest falling = pestAt({5, 20}, Phase::falling, 1);
    falling.velocity = {0, 0};
    Swarm swarm = swarmOf({falling});
    // 15 above the pointer along y, the pest goes to 5 + 40.5 = 45.5 with x left at 5.
    swarm.step(0, sampleAt({5, 5}), 40);
    EXPECT_NEAR(swarm.pests[0].position.x, 5, 1e-9);
    EXPECT_NEAR(swarm.pests[0].position.y, 45.5, 1e-9);
}

TEST(SwarmStep, PointerOnNoDisplayKeepsTheFormationAroundThePointer) {
    // The zero rectangle: the inset clamp leaves targets alone and positions
    // stay finite; the pest settles on its slot below the pointer.
    Swarm swarm = swarmOf({orbitingPest({560, 500}, 74, -pi / 2, 0)});
    const CursorSample cursor = sampleAt({500, 500}, Rect::zero());
    // 600 frames, ten seconds, settle the pest on its slot 74 below the pointer, at (500, 500 −
    // 74).
    for (int i = 0; i < 600; ++i) {
        swarm.step(frame, cursor, 40);
    }
    EXPECT_NEAR(swarm.pests[0].position.x, 500, 1e-6);
    EXPECT_NEAR(swarm.pests[0].position.y, 426, 1e-6);

    // A display narrower than 32 points behaves the same.
    Swarm narrow = swarmOf({orbitingPest({560, 500}, 74, -pi / 2, 0)});
    // A display 20 wide has an empty 16-point inset, just like the zero rectangle.
    const CursorSample narrowCursor = sampleAt({500, 500}, Rect{490, 0, 20, 900});
    for (int i = 0; i < 600; ++i) {
        narrow.step(frame, narrowCursor, 40);
    }
    EXPECT_NEAR(narrow.pests[0].position.x, 500, 1e-6);
    EXPECT_NEAR(narrow.pests[0].position.y, 426, 1e-6);
}

TEST(SwarmStep, EmptySwarmOnlyMovesTheFrozenPosition) {
    Swarm swarm;
    swarm.frozenCursorPosition = Point{1, 1};
    swarm.step(frame, sampleAt({5, 6}), 40);
    EXPECT_TRUE(swarm.pests.empty());
    EXPECT_EQ(swarm.frozenCursorPosition, (Point{5, 6}));
}

// Over many random swarms and pointer paths, no pest is ever left closer to
// the pointer than the exclusion radius, and every position stays finite.
TEST(SwarmStep, NoPestEverEndsInsideTheExclusionCircle) {
    // A fixed seed makes every run and tick, and so every failure message, repeatable.
    std::mt19937_64 random(20241031);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    auto chance = [&](double p) { return uniform(0, 1) < p; };

    // The displays include one at negative x, one offset in y, two tiny ones and the zero
    // rectangle.
    const Rect displays[] = {largeDisplay,        Rect{-1920, 0, 1920, 1080}, Rect{0, 900, 800, 600},
                             Rect{0, 0, 120, 90}, Rect{0, 0, 20, 20},         Rect::zero()};
    std::uint8_t nextId = 0;
    for (int run = 0; run < 150; ++run) {
        const Rect display = displays[static_cast<std::size_t>(run) % std::size(displays)];
        // Each run gets a random radius from 40 to 133 and starts the pointer at the display's
        // centre.
        const double radius = uniform(40, 133);
        Point pointer{display.midX(), display.midY()};
        Swarm swarm;
        double timestamp = 0;
        for (int tick = 0; tick < 300; ++tick) {
            // A jittery walk with occasional jumps, sometimes off the display.
            if (chance(0.03)) {
                pointer = {display.minX() + uniform(-50, display.width + 50),
                           display.minY() + uniform(-50, display.height + 50)};
            } else {
                pointer = pointer + Vector{uniform(-25, 25), uniform(-25, 25)};
            }
            timestamp += frame;
            const CursorSample cursor{timestamp, pointer, display, true};

            if (chance(0.08)) {
                const Pest::SpawnSpec spec{
                    .angularVelocity = uniform(-240, 240),
                    .emoji = "🦇",
                    .entranceRandomness = {.anchorX = uniform(0, 1),
                                           .anchorY = uniform(0, 1),
                                           .crackSeed = random(),
                                           .edge = uniform(0, 1),
                                           .mode = uniform(0, 1)},
                    .fallHorizontalVelocity = uniform(-80, 80),
                    .followRate = uniform(6, 12),
                    .id = test_support::uuidNumber(nextId++),
                };
                SpawnEnvironment environment;
                // A fifth of spawns see a full screen; the rest get one 300 × 200 window whose
                // corner lies within 400 × 300 of the display's minimum corner.
                environment.isFullScreen = chance(0.2);
                if (!environment.isFullScreen) {
                    environment.windowFrames.push_back(
                        {display.minX() + uniform(0, 400), display.minY() + uniform(0, 300), 300, 200});
                }
                swarm.spawn(spec, cursor, environment, radius);
            }
            // About 2 % of ticks call dropAll with a random argument.
            if (chance(0.02)) {
                swarm.dropAll(chance(0.5));
            }
            // In 30 % of ticks the freeze follows a 50-tick schedule, frozen in ticks 50–99,
            // 150–199 and 250–299. Otherwise the swarm is set to its current state, frozen exactly
            // when a frozen position exists.
            swarm.setFrozen(chance(0.3) ? (tick / 50) % 2 == 1 : swarm.frozenCursorPosition.has_value(), cursor,
                            radius);

            // 5 % of steps use an interval from −0.05 to 0.6 s, covering negative, near-zero and
            // long frames.
            const double dt = chance(0.05) ? uniform(-0.05, 0.6) : frame;
            swarm.step(dt, cursor, radius);

            for (const Pest& pest : swarm.pests) {
                ASSERT_TRUE(std::isfinite(pest.position.x) && std::isfinite(pest.position.y))
                    << "run " << run << " tick " << tick;
                // The check uses this tick's pointer and radius, allowing 1e-9 for rounding.
                ASSERT_GE(distance(pest.position, pointer), radius - 1e-9) << "run " << run << " tick " << tick;
            }
        }
    }
}

}  // namespace
}  // namespace wraithly
