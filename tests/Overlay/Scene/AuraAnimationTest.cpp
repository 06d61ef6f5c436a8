#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

#include "Overlay/Scene/AuraAnimation.hpp"

using namespace wraithly;
using shieldAura::AuraTime;

namespace {

constexpr double start = 8.1e8;  // a wall-clock time in seconds

// Feeds snapshots at a fixed rate for a while; answers how many repaints
// they asked for.
int repaintsFromSnapshots(AuraAnimation& animation, double from, double seconds, double rate) {
    int repaints = 0;
    const int count = static_cast<int>(seconds * rate);
    for (int i = 0; i < count; ++i) {
        if (animation.snapshot(from + i / rate, true, true)) ++repaints;
    }
    return repaints;
}

TEST(AuraAnimation, SnapshotsAt60HzRepaintAtMost30TimesASecond) {
    AuraAnimation animation;
    const int repaints = repaintsFromSnapshots(animation, start, 2, 60);
    EXPECT_GE(repaints, 58);
    EXPECT_LE(repaints, 61);
    EXPECT_TRUE(animation.current().animated);
    EXPECT_NEAR(animation.current().t, start + 2, 0.05);
}

TEST(AuraAnimation, StopsAndStaysAtItsLastPhaseWhenSnapshotsStop) {
    AuraAnimation animation;
    repaintsFromSnapshots(animation, start, 1, 60);
    const double lastSnapshot = start + 59 / 60.0;
    const AuraTime last = animation.current();
    EXPECT_TRUE(animation.wantsTimer(lastSnapshot + 0.05));
    // Ticks of the timer after the last snapshot: a few within the idle
    // window, then none, and the timer is no longer wanted.
    int repaints = 0;
    for (double now = lastSnapshot + 0.034; now < lastSnapshot + 10; now += 0.034) {
        if (animation.tick(now)) ++repaints;
    }
    EXPECT_LE(repaints, 3);
    EXPECT_FALSE(animation.wantsTimer(lastSnapshot + 10));
    EXPECT_FALSE(animation.tick(lastSnapshot + 3600).has_value());
    EXPECT_TRUE(animation.current().animated);
    EXPECT_NEAR(animation.current().t, last.t, 0.11);
}

TEST(AuraAnimation, TimerKeepsThirtyFramesWhileSlowSnapshotsArrive) {
    // Snapshots every 90 ms (under the idle limit): the timer fills in between.
    AuraAnimation animation;
    int repaints = 0;
    for (int ms = 0; ms < 1000; ++ms) {
        const double now = start + ms / 1000.0;
        if (ms % 90 == 0 && animation.snapshot(now, true, true)) ++repaints;
        if (ms % 34 == 0 && animation.tick(now)) ++repaints;
    }
    EXPECT_GE(repaints, 25);
    EXPECT_LE(repaints, 31);
}

TEST(AuraAnimation, StillAuraIsPaintedOnceAndNeedsNoTimer) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double now;
        bool animated;
    };
    for (const Case c : {Case{start, false}, Case{nan, true}, Case{inf, true}, Case{-inf, false}}) {
        AuraAnimation animation;
        EXPECT_EQ(animation.snapshot(c.now, true, c.animated), std::optional<AuraTime>(AuraTime{}));
        EXPECT_FALSE(animation.snapshot(c.now + 1, true, c.animated).has_value());
        EXPECT_FALSE(animation.wantsTimer(c.now + 0.01));
        EXPECT_FALSE(animation.tick(c.now + 0.05).has_value());
    }
}

TEST(AuraAnimation, ReappearingOrSwitchingMotionRepaintsAtOnce) {
    AuraAnimation animation;
    ASSERT_TRUE(animation.snapshot(start, true, true));
    EXPECT_FALSE(animation.snapshot(start + 0.001, true, true).has_value());
    // Gone, then back in the same slot: painted anew.
    EXPECT_FALSE(animation.snapshot(start + 0.002, false, true).has_value());
    EXPECT_FALSE(animation.wantsTimer(start + 0.003));
    EXPECT_TRUE(animation.snapshot(start + 0.003, true, true));
    // Reduced motion switched on: the still aura at once; off again: moving.
    EXPECT_EQ(animation.snapshot(start + 0.004, true, false), std::optional<AuraTime>(AuraTime{}));
    EXPECT_EQ(animation.snapshot(start + 0.005, true, true), std::optional<AuraTime>(AuraTime{start + 0.005, true}));
    // A clock set back repaints with the new time.
    EXPECT_EQ(animation.snapshot(start - 60, true, true), std::optional<AuraTime>(AuraTime{start - 60, true}));
}

}  // namespace
