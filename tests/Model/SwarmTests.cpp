/*
 * Tests for Swarm: counting active pests, dropping them all into a fall, laying out orbit slots,
 * freezing and releasing around the pointer, carrying pests with a frozen pointer, and equality.
 * Pests and cursor samples come from the test_support fixtures, and most tests start from
 * mixedSwarm. Across these tests, falling pests are left alone by relayout, release and following,
 * and only the other pests are moved or counted. Release and following clamp targets to the
 * sample's display and push pests out of the circle of the given radius around the pointer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Model/Swarm.hpp"
#include "Model/SwarmLayout.hpp"
#include "ModelFixtures.hpp"

namespace wraithly {
namespace {

using test_support::largeDisplay;
using test_support::orbitingPest;
using test_support::pestAt;
using test_support::sampleAt;

constexpr double pi = std::numbers::pi;
using Phase = Pest::Phase;

// One pest in each phase. Index 1 is always the falling pest and indices 0 and 2 are not, and
// several tests index by that order.
Swarm mixedSwarm() {
    Swarm swarm;
    swarm.pests.push_back(pestAt({100, 100}, Phase::entering, 1));
    swarm.pests.push_back(pestAt({200, 100}, Phase::falling, 2));
    swarm.pests.push_back(pestAt({300, 100}, Phase::following, 3));
    return swarm;
}

// An empty swarm counts zero. The mixed swarm counts only the entering and following pests.
TEST(Swarm, ActiveCountIgnoresFallingPests) {
    EXPECT_EQ(Swarm{}.activeCount(), 0);
    EXPECT_EQ(mixedSwarm().activeCount(), 2);
}

// Runs once per reduceMotion value. Pest 1 is given a distinctive velocity and spin first, so any
// overwrite of an already falling pest by dropAll would show. The second dropAll must leave the
// swarm equal to the first result.
TEST(Swarm, DropAllStartsTheFallOnce) {
    for (const bool reduceMotion : {false, true}) {
        SCOPED_TRACE(reduceMotion);
        Swarm swarm = mixedSwarm();
        swarm.pests[1].velocity = {5, -300};
        swarm.pests[1].angularVelocity = 12;
        const Pest alreadyFalling = swarm.pests[1];
        swarm.dropAll(reduceMotion);

        for (const std::size_t i : {std::size_t{0}, std::size_t{2}}) {
            const Pest& pest = swarm.pests[i];
            EXPECT_EQ(pest.phase, Phase::falling);
            // Newly dropped pests spin at 90, or at 0 when reduce motion is on.
            EXPECT_EQ(pest.angularVelocity, reduceMotion ? 0 : 90);
            EXPECT_EQ(pest.velocity, (Vector{30, 0}));
            EXPECT_EQ(pest.entrance, PestEntrance::complete());
        }
        EXPECT_EQ(swarm.pests[1], alreadyFalling);

        const Swarm afterFirst = swarm;
        swarm.dropAll(reduceMotion);
        EXPECT_EQ(swarm, afterFirst);
    }
}

// Only non-falling pests are ranked, so pests 0 and 2 take slots 0 and 1 of a two-slot layout. The
// falling pest keeps its odd angle 1.25 and radius 74.
TEST(Swarm, RelayoutGivesSlotsByRankAmongNonFallingPests) {
    Swarm swarm = mixedSwarm();
    swarm.pests[1].orbitAngle = 1.25;
    swarm.pests[1].orbitRadius = 74;
    swarm.relayout();

    const auto slots = SwarmLayout::assignments(2);
    EXPECT_EQ(swarm.pests[0].orbitAngle, slots[0].angle);
    EXPECT_EQ(swarm.pests[2].orbitAngle, slots[1].angle);
    EXPECT_EQ(swarm.pests[2].orbitRadius, 40);
    EXPECT_EQ(swarm.pests[2].orbitSpeed, 0.35);
    // Slot 1 sits at angle π/2 and radius 40, so its offset is 40·(cos π/2, sin π/2), about (0,
    // 40).
    EXPECT_NEAR(swarm.pests[2].targetOffset.dx, 40 * std::cos(pi / 2), 1e-12);
    EXPECT_NEAR(swarm.pests[2].targetOffset.dy, 40, 1e-12);
    EXPECT_EQ(swarm.pests[1].orbitAngle, 1.25);
    EXPECT_EQ(swarm.pests[1].orbitRadius, 74);
    // Positions stay; the step moves the pests to their new slots.
    EXPECT_EQ(swarm.pests[0].position, (Point{100, 100}));
}

// The hold point is recorded only on the first freeze: a second freeze at (600, 400) keeps (500,
// 400). Freezing does not move any pest.
TEST(Swarm, FreezeKeepsTheFirstPointerPosition) {
    Swarm swarm = mixedSwarm();
    const Swarm before = swarm;
    swarm.setFrozen(true, sampleAt({500, 400}), 40);
    EXPECT_EQ(swarm.frozenCursorPosition, (Point{500, 400}));
    EXPECT_EQ(swarm.pests, before.pests);
    swarm.setFrozen(true, sampleAt({600, 400}), 40);
    EXPECT_EQ(swarm.frozenCursorPosition, (Point{500, 400}));
}

// Releasing a swarm that was never frozen is a no-op.
TEST(Swarm, ReleaseOfAFreeSwarmChangesNothing) {
    Swarm swarm = mixedSwarm();
    const Swarm before = swarm;
    swarm.setFrozen(false, sampleAt({500, 400}), 40);
    EXPECT_EQ(swarm, before);
}

TEST(Swarm, ReleaseSnapsPestsOntoTheirClampedPushedOutTargets) {
    Swarm swarm;
    // An entering crack pest above the pointer, a following pest whose target
    // lies beyond the left edge of the display, and a falling pest.
    Pest crack = orbitingPest({0, 0}, 40, pi / 2, 0.35, Phase::entering, 1);
    // The crack entrance must be replaced by the complete entrance on release.
    crack.entrance = PestEntrance::crack({.angleDegrees = 3, .center = {0, 0}, .elapsed = 0.2, .seed = 7});
    swarm.pests.push_back(crack);
    swarm.pests.push_back(orbitingPest({0, 0}, 108, pi, 0.18, Phase::following, 2));
    Pest falling = orbitingPest({900, 700}, 74, 0, -0.24, Phase::falling, 3);
    falling.floorY = -300;
    swarm.pests.push_back(falling);
    // The stored hold point (1, 1) differs from the release pointer, so targets must come from the
    // release sample.
    swarm.frozenCursorPosition = Point{1, 1};

    // The display's top edge is 50, and every non-falling pest gets floorY 50. Pest 0's offset at
    // radius 40 and angle π/2 is (0, 40), giving (60, 440).
    const CursorSample cursor = sampleAt({60, 400}, Rect{0, 50, 1440, 850});
    swarm.setFrozen(false, cursor, 40);

    EXPECT_EQ(swarm.frozenCursorPosition, std::nullopt);
    EXPECT_NEAR(swarm.pests[0].position.x, 60, 1e-9);
    EXPECT_NEAR(swarm.pests[0].position.y, 440, 1e-9);
    // (60 - 108, 400) is clamped to x = 16: only 44 from the pointer, still outside R.
    EXPECT_NEAR(swarm.pests[1].position.x, 16, 1e-9);
    EXPECT_NEAR(swarm.pests[1].position.y, 400, 1e-9);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(swarm.pests[i].phase, Phase::following);
        EXPECT_EQ(swarm.pests[i].entrance, PestEntrance::complete());
        EXPECT_EQ(swarm.pests[i].floorY, 50);
    }
    // The falling pest is untouched, including its floorY of −300.
    EXPECT_EQ(swarm.pests[2], falling);
}

TEST(Swarm, ReleaseWithTheTargetInsideTheCircleAfterClampingPushesItOut) {
    Swarm swarm;
    swarm.pests.push_back(orbitingPest({0, 0}, 40, pi, 0, Phase::following));
    swarm.frozenCursorPosition = Point{0, 0};
    // The target (-20, 450) is clamped to (16, 450), 4 from the pointer: it goes
    // to the nearest counting place instead.
    swarm.setFrozen(false, sampleAt({20, 450}), 40);
    // Only the outcome is pinned: at least R from the pointer and not left of the clamp edge.
    EXPECT_GE(distance(swarm.pests[0].position, {20, 450}), 40);
    EXPECT_GE(swarm.pests[0].position.x, 16);
}

TEST(Swarm, FollowingTheFrozenPointerCarriesNonFallingPests) {
    Swarm swarm;
    swarm.pests.push_back(pestAt({200, 300}, Phase::entering, 1));
    swarm.pests.push_back(pestAt({150, 200}, Phase::following, 2));
    swarm.pests.push_back(pestAt({400, 400}, Phase::falling, 3));
    swarm.pests[1].targetOffset = {0, 50};
    // The hold is at (100, 100). The next sample at (130, 90) moves it by (30, −10).
    swarm.frozenCursorPosition = Point{100, 100};

    // The pointer moves by (30, -10); the second pest would end 50 - 10 from it.
    swarm.pests[1].position = {130, 140};
    // The display's top edge of 20 becomes the floorY of the carried pests. Pest 0 goes from (200,
    // 300) to (230, 290).
    swarm.followFrozenCursor(sampleAt({130, 90}, Rect{0, 20, 1440, 880}), 40);

    EXPECT_EQ(swarm.frozenCursorPosition, (Point{130, 90}));
    EXPECT_EQ(swarm.pests[0].position, (Point{230, 290}));
    EXPECT_EQ(swarm.pests[0].floorY, 20);
    // (160, 130) is 50 from the pointer: outside R, unchanged.
    EXPECT_EQ(swarm.pests[1].position, (Point{160, 130}));
    EXPECT_EQ(swarm.pests[2].position, (Point{400, 400}));
    // The falling pest stays put, and its floorY keeps its old value of 0.
    EXPECT_EQ(swarm.pests[2].floorY, 0);

    // A pest carried into the circle goes to R + 0.5 along its own direction.
    swarm.pests[1].position = {130, 110};
    // The hold is already (130, 90), so nothing is carried. Pest 1 sits 20 below the pointer,
    // inside R = 40, and is pushed straight down to 40.5, which gives (130, 130.5).
    swarm.followFrozenCursor(sampleAt({130, 90}), 40);
    EXPECT_NEAR(swarm.pests[1].position.x, 130, 1e-9);
    EXPECT_NEAR(swarm.pests[1].position.y, 130.5, 1e-9);
}

// A swarm that is not frozen ignores the sample entirely. A frozen swarm with no pests still moves
// its hold point to the new sample.
TEST(Swarm, FollowingDoesNothingWhenFreeAndMovesTheHoldOfAnEmptySwarm) {
    Swarm free = mixedSwarm();
    const Swarm before = free;
    free.followFrozenCursor(sampleAt({700, 700}), 40);
    EXPECT_EQ(free, before);

    Swarm empty;
    empty.frozenCursorPosition = Point{1, 2};
    empty.followFrozenCursor(sampleAt({700, 700}), 40);
    EXPECT_EQ(empty.frozenCursorPosition, (Point{700, 700}));
}

// Equality covers the frozen position and every pest field, as shown by a change to one pest's
// rotation alone breaking it.
TEST(Swarm, EqualityComparesPestsAndFrozenPosition) {
    Swarm a = mixedSwarm();
    Swarm b = mixedSwarm();
    EXPECT_EQ(a, b);
    b.frozenCursorPosition = Point{0, 0};
    EXPECT_NE(a, b);
    a.frozenCursorPosition = Point{0, 0};
    EXPECT_EQ(a, b);
    b.pests[2].rotation = 1;
    EXPECT_NE(a, b);
}

}  // namespace
}  // namespace wraithly
