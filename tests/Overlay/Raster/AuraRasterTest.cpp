#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "Overlay/Raster/AuraLayer.hpp"
#include "Overlay/Raster/CoverageMask.hpp"
#include "Overlay/Aura/ShieldAuraGas.hpp"
#include "Overlay/Aura/ShieldAuraRings.hpp"

using namespace wraithly;
using shieldAura::Point;

namespace {

double totalCoverage(const CoverageMask& mask) {
    double sum = 0;
    for (int y = 0; y < mask.height(); ++y) {
        for (int x = 0; x < mask.width(); ++x) sum += mask.at(x, y);
    }
    return sum;
}

std::vector<Point> circle(Point c, double r, int n, bool clockwise = true) {
    std::vector<Point> points;
    for (int i = 0; i < n; ++i) {
        const double a = (clockwise ? 1 : -1) * i * 2 * std::numbers::pi / n;
        points.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    return points;
}

TEST(CoverageMask, ExactAreaOfPolygons) {
    CoverageMask mask;
    mask.reset(64, 64);
    const std::vector<Point> square{{10.25, 10.5}, {30.75, 10.5}, {30.75, 20.5}, {10.25, 20.5}};
    mask.addPolygon(square);
    mask.resolve();
    EXPECT_NEAR(totalCoverage(mask), 20.5 * 10, 1e-3);
    EXPECT_FLOAT_EQ(mask.at(20, 15), 1);
    EXPECT_FLOAT_EQ(mask.at(10, 15), 0.75f);
    EXPECT_FLOAT_EQ(mask.at(20, 10), 0.5f);
    EXPECT_FLOAT_EQ(mask.at(40, 15), 0);

    // The same square drawn the other way round covers the same.
    mask.reset(64, 64);
    const std::vector<Point> reversed(square.rbegin(), square.rend());
    mask.addPolygon(reversed);
    mask.resolve();
    EXPECT_NEAR(totalCoverage(mask), 205, 1e-3);
    // Drawn twice (winding 2), the inside stays covered once.
    mask.reset(64, 64);
    mask.addPolygon(square);
    mask.addPolygon(square);
    mask.resolve();
    EXPECT_FLOAT_EQ(mask.at(20, 15), 1);
}

TEST(CoverageMask, RingBetweenTwoOppositeCircles) {
    CoverageMask mask;
    mask.reset(128, 128);
    mask.addPolygon(circle({64, 64}, 40, 720));
    mask.addPolygon(circle({64, 64}, 30, 720, false));
    mask.resolve();
    EXPECT_NEAR(totalCoverage(mask), std::numbers::pi * (1600 - 900), 2);
    EXPECT_NEAR(mask.at(64, 64), 0, 1e-6);
    EXPECT_FLOAT_EQ(mask.at(64 + 35, 64), 1);
}

TEST(StrokeOutline, StrokedCircleHasTheAreaOfItsBand) {
    // Width 10 about radius 50, and width 21 about a ring that bends tighter
    // than half its width: the stroke has no holes and no double counting.
    StrokeOutline outline;
    CoverageMask mask;
    mask.reset(160, 160);
    const auto points = circle({80, 80}, 50, 180);
    buildStrokeOutline(points, 10, outline);
    mask.addPolygon(outline.left);
    mask.addPolygon(outline.right);
    mask.resolve();
    EXPECT_NEAR(totalCoverage(mask), 2 * std::numbers::pi * 50 * 10, 2 * std::numbers::pi * 50 * 10 * 0.005);
    EXPECT_NEAR(mask.at(80, 80), 0, 1e-6);
    EXPECT_FLOAT_EQ(mask.at(80 + 50, 80), 1);

    mask.reset(300, 300);
    const auto wavy = shieldAura::ringOutline(shieldAura::ringAt(shieldAura::ringStyles[0], 0), {150, 150});
    buildStrokeOutline(std::vector<Point>(wavy.begin(), wavy.end() - 1), 21, outline);
    mask.addPolygon(outline.left);
    mask.addPolygon(outline.right);
    mask.resolve();
    // Every pixel within half the width of an outline point is fully covered.
    for (int i = 0; i < 180; ++i) {
        EXPECT_FLOAT_EQ(mask.at(static_cast<int>(wavy[i].x), static_cast<int>(wavy[i].y)), 1) << i;
    }
    EXPECT_NEAR(mask.at(150, 150), 0, 1e-6);
}

TEST(CoverageMask, BlurKeepsTheMassAndHasTheGaussiansSpread) {
    // Full resolution below sigma 2, half resolution from 2 on.
    for (double sigma : {1.1, 1.75, 2.25, 4.0, 8.0}) {
        CoverageMask mask;
        mask.reset(161, 161);
        const std::vector<Point> pixel{{80, 80}, {81, 80}, {81, 81}, {80, 81}};
        mask.addPolygon(pixel);
        mask.resolve();
        mask.blur(sigma);
        double sum = 0, variance = 0;
        for (int y = 0; y < 161; ++y) {
            for (int x = 0; x < 161; ++x) {
                sum += mask.at(x, y);
                variance += mask.at(x, y) * (x - 80) * (x - 80);
            }
        }
        variance /= sum;
        EXPECT_NEAR(sum, 1, 1e-3) << sigma;
        // A box blur quantises widths to odd pixels; halving adds a little.
        EXPECT_NEAR(std::sqrt(variance), sigma, 0.2 * sigma + 0.3) << sigma;
    }
}

TEST(AuraLayer, AngularGradientRunsClockwiseOnScreenFromAngleZero) {
    AuraLayer layer;
    layer.reset(101, 101);
    CoverageMask disc;
    disc.reset(101, 101);
    disc.addPolygon(circle({50.5, 50.5}, 45, 360));
    disc.resolve();
    const Point centre{50.5, 50.5};
    layer.overGradient(disc, shieldAura::spectralGradient(), centre, 0, 1);
    // A fifth of a turn clockwise (72°, below the centre on screen) is the
    // second stop; four fifths (288°, above) the fifth.
    auto at = [&](double degrees) {
        const double a = degrees * std::numbers::pi / 180;
        return std::pair{static_cast<int>(50.5 + 30 * std::cos(a)), static_cast<int>(50.5 + 30 * std::sin(a))};
    };
    auto [x72, y72] = at(72);
    EXPECT_GT(y72, 50);
    EXPECT_NEAR(layer.red(x72, y72), 0.70, 0.02);
    EXPECT_NEAR(layer.blue(x72, y72), 0.20, 0.02);
    auto [x288, y288] = at(288);
    EXPECT_NEAR(layer.red(x288, y288), 0.90, 0.02);
    EXPECT_NEAR(layer.blue(x288, y288), 0.32, 0.02);

    // Turned by 90° clockwise, the second stop moves to 162°.
    layer.clear();
    layer.overGradient(disc, shieldAura::spectralGradient(), centre, 90, 1);
    auto [x162, y162] = at(162);
    EXPECT_NEAR(layer.red(x162, y162), 0.70, 0.02);
}

TEST(AuraLayer, AlphaScaledUpAtOnePixelIsTheWholeLayerScaledUp) {
    // The specks read what lies over them one pixel at a time, from the
    // half-resolution layer: it must be the alpha of that layer scaled up
    // whole, up to the borders, where the scaling clamps.
    for (const Point centre : {Point{68.5, 68.5}, Point{8, 130}}) {
        const int halfSide = 137, side = 273;
        AuraLayer half;
        half.reset(halfSide, halfSide);
        CoverageMask ring;
        ring.reset(halfSide, halfSide);
        ring.addPolygon(circle(centre, 40, 90));
        ring.addPolygon(circle(centre, 25, 90, false));
        ring.resolve();
        ring.blurAtOwnResolution(2);
        half.over(ring, {0.2, 0.9, 0.4, 0.7});

        AuraLayer full;
        full.reset(side, side);
        full.upscaleFrom(half);
        int covered = 0;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                ASSERT_EQ(full.upscaledAlphaAt(half, x, y), full.alpha(x, y)) << x << "," << y;
                if (full.alpha(x, y) > 0) ++covered;
            }
        }
        EXPECT_GT(covered, 1000);
    }
}

