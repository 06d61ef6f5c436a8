/*
 * Checks emojiCanvas(text, pixel size, side), which draws text into a square, transparent,
 * premultiplied ARGB image. It locates the drawn glyph with paintedBounds and checks its size, its
 * centring, that it comes from a colour font, and that it scales with the pixel size.
 */
#include <gtest/gtest.h>
#include <QColor>
#include <QImage>
#include <QString>

#include <cstdlib>
#include <optional>

#include "Picture/EmojiCanvas.hpp"
#include "Picture/PaintedBounds.hpp"

namespace wraithly {
namespace {

TEST(EmojiCanvas, DrawsTheEmojiInColourInTheMiddleOfATransparentSquare) {
    const int side = 96;
    const QImage canvas = emojiCanvas(QStringLiteral("\U0001F47B"), 32, side);
    ASSERT_EQ(canvas.size(), QSize(side, side));
    EXPECT_EQ(canvas.format(), QImage::Format_ARGB32_Premultiplied);
    for (const QPoint corner : {QPoint(0, 0), QPoint(side - 1, 0), QPoint(0, side - 1), QPoint(side - 1, side - 1)}) {
        // All four corners must stay fully transparent.
        EXPECT_EQ(qAlpha(canvas.pixel(corner)), 0) << corner.x() << "," << corner.y();
    }

    // Alpha above 8 leaves the faint anti-aliased fringe out of the bounds.
    const std::optional<PixelRect> painted = paintedBounds(canvas, 8);
    ASSERT_TRUE(painted);
    // About the pixel size, and centred to within a few pixels.
    EXPECT_GT(painted->width, 20);
    EXPECT_LT(painted->width, 48);
    // The glyph's centre, x + width / 2, must lie within 4 of 48.
    EXPECT_NEAR(painted->x + painted->width / 2.0, side / 2.0, 4);
    EXPECT_NEAR(painted->y + painted->height / 2.0, side / 2.0, 4);

    // The colour font, not a monochrome one: some pixel is not grey.
    bool coloured = false;
    for (int y = painted->y; y < painted->maxY() && !coloured; ++y) {
        for (int x = painted->x; x < painted->maxX() && !coloured; ++x) {
            const QRgb p = canvas.pixel(x, y);
            // A grey pixel has nearly equal channels; any fairly opaque pixel with red and green,
            // or green and blue, more than 24 apart shows colour.
            coloured = qAlpha(p) > 128 && (std::abs(qRed(p) - qGreen(p)) > 24 || std::abs(qGreen(p) - qBlue(p)) > 24);
        }
    }
    EXPECT_TRUE(coloured);
}

TEST(EmojiCanvas, ALargerPixelSizeDrawsALargerEmoji) {
    const std::optional<PixelRect> small = paintedBounds(emojiCanvas(QStringLiteral("\U0001F383"), 24, 96), 8);
    const std::optional<PixelRect> large = paintedBounds(emojiCanvas(QStringLiteral("\U0001F383"), 48, 96), 8);
    ASSERT_TRUE(small);
    ASSERT_TRUE(large);
    // Doubling the size from 24 to 48 must roughly double the height, within 0.25 of a ratio of 2.
    EXPECT_NEAR(static_cast<double>(large->height) / small->height, 2.0, 0.25);
}

}  // namespace
}  // namespace wraithly
