/*
 * Checks the crack opening geometry and the images CrackRenderer draws from a texture. The free
 * functions give the opening's radius, its rectangle and whether a seed mirrors the texture. The
 * pixel tests render a ramp texture, in which every pixel differs from its mirror image, and
 * compare openings, seeds and sizes pixel by pixel, using each pixel centre's distance from the
 * image centre. Two tests use other textures: none at all, and the one the renderer has by
 * default.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "Overlay/Scene/CrackRenderer.hpp"

using namespace wraithly;

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Progress is clamped to 0…1, with NaN counted as 0, and the radius grows linearly to 20.8, so
// 0.25 gives 5.2. Every rectangle is centred on (20.8, 20.8), so at 0.5 it starts at 20.8 − 10.4 =
// 10.4.
TEST(CrackOpening, RadiusAndRectangle) {
    const struct {
        double progress;
        double radius;
    } cases[] = {{-1, 0}, {0, 0}, {nan, 0}, {-inf, 0}, {0.25, 5.2}, {0.5, 10.4}, {1, 20.8}, {1.5, 20.8}, {inf, 20.8}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(crack::openingRadius(c.progress), c.radius) << c.progress;
        const auto rect = crack::openingRect(c.progress);
        EXPECT_DOUBLE_EQ(rect.width, 2 * c.radius);
        EXPECT_DOUBLE_EQ(rect.x + rect.width / 2, 20.8);
        EXPECT_DOUBLE_EQ(rect.y + rect.height / 2, 20.8);
    }
    EXPECT_EQ(crack::openingRect(0.5), (crack::OpeningRect{10.4, 10.4, 20.8, 20.8}));
    // Odd seeds mirror and even ones do not, up to the top of the 64-bit range.
    EXPECT_FALSE(crack::mirrored(0));
    EXPECT_TRUE(crack::mirrored(1));
    EXPECT_TRUE(crack::mirrored(0xfffffffffffffff1ull));
    EXPECT_FALSE(crack::mirrored(0xfffffffffffffff2ull));
}

// A texture in which every pixel differs from its mirror image: red grows
// with x, green with y.
QImage rampTexture() {
    // The format is premultiplied, but qRgb is fully opaque, so the stored values are the ramp
    // itself.
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) image.setPixel(x, y, qRgb(x * 4, y * 4, 128));
    }
    return image;
}

// The largest single-channel difference between two pixels, alpha included.
int channelDistance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)),
                     std::abs(qAlpha(a) - qAlpha(b))});
}

double distanceFromCentre(const QImage& image, int x, int y) {
    // Measured from the pixel's centre, hence the + 0.5.
    return std::hypot(x + 0.5 - image.width() / 2.0, y + 0.5 - image.height() / 2.0);
}

class CrackPixels : public ::testing::Test {
protected:
    // Each test gets its own renderer built from the ramp texture.
    CrackRenderer renderer{rampTexture()};
};

TEST_F(CrackPixels, ClosedCrackDrawsNothing) {
    for (double progress : {0.0, -0.5, nan}) EXPECT_TRUE(renderer.render(progress, 0).isNull()) << progress;
    // 42 at 1 and twice that at 2.
    EXPECT_EQ(CrackRenderer::imageSide(1), 42);
    EXPECT_EQ(CrackRenderer::imageSide(2), 84);
}

TEST_F(CrackPixels, HalfOpeningShowsTheMiddleOfTheSameTexture) {
    const QImage half = renderer.render(0.5, 0);
    const QImage full = renderer.render(1, 0);
    ASSERT_EQ(half.size(), full.size());
    int compared = 0;
    for (int y = 0; y < half.height(); ++y) {
        for (int x = 0; x < half.width(); ++x) {
            const double d = distanceFromCentre(half, x, y);
            // 8.5 and 11.5 lie on either side of the half-opening radius of 10.4, leaving the band
            // around the rim unchecked.
            if (d < 8.5) {
                // Well inside both rims: the same texture at the same scale.
                EXPECT_LE(channelDistance(half.pixel(x, y), full.pixel(x, y)), 1) << x << "," << y;
                EXPECT_EQ(qAlpha(half.pixel(x, y)), 255);
                ++compared;
            } else if (d > 11.5) {
                EXPECT_EQ(qAlpha(half.pixel(x, y)), 0) << x << "," << y;
            }
        }
    }
    // A disc of radius 8.5 holds about π·8.5² ≈ 227 pixels, so more than 200 comparisons shows the
    // inner check really ran.
    EXPECT_GT(compared, 200);
}

TEST_F(CrackPixels, NeverLargerThanTheInscribedCircle) {
    const QImage full = renderer.render(1, 0);
    // Progress beyond 1, including infinity, gives the same image as 1.
    EXPECT_EQ(renderer.render(1.7, 0), full);
    EXPECT_EQ(renderer.render(inf, 0), full);
    for (int y = 0; y < full.height(); ++y) {
        for (int x = 0; x < full.width(); ++x) {
            // 21.6 allows a little under a pixel beyond the 20.8 radius.
            if (distanceFromCentre(full, x, y) > 21.6) {
                EXPECT_EQ(qAlpha(full.pixel(x, y)), 0) << x << "," << y;
            }
        }
    }
}

TEST_F(CrackPixels, OddSeedsMirrorTheTextureEvenSeedsDoNot) {
    const QImage plain = renderer.render(1, 0);
    const QImage mirrored = renderer.render(1, 1).mirrored(true, false);
    // Seeds of the same parity give identical images.
    EXPECT_EQ(renderer.render(1, 2), plain);
    EXPECT_EQ(renderer.render(1, 7), renderer.render(1, 1));
    int worst = 0;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            worst = std::max(worst, channelDistance(plain.pixel(x, y), mirrored.pixel(x, y)));
        }
    }
    // Sampling the mirrored copy rounds a little differently.
    EXPECT_LE(worst, 8);
    // And it really is mirrored: left and right of the centre differ in red.
    const int c = plain.width() / 2;
    // Red grows with x in the ramp, so the plain image is redder to the right of centre and the
    // mirrored one to the left.
    EXPECT_LT(qRed(plain.pixel(c - 10, c)), qRed(plain.pixel(c + 10, c)));
    EXPECT_GT(qRed(renderer.render(1, 1).pixel(c - 10, c)), qRed(renderer.render(1, 1).pixel(c + 10, c)));
}

TEST(CrackRenderer, MissingTextureDrawsTheRimsOnly) {
    // A null texture still yields an image, transparent inside the rim.
    const CrackRenderer renderer{QImage()};
    const QImage image = renderer.render(1, 0);
    ASSERT_FALSE(image.isNull());
    const int c = image.width() / 2;
    EXPECT_EQ(qAlpha(image.pixel(c, c)), 0);
    EXPECT_EQ(qAlpha(image.pixel(c + 15, c)), 0);
    // The dark rim, just inside the edge: nearly black, mostly opaque.
    const QRgb rim = image.pixel(c + 20, c);
    EXPECT_GT(qAlpha(rim), 100);
    EXPECT_LT(qRed(rim) + qGreen(rim) + qBlue(rim), 3 * 30);
}

TEST(CrackRenderer, ShipsWithTheCircuitTexture) {
    const CrackRenderer renderer;
    // Rendered at 2, so the side is 84, matching imageSide(2).
    const QImage image = renderer.render(1, 0, 2);
    ASSERT_EQ(image.width(), 84);
    const int c = image.width() / 2;
    EXPECT_EQ(qAlpha(image.pixel(c, c)), 255);
    // Only when WRAITHLY_SAVE_PICTURES names a folder are the fully open image and the half-open
    // mirrored one written there as PNG files.
    if (const char* folder = std::getenv("WRAITHLY_SAVE_PICTURES")) {
        image.save(QDir(folder).filePath("crack.png"));
        renderer.render(0.5, 1, 2).save(QDir(folder).filePath("crack-half-mirrored.png"));
    }
}

}  // namespace