TEST(ShieldAuraRings, SoftPartsFromTheSharpStrokesMatchTheRingsStrokedForThem) {
    // The shadows of the sharp rings are taken from their full-resolution
    // strokes (averaged down for a half-resolution layer) instead of stroking
    // the rings again: the soft layer must be the one drawn without them.
    struct Case {
        double scale;
        bool halfResolution;
    };
    for (const Case c : {Case{1, true}, Case{0.5, false}}) {
        const int side = static_cast<int>(std::ceil(266 * 1.025 * c.scale));
        const Point centre{side / 2.0, side / 2.0};
        const double factor = c.halfResolution ? 0.5 : 1;
        const int softSide = c.halfResolution ? (side + 1) / 2 : side;
        const Point softCentre{centre.x * factor, centre.y * factor};
        for (double t : {0.0, 1.5, 8.1e8 + 0.37, 8.0e8 + 17.3}) {
            const shieldAura::AuraTime time = shieldAura::auraTime(t, t != 0);
            AuraLayer direct, reused;
            direct.reset(softSide, softSide);
            reused.reset(softSide, softSide);
            ShieldAuraRings directRings, reusedRings;
            directRings.drawSoftParts(direct, softCentre, c.scale * factor, time, c.halfResolution);
            reusedRings.prepareSharpRings(side, side, centre, c.scale, time);
            reusedRings.drawSoftParts(reused, softCentre, c.scale * factor, time, c.halfResolution);
            float largest = 0, alphaSum = 0;
            for (int y = 0; y < softSide; ++y) {
                for (int x = 0; x < softSide; ++x) {
                    largest = std::max({largest, std::fabs(direct.red(x, y) - reused.red(x, y)),
                                        std::fabs(direct.green(x, y) - reused.green(x, y)),
                                        std::fabs(direct.blue(x, y) - reused.blue(x, y)),
                                        std::fabs(direct.alpha(x, y) - reused.alpha(x, y))});
                    alphaSum += reused.alpha(x, y);
                }
            }
            EXPECT_LT(largest, 1.0f / 255) << c.scale << " t " << t;
            EXPECT_GT(alphaSum, 100) << c.scale << " t " << t;
        }
    }
}

