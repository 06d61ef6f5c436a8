/*
 * Tests for the pure functions in shieldAura that describe the aura. auraTime turns a raw time and
 * animation flag into an AuraTime, and auraMotion turns that into rotation, counter-rotation and
 * pulse. auraScale maps radius and pulse to a scale, and ringAt and ringOutline build the six
 * spectral rings from ringStyles. gradientColorAt mixes gradient stops, and gasParticles places
 * the 72 gas blobs. The expected values pin exact constants, so a change to any rate, radius or
 * table shows up here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "Overlay/Aura/ShieldAura.hpp"

using namespace wraithly;
using namespace wraithly::shieldAura;

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

TEST(ShieldAuraTime, StillWhenNotAnimatedOrNotFinite) {
    // Finite animated times pass through unchanged, negatives included. Otherwise the result is
    // the default, still AuraTime.
    EXPECT_EQ(auraTime(12.5, true), (AuraTime{12.5, true}));
    EXPECT_EQ(auraTime(-3, true), (AuraTime{-3, true}));
    for (double t : {12.5, nan, inf, -inf}) EXPECT_EQ(auraTime(t, false), AuraTime{}) << t;
    for (double t : {nan, inf, -inf}) EXPECT_EQ(auraTime(t, true), AuraTime{}) << t;
}

struct MotionCase {
    double t;
    double rotation;
    double counterRotation;
    double pulse;
};

TEST(ShieldAuraMotion, RotationCounterRotationAndPulseOverTime) {
    // Rotation runs at 22°/s, counter-rotation at −14°/s, and the pulse is 1 + 0.025 sin(πt). At t
    // = 20, rotation 440 wraps to 80 and counter-rotation stays at −280. At t = 0.5 the pulse is
    // 1.025.
    const MotionCase cases[] = {
        {0, 0, 0, 1},
        {0.5, 11, -7, 1.025},
        {1, 22, -14, 1},
        {1.5, 33, -21, 0.975},
        {20, 80, -280, 1},
        // Negative times keep fmod's sign: rotation negative, counter-rotation positive.
        {-20, -80, 280, 1},
        {-0.5, -11, 7, 0.975},
        // Large wall-clock times stay within one turn.
        {800000000, std::fmod(22 * 800000000.0, 360), std::fmod(-14 * 800000000.0, 360), 1},
    };
    for (const auto& c : cases) {
        const AuraMotion m = auraMotion({c.t, true});
        EXPECT_NEAR(m.rotationDegrees, c.rotation, 1e-9) << c.t;
        EXPECT_NEAR(m.counterRotationDegrees, c.counterRotation, 1e-9) << c.t;
        EXPECT_NEAR(m.pulse, c.pulse, 1e-6) << c.t;
        EXPECT_GT(m.rotationDegrees, -360);
        EXPECT_LT(m.rotationDegrees, 360);
        // Counter-rotation is checked only from above, since it may reach −360.
        EXPECT_LE(m.counterRotationDegrees, 360);
    }
    // Even at 1e300 the wrapped angle and the pulse stay finite.
    const AuraMotion huge = auraMotion({1e300, true});
    EXPECT_TRUE(std::isfinite(huge.rotationDegrees));
    EXPECT_TRUE(std::isfinite(huge.pulse));
    const AuraMotion still = auraMotion(auraTime(20, false));
    EXPECT_EQ(still.rotationDegrees, 0);
    EXPECT_EQ(still.counterRotationDegrees, 0);
    EXPECT_EQ(still.pulse, 1);
}

TEST(ShieldAuraMotion, ScaleMapsHalfSideToRadiusTimesPulse) {
    // The scale is radius / 133 × pulse, so 66.5 gives 0.5. baseRadius is 0.56 × 133 = 74.48.
    EXPECT_DOUBLE_EQ(auraScale(133, 1), 1);
    EXPECT_DOUBLE_EQ(auraScale(66.5, 1), 0.5);
    EXPECT_DOUBLE_EQ(auraScale(133, 1.025), 1.025);
    EXPECT_NEAR(baseRadius, 0.56 * 133, 1e-12);
}

TEST(SpectralRingOutline, AmplitudeZeroIsACircleOf180Segments) {
    // The ring fields read amplitude, lobes, phase, radius. With amplitude 0 the outline is a
    // plain circle of 180 segments, 181 points, and the last point closes on the first.
    const auto points = ringOutline({0, 6, 2.5, 50}, {133, 133});
    ASSERT_EQ(points.size(), 181u);
    for (int i = 0; i <= 180; ++i) {
        EXPECT_NEAR(std::hypot(points[i].x - 133, points[i].y - 133), 50, 1e-9) << i;
        const double theta = i * 2 * std::numbers::pi / 180;
        EXPECT_NEAR(points[i].x, 133 + 50 * std::cos(theta), 1e-9);
        EXPECT_NEAR(points[i].y, 133 + 50 * std::sin(theta), 1e-9);
    }
    EXPECT_NEAR(points[180].x, points[0].x, 1e-9);
    EXPECT_NEAR(points[180].y, points[0].y, 1e-9);
}

TEST(SpectralRingOutline, FirstPointAndTheTwoWaves) {
    // Ring 1 at phase 0: both sines vanish at θ = 0, so p_0 = (c.x + R, c.y) exactly.
    const SpectralRing ring1 = ringAt(ringStyles[0], 0);
    const auto points = ringOutline(ring1, {133, 133});
    EXPECT_EQ(points[0], (Point{133 + baseRadius, 133}));
    // At θ = 90° (i = 45): r = R + 8 sin(3π) + 3.36 sin(4.5π) = R + 3.36; y grows downwards.
    EXPECT_NEAR(points[45].x, 133, 1e-9);
    EXPECT_NEAR(points[45].y, 133 + baseRadius + 0.42 * 8, 1e-9);
    // With a phase the first point moves by amplitude × (sin φ − 0.42 sin 0.72 φ).
    const auto moved = ringOutline({8, 6, 1.0, 74}, {0, 0});
    EXPECT_NEAR(moved[0].x, 74 + 8 * std::sin(1.0) - 0.42 * 8 * std::sin(0.72), 1e-12);
    // A turn of 90° carries p_0 onto the positive y axis (clockwise on screen).
    const auto turned = ringOutline(ring1, {0, 0}, 90);
    EXPECT_NEAR(turned[0].x, 0, 1e-9);
    EXPECT_NEAR(turned[0].y, baseRadius, 1e-9);
}

TEST(SpectralRingOutline, StaysWithinOnePointFourTwoAmplitudesOfItsRadius) {
    // The bound 1.42 × amplitude is the sum of the two waves' peaks, 1 and 0.42.
    for (const auto& style : ringStyles) {
        for (double t : {0.0, 0.37, 5.0, 8e8}) {
            const auto points = ringOutline(ringAt(style, t), {0, 0});
            const double radius = baseRadius + style.radiusOffset;
            for (const auto& p : points) {
                EXPECT_LE(std::abs(std::hypot(p.x, p.y) - radius), 1.42 * style.amplitude + 1e-9);
            }
        }
    }
}

TEST(ShieldAuraRings, TableOfSixRings) {
    // Each ring's phase grows at its own signed rate per second and starts at 0. Radii differ from
    // baseRadius by +1, −1 or −3.
    const double phasesAtOneSecond[] = {0.8, 0.92, -1.05, 1.15, 1.65, -1.25};
    const double radii[] = {baseRadius, baseRadius + 1, baseRadius - 1, baseRadius, baseRadius, baseRadius - 3};
    const int lobes[] = {6, 5, 8, 7, 9, 11};
    for (int i = 0; i < 6; ++i) {
        const SpectralRing ring = ringAt(ringStyles[i], 1);
        EXPECT_DOUBLE_EQ(ring.phase, phasesAtOneSecond[i]) << i;
        EXPECT_DOUBLE_EQ(ring.radius, radii[i]) << i;
        EXPECT_EQ(ring.lobes, lobes[i]) << i;
        EXPECT_EQ(ringAt(ringStyles[i], 0).phase, 0) << i;
    }
}

TEST(ShieldAuraGradients, StopsAreEvenlySpacedAndMixedPremultiplied) {
    // The spectral gradient wraps: its first and last colours are equal.
    const Color start = gradientColorAt(spectralGradientStops, 0);
    const Color end = gradientColorAt(spectralGradientStops, 1);
    EXPECT_EQ(start, end);
    EXPECT_DOUBLE_EQ(start.green, 0.85);
    const Color second = gradientColorAt(spectralGradientStops, 0.2);
    EXPECT_NEAR(second.red, 0.70, 1e-12);
    // Half way from clear to yellow at 0.95: half the alpha, yellow's hue kept.
    const Color fade = gradientColorAt(highlightGradientStops, 0.1);
    EXPECT_NEAR(fade.alpha, 0.475, 1e-12);
    EXPECT_NEAR(fade.red, 0.475 * yellow.red, 1e-12);
    EXPECT_NEAR(fade.green, 0.475 * yellow.green, 1e-12);
    EXPECT_EQ(gradientColorAt(highlightGradientStops, 0.6).alpha, 0);
}

TEST(ShieldAuraGas, StillParticles) {
    // The default time, a non-animated time and an animated negative time all give the same still
    // layout.
    for (const AuraTime time : {AuraTime{}, auraTime(5, false), AuraTime{-2, true}}) {
        const auto particles = gasParticles(time);
        ASSERT_EQ(particles.size(), 72u);
        EXPECT_EQ(particles[0], (ShieldGasParticle{0, 12, 0.38, baseRadius}));
        // speckOpacity maps the first blob's 0.38 to 0.9.
        EXPECT_DOUBLE_EQ(speckOpacity(particles[0].opacity), 0.9);
        EXPECT_EQ(particles[1].diameter, 14);
        EXPECT_NEAR(particles[1].opacity, 0.41 * std::pow(0.3819660112501051, 1.35), 1e-12);
        EXPECT_NEAR(particles[1].opacity, 0.1118, 1e-4);
        EXPECT_NEAR(particles[1].radialDistance, baseRadius + gasBandWidth * 0.6180339887498949, 1e-12);
    }
}

TEST(ShieldAuraGas, AnimatedParticles) {
    const auto particles = gasParticles({1, true});
    ASSERT_EQ(particles.size(), 72u);
    EXPECT_NEAR(particles[0].radialDistance, baseRadius + 2.808, 1e-12);
    EXPECT_NEAR(particles[0].angleRadians, 0.22 + 0.08 * std::sin(0.36 * std::numbers::pi), 1e-12);
    EXPECT_NEAR(particles[0].opacity, 0.38 * std::pow(0.82, 1.35), 1e-12);
    // Diameters step by 2 from 12 to 22, then repeat every six blobs.
    const int diameters[] = {12, 14, 16, 18, 20, 22, 12};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(particles[i].diameter, diameters[i]);
    // Every blob stays in the band, its opacity between 0 and its starting value.
    for (double t : {0.5, 13.0, 8e8}) {
        const auto frame = gasParticles({t, true});
        for (int i = 0; i < 72; ++i) {
            EXPECT_GE(frame[i].radialDistance, baseRadius);
            EXPECT_LT(frame[i].radialDistance, baseRadius + gasBandWidth);
            EXPECT_GE(frame[i].opacity, 0);
            // Starting opacities cycle through 0.38 plus 0, 0.03, 0.06 and 0.09 with i % 4, and
            // animation only lowers them.
            EXPECT_LE(frame[i].opacity, 0.38 + 0.03 * (i % 4));
        }
    }
}

}  // namespace
