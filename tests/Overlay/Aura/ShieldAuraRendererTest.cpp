/*
 * Tests for ShieldAuraRenderer::render(radius, time, animated) and imageSide. They check that a
 * still aura draws the same image at every time and that an animated one changes between frames.
 * They also check that half the radius gives a picture of half the size, that nothing is drawn
 * beyond 128 pixels from the centre at large times, and that invalid radii give a null image.
 * meanRadius measures picture size without depending on exact pixels. savePicture writes PNGs only
 * when WRAITHLY_SAVE_PICTURES names a folder.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "Overlay/Aura/ShieldAuraRenderer.hpp"

using namespace wraithly;

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// The alpha-weighted mean distance of the picture from the image's centre.
double meanRadius(const QImage& image) {
    // Each pixel centre's distance from the image centre is weighted by its alpha. A fully
    // transparent image returns 0 rather than dividing by zero.
    double weight = 0, sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const double a = qAlpha(image.pixel(x, y));
            weight += a;
            sum += a * std::hypot(x + 0.5 - image.width() / 2.0, y + 0.5 - image.height() / 2.0);
        }
    }
    return weight > 0 ? sum / weight : 0;
}

void savePicture(const QImage& image, const char* name) {
    if (const char* folder = std::getenv("WRAITHLY_SAVE_PICTURES")) image.save(QDir(folder).filePath(name));
}

TEST(ShieldAuraRenderer, StillAuraIsTheSamePictureOnEveryFrame) {
    ShieldAuraRenderer renderer;
    // copy() takes a deep copy, so later comparisons do not depend on how the renderer keeps its
    // image between calls.
    const QImage first = renderer.render(133, 0, false).copy();
    ASSERT_FALSE(first.isNull());
    // Radius 133 gives a 273-pixel side. imageSide(66.5) gives 137, and a second argument of 2
    // doubles 273 to 546.
    EXPECT_EQ(first.width(), 273);
    savePicture(first, "aura-still.png");
    // 8.1e8 is a wall-clock-sized time. The still aura must ignore it.
    for (double t : {0.0, 1.5, 8.1e8}) EXPECT_EQ(renderer.render(133, t, false), first) << t;
    // A time that is not a finite number draws the still aura too.
    for (double t : {nan, inf, -inf}) EXPECT_EQ(renderer.render(133, t, true), first) << t;
    // The animated aura at t = 0 is the still picture.
    EXPECT_EQ(renderer.render(133, 0, true), first);
}

TEST(ShieldAuraRenderer, AnimatedAuraMoves) {
    ShieldAuraRenderer renderer;
    const QImage a = renderer.render(133, 8.1e8, true).copy();
    const QImage b = renderer.render(133, 8.1e8 + 1.0 / 30, true).copy();
    EXPECT_NE(a, b);
    savePicture(a, "aura-animated.png");
}

TEST(ShieldAuraRenderer, HalfTheRadiusDrawsAtHalfSize) {
    ShieldAuraRenderer renderer;
    const QImage full = renderer.render(133, 0, false).copy();
    const QImage half = renderer.render(66.5, 0, false).copy();
    EXPECT_EQ(ShieldAuraRenderer::imageSide(66.5), 137);
    EXPECT_EQ(ShieldAuraRenderer::imageSide(133, 2), 546);
    // Checks the ratio of mean radii instead of pixels, since the rings scale with the radius.
    EXPECT_NEAR(meanRadius(half) / meanRadius(full), 0.5, 0.02);
    // The rings' base radius lies near 74.48 pixels at radius 133.
    EXPECT_NEAR(meanRadius(full), 80, 8);
    savePicture(half, "aura-half.png");
}

TEST(ShieldAuraRenderer, NothingOutsideTheRingsAtWallClockTimes) {
    // At large times the outline's closing point must not stick out as a spike.
    ShieldAuraRenderer renderer;
    for (int frame = 0; frame < 8; ++frame) {
        const QImage& image = renderer.render(133, 8.1e8 + frame / 30.0, true);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // 128 pixels lies inside the 136.5 half side, so a spike from the outline's
                // closing point would show as nonzero alpha there.
                if (std::hypot(x + 0.5 - image.width() / 2.0, y + 0.5 - image.height() / 2.0) > 128) {
                    ASSERT_EQ(qAlpha(image.pixel(x, y)), 0) << x << "," << y << " frame " << frame;
                }
            }
        }
    }
}

TEST(ShieldAuraRenderer, NoPictureForRadiiThatAreNotPositiveNumbers) {
    ShieldAuraRenderer renderer;
    // Zero, negative, NaN and infinite radii each yield a null image, even with a valid animated
    // time.
    for (double radius : {0.0, -5.0, nan, inf}) EXPECT_TRUE(renderer.render(radius, 1, true).isNull()) << radius;
}

}  // namespace