TEST(ShieldAuraGas, AddsOntoWhatLiesBelow) {
    const int side = 273;
    const Point centre{side / 2.0, side / 2.0};
    AuraLayer gasAlone;
    gasAlone.reset(side, side);
    ShieldAuraGas gas;
    gas.draw(gasAlone, centre, 1, {});

    AuraLayer onBackground;
    onBackground.reset(side, side);
    CoverageMask everything;
    everything.reset(side, side);
    everything.addPolygon(std::vector<Point>{{0, 0}, {1.0 * side, 0}, {1.0 * side, 1.0 * side}, {0, 1.0 * side}});
    everything.resolve();
    const shieldAura::Color background{0.2, 0.1, 0.3, 0.5};
    onBackground.over(everything, background);
    gas.draw(onBackground, centre, 1, {});

    // Particle 0 of the still gas sits at the centre + (74.48, 0).
    const int x = static_cast<int>(centre.x + shieldAura::baseRadius), y = static_cast<int>(centre.y);
    ASSERT_GT(gasAlone.green(x, y), 0.05f);
    EXPECT_NEAR(onBackground.green(x, y), std::min(1.0f, 0.05f + gasAlone.green(x, y)), 1e-4);
    EXPECT_NEAR(onBackground.alpha(x, y), std::min(1.0f, 0.5f + gasAlone.alpha(x, y)), 1e-4);
    EXPECT_NEAR(onBackground.red(x, y), 0.1f + gasAlone.red(x, y), 1e-4);
    // Far from the gas, the background is untouched.
    EXPECT_NEAR(onBackground.green(5, 5), 0.05f, 1e-6);
}

}  // namespace
