/*
 * Checks paintedBounds and paintedQRect, which find the smallest rectangle holding every pixel
 * whose alpha is strictly above a threshold. Colour at zero alpha is ignored. When nothing
 * qualifies, or the image is null, the result is nullopt or the null QRect. Images come from
 * imageWith, which sets chosen pixels on a transparent premultiplied canvas.
 */
#include <gtest/gtest.h>
#include <QImage>
#include <QRect>

#include <cstdint>
#include <optional>

#include "Picture/PaintedBounds.hpp"
#include "PictureTestSupport.hpp"

namespace wraithly {
namespace {

using test_support::imageWith;

TEST(PaintedBounds, HoldsEveryPixelAboveTheAlphaThreshold) {
    QImage faint = imageWith(10, 8, {{2, 1}, {7, 5}});
    // Alpha 8 with no colour at (1, 6), in ARGB32's alpha-in-the-top-byte layout.
    reinterpret_cast<std::uint32_t*>(faint.scanLine(6))[1] = 0x08000000u;
    // Colour at zero alpha does not count here.
    reinterpret_cast<std::uint32_t*>(faint.scanLine(0))[9] = 0x00ffffffu;
    const struct {
        const char* name;
        QImage image;
        int alphaAbove;
        std::optional<PixelRect> expected;
    } cases[] = {
        {"two pixels", imageWith(10, 8, {{2, 1}, {7, 5}}), 0, PixelRect{2, 1, 6, 5}},
        {"one pixel", imageWith(10, 8, {{9, 7}}), 0, PixelRect{9, 7, 1, 1}},
        {"a faint pixel counts", faint, 0, PixelRect{1, 1, 7, 6}},
        {"a faint pixel below the threshold", faint, 8, PixelRect{2, 1, 6, 5}},
        {"nothing painted", imageWith(10, 8, {}), 0, std::nullopt},
        {"nothing above the threshold", imageWith(10, 8, {{3, 3}}, 0x80000000u), 128, std::nullopt},
        {"not premultiplied", imageWith(10, 8, {{4, 2}}).convertToFormat(QImage::Format_RGBA8888), 0,
         PixelRect{4, 2, 1, 1}},
        {"a null image", QImage(), 0, std::nullopt},
    };
    // The threshold is exclusive: alpha 8 fails "above 8", and alpha 128 (0x80) fails "above 128".
    for (const auto& c : cases) EXPECT_EQ(paintedBounds(c.image, c.alphaAbove), c.expected) << c.name;
}

TEST(PaintedBounds, AsAQRectTheSameRectangleOrTheNullOne) {
    const struct {
        const char* name;
        QImage image;
        int alphaAbove;
        QRect expected;
    } cases[] = {
        {"two pixels", imageWith(10, 8, {{2, 1}, {7, 5}}), 0, QRect(2, 1, 6, 5)},
        {"nothing painted", imageWith(10, 8, {}), 0, QRect()},
        {"nothing above the threshold", imageWith(10, 8, {{3, 3}}, 0x80000000u), 128, QRect()},
        {"a null image", QImage(), 0, QRect()},
    };
    for (const auto& c : cases) {
        const QRect painted = paintedQRect(c.image, c.alphaAbove);
        EXPECT_EQ(painted, c.expected) << c.name;
        // An empty result must be the null QRect, not merely some empty one.
        EXPECT_EQ(painted.isNull(), c.expected.isNull()) << c.name;
    }
}

}  // namespace
}  // namespace wraithly
