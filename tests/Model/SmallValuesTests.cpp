/*
 * Checks the model's small value types. PowerUp and SpawnFrequency must round-trip their raw
 * string names and keep their interval tables. ShieldTransition must ramp with clamping and
 * snapping, and fadeOpacity must flicker with a phase tied to each id. CursorSample equality must
 * compare numerically. Expectations are literals or formulas restated here, such as
 * expectedOpacity, and shared NaN and infinity constants probe how each function treats non-finite
 * input.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <numbers>
#include <unordered_set>

#include "Model/CursorSample.hpp"
#include "Model/FadeOpacity.hpp"
#include "Model/PowerUp.hpp"
#include "Model/ShieldTransition.hpp"
#include "Model/SpawnFrequency.hpp"
#include "Support/Printers.hpp"

namespace wraithly {
namespace {

using namespace std::chrono_literals;

constexpr double pi = std::numbers::pi;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

TEST(PowerUp, RawValuesRoundTripExactly) {
    EXPECT_EQ(allPowerUps, (std::array{PowerUp::shield, PowerUp::fade, PowerUp::freeze}));
    for (const PowerUp powerUp : allPowerUps) {
        EXPECT_EQ(powerUpFromRawValue(rawValue(powerUp)), powerUp);
    }
    EXPECT_EQ(rawValue(PowerUp::shield), "shield");
    EXPECT_EQ(rawValue(PowerUp::fade), "fade");
    EXPECT_EQ(rawValue(PowerUp::freeze), "freeze");
    // Parsing is exact: different case, a trailing space or extra characters all give nullopt, as
    // does the empty string.
    for (const char* text : {"Shield", "FADE", "", "freeze ", "shieldx"}) {
        EXPECT_EQ(powerUpFromRawValue(text), std::nullopt) << text;
    }
    // Building the set needs a std::hash for PowerUp; the duplicate fade collapses, leaving two.
    const std::unordered_set<PowerUp> set{PowerUp::fade, PowerUp::fade, PowerUp::shield};
    EXPECT_EQ(set.size(), 2u);
}

TEST(SpawnFrequency, TablesAndRawValues) {
    struct Case {
        SpawnFrequency frequency;
        const char* raw;
        std::chrono::nanoseconds spawn;
        std::chrono::nanoseconds award;
        std::chrono::nanoseconds duration;
    };
    const Case cases[] = {
        {SpawnFrequency::poltergeist, "poltergeist", 30s, 90s, 15s},
        {SpawnFrequency::possessed, "possessed", 60s, 180s, 30s},
        {SpawnFrequency::haunted, "haunted", 90s, 270s, 45s},
        {SpawnFrequency::eerie, "eerie", 180s, 540s, 90s},
        {SpawnFrequency::ghostTown, "ghostTown", 300s, 900s, 150s},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& k = cases[i];
        EXPECT_EQ(allSpawnFrequencies[i], k.frequency);
        EXPECT_EQ(index(k.frequency), i);
        EXPECT_EQ(rawValue(k.frequency), k.raw);
        EXPECT_EQ(spawnFrequencyFromRawValue(k.raw), k.frequency);
        EXPECT_EQ(spawnInterval(k.frequency), k.spawn);
        EXPECT_EQ(powerUpAwardInterval(k.frequency), k.award);
        EXPECT_EQ(powerUpDuration(k.frequency), k.duration);
        // Each frequency keeps fixed ratios: the award interval is three spawn intervals and a
        // power-up lasts half of one, so 30 s gives 90 s and 15 s.
        EXPECT_EQ(SpawnFrequencyTables::spawnInterval[i] * 3, SpawnFrequencyTables::powerUpAwardInterval[i]);
        EXPECT_EQ(SpawnFrequencyTables::spawnInterval[i] / 2, SpawnFrequencyTables::powerUpDuration[i]);
    }
    for (const char* text : {"Possessed", "ghosttown", "", "ghost_town"}) {
        EXPECT_EQ(spawnFrequencyFromRawValue(text), std::nullopt) << text;
    }
}

TEST(ShieldTransition, IgnoresIntervalsThatAreNotFinitePositive) {
    for (const bool active : {false, true}) {
        for (const double by : {0.0, -0.1, nan, inf, -inf}) {
            ShieldTransition shield{0.4};
            shield.advance(active, by);
            EXPECT_EQ(shield.progress, 0.4) << active << " " << by;
        }
    }
}

TEST(ShieldTransition, RampsAndSnaps) {
    struct Case {
        const char* name;
        double from;
        bool active;
        double by;
        double expected;
    };
    // From these cases a full travel takes 0.6 s either way: 0.3 s moves 0.5 up and 0.06 s moves
    // 0.1 down. In the snap case, 0.999 + (0.0006 − 3e-10) / 0.6 = 0.9999999995, which is above
    // 0.999999999 and so becomes 1. The mirror case lands at 5e-10, below 1e-9, and becomes 0.
    const Case cases[] = {
        {"half way up", 0, true, 0.3, 0.5},
        {"the rest of the way up", 0.5, true, 0.3, 1},
        {"clamped at 1", 0, true, 2, 1},
        {"down a tenth", 1, false, 0.06, 0.9},
        {"all the way down", 1, false, 0.6, 0},
        {"clamped at 0", 0.1, false, 5, 0},
        {"snaps to 1 above 0.999999999", 0.999, true, 0.0006 - 3e-10, 1},
        {"snaps to 0 below 1e-9", 0.001, false, 0.0006 - 3e-10, 0},
        {"subnormal step counts", 0.5, true, std::numeric_limits<double>::denorm_min(), 0.5},
    };
    // A denormal step is positive and finite, so it is taken, but its tiny share added to 0.5
    // rounds back to 0.5.
    for (const Case& k : cases) {
        ShieldTransition shield{k.from};
        shield.advance(k.active, k.by);
        EXPECT_EQ(shield.progress, k.expected) << k.name;
    }
    // Just outside the snapping bands nothing snaps.
    ShieldTransition high{0.999};
    // With 1.2e-9 taken off, the move is 0.001 − 2e-9 and stops at 0.999999998, just short of the
    // upper snap band.
    high.advance(true, 0.0006 - 1.2e-9);
    EXPECT_LT(high.progress, 1);
    ShieldTransition low{0.001};
    low.advance(false, 0.0006 - 1.2e-9);
    EXPECT_GT(low.progress, 0);
}

TEST(ShieldTransition, ThirtySixFramesGoExactlyFromEndToEnd) {
    ShieldTransition shield;
    // 36 frames of 1/60 s add up to the 0.6 s travel; exact 1 and 0 require the clamp or snap to
    // absorb rounding in the sum.
    for (int i = 0; i < 36; ++i) {
        shield.advance(true, 1.0 / 60.0);
    }
    EXPECT_EQ(shield.progress, 1);
    for (int i = 0; i < 36; ++i) {
        shield.advance(false, 1.0 / 60.0);
    }
    EXPECT_EQ(shield.progress, 0);
}

// Builds a UUID whose byte i is byte(i) for every index of UUID::Bytes.
UUID uuidOf(std::uint8_t (*byte)(std::size_t)) {
    UUID::Bytes bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = byte(i);
    }
    return UUID(bytes);
}

double expectedOpacity(double phaseDegrees, double time) {
    const double phase = phaseDegrees * pi / 180;
    const double w = 2 * pi * time;
    return 0.3 + 0.055 * std::sin(0.8 * w + phase) + 0.025 * std::sin(0.7 * phase + 1.3 * w);
}

TEST(FadeOpacity, FlickersWithAPhaseOfItsOwn) {
    const UUID zero;
    const UUID counting = uuidOf([](std::size_t i) { return static_cast<std::uint8_t>(i); });
    const UUID ones = uuidOf([](std::size_t) { return std::uint8_t{255}; });
    struct Case {
        const char* name;
        UUID id;
        double phaseDegrees;
    };
    const Case cases[] = {{"all zero", zero, 0}, {"0 to 15", counting, 88}, {"all 255", ones, 128}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        for (const double time : {0.0, 0.25, 1.7, 1234.5678}) {
            EXPECT_NEAR(fadeOpacity(k.id, false, time), expectedOpacity(k.phaseDegrees, time), 1e-9) << time;
        }
        // A time that is not finite counts as 0.
        EXPECT_EQ(fadeOpacity(k.id, false, inf), fadeOpacity(k.id, false, 0));
        EXPECT_EQ(fadeOpacity(k.id, false, nan), fadeOpacity(k.id, false, 0));
    }
    // At time 0 with phase 0 both sines vanish, giving exactly 0.3; at 0.25 s w is π/2, so the
    // arguments are 0.4π and 0.65π.
    EXPECT_EQ(fadeOpacity(zero, false, 0), 0.3);
    EXPECT_NEAR(fadeOpacity(zero, false, 0.25), 0.3 + 0.055 * std::sin(0.4 * pi) + 0.025 * std::sin(0.65 * pi), 1e-12);
}

TEST(FadeOpacity, StaysInItsBandAndIsSteadyUnderReduceMotion) {
    const UUID ids[] = {UUID{}, UUID::random(), UUID::random(), UUID::random()};
    for (const UUID& id : ids) {
        for (const double time : {0.0, 0.3, 7.5, inf, nan, -inf, 1e308}) {
            // Under reduce motion the opacity is the 0.3 base for any time, finite or not.
            EXPECT_EQ(fadeOpacity(id, true, time), 0.3);
        }
        for (int i = 0; i < 500; ++i) {
            const double opacity = fadeOpacity(id, false, i * 0.0137);
            EXPECT_GE(opacity, 0.22);
            EXPECT_LE(opacity, 0.38);
        }
        // A huge finite time must not produce NaN either.
        EXPECT_GE(fadeOpacity(id, false, 1e308), 0.22);
    }
}

TEST(CursorSample, EqualityComparesAllFieldsAsNumbers) {
    const CursorSample a{1.5, {10, 20}, {0, 0, 100, 100}, true};
    CursorSample b = a;
    EXPECT_EQ(a, b);
    b.isVisible = false;
    EXPECT_NE(a, b);
    b = a;
    b.displayFrame.width = 101;
    EXPECT_NE(a, b);
    b = a;
    // A NaN coordinate never compares equal, so a sample holding one is not even equal to itself.
    b.position.x = nan;
    EXPECT_NE(b, b);
}

}  // namespace
}  // namespace wraithly
