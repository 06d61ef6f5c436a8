/*
 * Exercises the shaped-window sprite code. placeSprite sets a box, transform and look for a pest,
 * spriteShape and bandedShape turn an image into bands of xcb rectangles, and detailedMask and
 * detailedShape follow the glyph pixel by pixel. spreadColours fills a box with the glyph's own
 * colours, and staysDetailed picks between the detailed and banded shapes from a step. Tests
 * either redraw the glyph with QPainter through the frame's transform and compare the shapes with
 * it, or feed small hand-made images whose rectangles can be worked out.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTransform>

#include <cmath>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "Overlay/Scene/GlyphCache.hpp"
#include "Overlay/Shaped/ShapedSprite.hpp"
#include "Overlay/OverlayTestSupport.hpp"

namespace wraithly {
namespace {

using test_support::projectedAt;

// The sprites below are placed on one 1920 × 1080 display.
constexpr int panelWidth = 1920;
constexpr int panelHeight = 1080;

// What the shaped panel hands to spriteShape: white where the glyph's alpha
// is at least one half, transparent elsewhere.
QImage opaqueMask(const QImage& glyph) {
    // Converting to premultiplied ARGB32 lets each pixel be read as one 32-bit word with alpha in
    // its top byte.
    QImage image = glyph.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        // Alpha of 128 or more becomes opaque white, anything less fully transparent.
        for (int x = 0; x < image.width(); ++x) row[x] = (row[x] >> 24) >= 128 ? 0xffffffffu : 0;
    }
    return image;
}

// Uses a set, so pixels covered by more than one rectangle count once and size gives the distinct
// pixels.
std::set<std::pair<int, int>> pixelsOf(const std::vector<xcb_rectangle_t>& rects) {
    std::set<std::pair<int, int>> pixels;
    for (const xcb_rectangle_t& r : rects) {
        for (int y = r.y; y < r.y + r.height; ++y) {
            for (int x = r.x; x < r.x + r.width; ++x) pixels.emplace(x, y);
        }
    }
    return pixels;
}

// A sprite box of `side` pixels showing an image of the same size unmoved.
SpriteFrame plainFrame(int side) {
    SpriteFrame frame;
    frame.look.side = side;
    return frame;
}

// The shape must hold every pixel the glyph covers, stay under twice that area and use few
// rectangles per band, for round, gappy, wide, turned and shrunk glyphs.
TEST(ShapedSprite, ShapeHoldsTheWholeGlyphInAFewBandsOfRectangles) {
    GlyphCache glyphs{1};
    struct Case {
        const char* name;
        const char* emoji;
        double scale;
        double rotation;
    };
    const Case cases[] = {
        {"round glyph", "🎃", 1, 0}, {"glyph with gaps", "🕷️", 1, 0}, {"wide glyph", "🦇", 1, 0},
        {"turned", "👻", 1, 45},     {"entering a crack", "💀", 0.55, 0},
    };
    for (const Case& c : cases) {
        const Glyph& glyph = glyphs.glyph(c.emoji, 1);
        ProjectedPest pest = projectedAt({200, 200});
        pest.scale = c.scale;
        pest.rotation = c.rotation;
        const auto frame = placeSprite(pest, glyph.index, 1, panelWidth, panelHeight);
        ASSERT_TRUE(frame) << c.name;
        // The shape is built from the thresholded mask, as the shaped panel receives it, not from
        // the glyph's raw alpha.
        const std::vector<xcb_rectangle_t> rects = spriteShape(opaqueMask(glyph.image), *frame);
        const auto shape = pixelsOf(rects);

        // Every pixel the glyph covers is inside the shape.
        QImage drawn(frame->look.side, frame->look.side, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        {
            QPainter painter(&drawn);
            const GlyphTransform& t = frame->transform;
            painter.setTransform(QTransform(t.m11, t.m12, t.m21, t.m22, t.dx, t.dy));
            // Redrawing the mask through the frame's transform finds the box pixels the glyph
            // covers; pixels left under half alpha are not counted.
            painter.drawImage(QPointF(0, 0), opaqueMask(glyph.image));
        }
        int covered = 0, outside = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                if (qAlpha(drawn.pixel(x, y)) < 128) continue;
                ++covered;
                outside += !shape.count({x, y});
            }
        }
        // Requiring more than 100 covered pixels keeps an empty or misplaced glyph from passing
        // the outside check trivially.
        EXPECT_GT(covered, 100) << c.name;
        EXPECT_EQ(outside, 0) << c.name;
        // ... and not much more: the bands reach past the glyph's edge by a few pixels (thin legs double it).
        EXPECT_LT(static_cast<int>(shape.size()), covered * 2) << c.name;

        // Bands of whole rows, each run one rectangle: a few per band.
        const int bands = (frame->look.side + spriteShapeBandRows - 1) / spriteShapeBandRows;
        // The band count rounds up so a final partial band counts, for example 13 rows in bands of
        // 4 give (13 + 3) / 4 = 4. The limit is three rectangles per band over the whole shape,
        // not for each band separately.
        EXPECT_LE(static_cast<int>(rects.size()), bands * 3) << c.name;
        for (const xcb_rectangle_t& r : rects) {
            EXPECT_EQ(r.y % spriteShapeBandRows, 0) << c.name;
            EXPECT_GE(r.x, 0) << c.name;
            EXPECT_LE(r.x + r.width, frame->look.side) << c.name;
            EXPECT_LE(r.y + r.height, frame->look.side) << c.name;
        }
    }
}

// placeSprite is given the panel's screen top. The box's top must land on a screen band row while
// its centre stays near the creature, across fractional rows, panels above and below the origin,
// rotation and scale.
TEST(ShapedSprite, BoxesStartOnTheScreensBandRowsNearTheCreature) {
    struct Case {
        const char* name;
        double y;
        int panelTop;
        double scale = 1;
        double rotation = 0;
    };
    const Case cases[] = {
        {"on a band row already", 120, 0},
        {"one row below", 121, 0},
        {"two rows below", 122, 0},
        {"three rows below", 123.4, 0},
        {"panel below another monitor", 121, 1050},
        {"panel above the origin", 121, -1080},
        {"turned: another side", 121, 0, 1, 30},
        {"scaled down", 121, 0, 0.55},
        {"above the panel's top", -10.6, 0},
    };
    for (const Case& c : cases) {
        ProjectedPest pest = projectedAt({300, c.y});
        pest.scale = c.scale;
        pest.rotation = c.rotation;
        const auto frame = placeSprite(pest, 0, 1, panelWidth, panelHeight, c.panelTop);
        ASSERT_TRUE(frame) << c.name;
        // The double modulo keeps the remainder non-negative when panel top plus box row is below
        // zero: in C++, -3 % 4 is -3, while (-3 + 4) % 4 is 1.
        EXPECT_EQ(((c.panelTop + frame->y) % spriteShapeBandRows + spriteShapeBandRows) % spriteShapeBandRows, 0)
            << c.name;
        // With the side a multiple of the band height, a box whose top is on a band row also ends
        // on one.
        EXPECT_EQ(frame->look.side % spriteShapeBandRows, 0) << c.name;
        // The glyph's centre (the box's) stays within half a band of the creature.
        EXPECT_LE(std::abs(frame->y + frame->look.side / 2.0 - c.y), spriteShapeBandRows / 2.0 + 0.5) << c.name;
        // Horizontally the box is only rounded to a whole pixel, so it may drift half a pixel,
        // against half a band plus half a pixel vertically.
        EXPECT_LE(std::abs(frame->x + frame->look.side / 2.0 - 300), 0.5) << c.name;
    }
}

// spriteShape bridges a gap of up to spriteShapeGapPixels columns within a band but keeps a wider
// one. It also leaves a frame's hole out exactly.
TEST(ShapedSprite, BandsCloseSmallGapsKeepWideOnesAndLeaveTheHoleOut) {
    // Two blocks in rows 0–1 of a 16-pixel box, `gap` columns apart.
    auto twoBlocks = [](int gap) {
        QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) image.setPixel(x, y, 0xffffffffu);
            // The second block spans columns 3 + gap to 5 + gap. With a gap of G + 1, where G is
            // spriteShapeGapPixels, it starts at 4 + G and ends before 7 + G, as the second case
            // expects.
            for (int x = 3 + gap; x < 6 + gap; ++x) image.setPixel(x, y, 0xffffffffu);
        }
        return image;
    };
    struct Case {
        const char* name;
        int gap;
        std::vector<std::pair<int, int>> runs;  // [x0, x1) of the first band
    };
    const Case cases[] = {
        {"a gap of two columns is closed", spriteShapeGapPixels, {{0, 6 + spriteShapeGapPixels}}},
        {"a wider gap stays", spriteShapeGapPixels + 1, {{0, 3}, {4 + spriteShapeGapPixels, 7 + spriteShapeGapPixels}}},
    };
    for (const Case& c : cases) {
        const std::vector<xcb_rectangle_t> rects = spriteShape(twoBlocks(c.gap), plainFrame(16));
        // Only the first band has drawn pixels, so there is one rectangle per expected run.
        ASSERT_EQ(rects.size(), c.runs.size()) << c.name;
        for (std::size_t i = 0; i < rects.size(); ++i) {
            EXPECT_EQ(rects[i].x, c.runs[i].first) << c.name;
            EXPECT_EQ(rects[i].x + rects[i].width, c.runs[i].second) << c.name;
            // Rows 0–1 are drawn; the band holds all its rows.
            EXPECT_EQ(rects[i].y, 0) << c.name;
            EXPECT_EQ(rects[i].height, spriteShapeBandRows) << c.name;
        }
    }

    // A full square with a window's corner over its top-left quarter.
    QImage full(16, 16, QImage::Format_ARGB32_Premultiplied);
    full.fill(0xffffffffu);
    SpriteFrame frame = plainFrame(16);
    frame.look.hole = PixelRect{0, 0, 8, 6};
    const auto shape = pixelsOf(spriteShape(full, frame));
    // 256 − 48 = 208 pixels, so exactly the hole's pixels are removed from the fully opaque
    // square.
    EXPECT_EQ(shape.size(), 16u * 16u - 8u * 6u);
    // (7, 5) is the hole's last pixel. The pixel to its right and the one below the hole's
    // bottom-left corner stay.
    EXPECT_FALSE(shape.count({7, 5}));
    EXPECT_TRUE(shape.count({8, 5}));
    EXPECT_TRUE(shape.count({0, 6}));
}

// In the table, 1 to 5 opacity steps keep row 0 of every band of four, 6 to 9 keep rows 0 and 2,
// 10 to 13 keep rows 0 to 2, and 14 to 16 keep all four. Columns are never thinned.
TEST(ShapedSprite, PartialOpacityKeepsTheSameRowsOfEveryBand) {
    QImage full(16, 16, QImage::Format_ARGB32_Premultiplied);
    full.fill(0xffffffffu);
    struct Case {
        int opacitySteps;
        std::set<int> rows;  // the rows kept in each band of four
    };
    const Case cases[] = {
        {1, {0}},        {5, {0}},        {6, {0, 2}},        {9, {0, 2}},
        {10, {0, 1, 2}}, {13, {0, 1, 2}}, {14, {0, 1, 2, 3}}, {16, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        const std::vector<xcb_rectangle_t> rects = bandedShape(full, c.opacitySteps);
        const auto shape = pixelsOf(rects);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                // A pixel is shown exactly when its row's place within its band of four is a kept
                // one; with 9 steps, rows 0, 2, 4, 6 and so on appear.
                EXPECT_EQ(shape.count({x, y}), c.rows.count(y % 4)) << c.opacitySteps << ": " << x << "," << y;
            }
        }
        // Whole rows: one rectangle each, or one for the whole square.
        EXPECT_LE(rects.size(), c.rows.size() == 4 ? 1u : 4u * c.rows.size()) << c.opacitySteps;
    }
}

// spreadColours gives every pixel of the box an opaque colour from the glyph and divides
// premultiplied alpha out. Pixels too faint take a neighbour's colour instead of their own, and a
// second argument limits how far colours travel.
TEST(ShapedSprite, SpreadColoursFillTheBoxWithTheGlyphsOwnColours) {
    // A red block on the left and a blue one on the right, half-transparent
    // red edge pixels, and nothing else.
    QImage image(12, 6, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    for (int y = 1; y < 5; ++y) {
        image.setPixel(1, y, qRgba(255, 0, 0, 255));
        image.setPixel(2, y, qRgba(200, 0, 0, 200));  // premultiplied: opaque red
        image.setPixel(10, y, qRgba(0, 0, 255, 255));
        image.setPixel(0, y, qRgba(40, 0, 0, 40));  // too faint: spread over
    }
    const QImage spread = spreadColours(image);
    for (int y = 0; y < spread.height(); ++y) {
        for (int x = 0; x < spread.width(); ++x) {
            EXPECT_EQ(qAlpha(spread.pixel(x, y)), 255) << x << "," << y << ": every pixel gets a colour";
        }
    }
    // Red 200 at alpha 200 unpremultiplies to 200 × 255 / 200 = 255.
    EXPECT_EQ(spread.pixel(2, 2), qRgb(255, 0, 0)) << "alpha divided out";
    EXPECT_EQ(spread.pixel(0, 2), qRgb(255, 0, 0)) << "the faint edge takes its neighbours' colour";
    EXPECT_EQ(spread.pixel(1, 0), qRgb(255, 0, 0));
    EXPECT_EQ(spread.pixel(3, 2), qRgb(255, 0, 0)) << "next to red only";
    EXPECT_EQ(spread.pixel(9, 2), qRgb(0, 0, 255)) << "next to blue only";
    // The far corner, past the blue column, turns blue as well: with no reach given, the spread
    // covers the whole box.
    EXPECT_EQ(spread.pixel(11, 5), qRgb(0, 0, 255));

    // Only as far as asked: one ring around each block.
    const QImage near = spreadColours(image, 1);
    // A reach of 1 colours one ring around each block, diagonals included: (9, 0) lies diagonally
    // off the blue pixel at (10, 1). Meanwhile (4, 2) and (8, 2), two columns from the blocks,
    // stay transparent.
    EXPECT_EQ(near.pixel(3, 2), qRgb(255, 0, 0));
    EXPECT_EQ(qAlpha(near.pixel(4, 2)), 0);
    EXPECT_EQ(near.pixel(9, 0), qRgb(0, 0, 255));
    EXPECT_EQ(qAlpha(near.pixel(8, 2)), 0);

    // A glyph the font drew nothing of stays transparent.
    QImage empty(8, 8, QImage::Format_ARGB32_Premultiplied);
    empty.fill(Qt::transparent);
    // With no pixel to take a colour from, nothing gets painted.
    EXPECT_EQ(test_support::paintedBounds(spreadColours(empty)), std::nullopt);
}

// detailedMask is checked against the glyph drawn through the frame's transform without smoothing
// and cut at spriteShapeAlphaThreshold. detailedShape's rectangles are checked against the mask
// pixel for pixel.
TEST(ShapedSprite, DetailedShapeFollowsTheGlyphPixelByPixel) {
    GlyphCache glyphs{1};
    struct Case {
        const char* name;
        const char* emoji;
        double scale;
        double rotation;
        double mismatchShare;  // of the reference's pixels, along edges where sampling differs
    };
    const Case cases[] = {
        {"thin legs, as drawn", "🕷️", 1, 0, 0},
        {"entering a crack", "🕷️", 0.55, 0, 0.04},
        {"turned", "👻", 1, 45, 0.04},
        {"grown and turned back", "🦇", 1.3, -30, 0.04},
    };
    for (const Case& c : cases) {
        const Glyph& glyph = glyphs.glyph(c.emoji, 1);
        ProjectedPest pest = projectedAt({200, 200});
        pest.scale = c.scale;
        pest.rotation = c.rotation;
        auto frame = placeSprite(pest, glyph.index, 1, panelWidth, panelHeight);
        ASSERT_TRUE(frame) << c.name;
        const int side = frame->look.side;

        // The reference: the glyph drawn unsmoothed through the same transform, cut at half alpha.
        QImage drawn(side, side, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        {
            QPainter painter(&drawn);
            const GlyphTransform& t = frame->transform;
            painter.setTransform(QTransform(t.m11, t.m12, t.m21, t.m22, t.dx, t.dy));
            painter.drawImage(QPointF(0, 0), glyph.image);
        }
        // The mask holds side × side bytes row by row, read at y × side + x, where a nonzero byte
        // means the pixel is shown.
        const std::vector<std::uint8_t> mask = detailedMask(glyph.image, *frame);
        ASSERT_EQ(mask.size(), static_cast<std::size_t>(side * side)) << c.name;
        const auto shape = pixelsOf(detailedShape(glyph.image, *frame));
        int reference = 0, mismatched = 0, shown = 0;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                const bool expected = qAlpha(drawn.pixel(x, y)) >= spriteShapeAlphaThreshold;
                const bool in = mask[static_cast<std::size_t>(y * side + x)] != 0;
                reference += expected;
                mismatched += expected != in;
                shown += in;
                EXPECT_EQ(shape.count({x, y}) != 0, in) << c.name << ": the rectangles are the mask";
            }
        }
        EXPECT_GT(reference, 80) << c.name;
        // Unscaled and unturned, the mask must match exactly; otherwise up to 4% of the reference
        // may differ, so 1,000 reference pixels allow 40.
        EXPECT_LE(mismatched, reference * c.mismatchShare) << c.name;
        // The loop only visits pixels inside the box, so equal counts also mean no rectangle
        // reaches outside it.
        EXPECT_EQ(static_cast<int>(shape.size()), shown) << c.name;
    }
}

// With opacitySteps out of 16, detailedMask keeps the glyph's outline whole and thins only the
// inside, evenly across rows. A frame's hole is still left out.
TEST(ShapedSprite, FadedDetailedShapesKeepTheOutlineAndAnEvenGrainOfTheInside) {
    // An opaque 18 × 18 square in a 20-pixel box: its inside is 16 × 16,
    // four whole tiles of the dither.
    QImage square(20, 20, QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::transparent);
    for (int y = 1; y < 19; ++y) {
        for (int x = 1; x < 19; ++x) square.setPixel(x, y, 0xffffffffu);
    }
    for (int opacity : {1, 4, 5, 8, 12, 15, 16}) {
        SpriteFrame frame = plainFrame(20);
        frame.look.opacitySteps = opacity;
        const std::vector<std::uint8_t> mask = detailedMask(square, frame);
        const auto at = [&](int x, int y) { return mask[static_cast<std::size_t>(y * 20 + x)] != 0; };
        int outline = 0, inside = 0, outside = 0;
        std::vector<int> insideRows(20, 0);
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 20; ++x) {
                const bool onSquare = x >= 1 && x < 19 && y >= 1 && y < 19;
                // The outline is the square's one-pixel border, 18 × 4 − 4 = 68 = 4 × 17 pixels.
                const bool onOutline = onSquare && (x == 1 || x == 18 || y == 1 || y == 18);
                if (!onSquare)
                    outside += at(x, y);
                else if (onOutline)
                    outline += at(x, y);
                else {
                    inside += at(x, y);
                    insideRows[static_cast<std::size_t>(y)] += at(x, y);
                }
            }
        }
        EXPECT_EQ(outside, 0) << opacity;
        EXPECT_EQ(outline, 4 * 17) << opacity << ": the outline stays whole";
        // The inside is 16 × 16 = 256 pixels and keeps opacity/16 of them, so 5 steps keep 80.
        EXPECT_EQ(inside, opacity * 16) << opacity << ": the inside keeps the opacity's share";
        // An even grain, not scan lines: every four rows keep the same number of pixels.
        for (int y = 2; y + 4 <= 18; y += 4) {
            // Rows 2 to 17 in groups of four hold 64 inside pixels each and must keep opacity × 4
            // of them, so 8 steps keep 32 in every group.
            EXPECT_EQ(insideRows[y] + insideRows[y + 1] + insideRows[y + 2] + insideRows[y + 3], opacity * 4)
                << opacity << ": rows " << y << "–" << y + 3;
        }
    }

    // A window's corner over the top-left quarter is left out, also from a faded shape.
    SpriteFrame frame = plainFrame(20);
    frame.look.opacitySteps = 8;
    frame.look.hole = PixelRect{0, 0, 10, 10};
    const std::vector<std::uint8_t> mask = detailedMask(square, frame);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) EXPECT_FALSE(mask[static_cast<std::size_t>(y * 20 + x)]) << x << "," << y;
    }
    // (10, 1) sits on the top outline just right of the hole, so the outline survives right up to
    // the hole's edge.
    EXPECT_TRUE(mask[static_cast<std::size_t>(1 * 20 + 10)]) << "the outline next to the hole stays";
}

// In the table, a banded sprite turns detailed for steps as large as 2 but not 3 or 4. A detailed
// sprite stays so for steps of 3 or 4 and leaves at 5 or 9. A step of 3 or 4 therefore keeps
// whichever shape the sprite already had.
TEST(ShapedSprite, ASpriteIsDetailedWhileItCreepsAndBandedWhileItTravels) {
    struct Case {
        int stepX, stepY;
        bool wasDetailed;
        bool detailed;
    };
    const Case cases[] = {
        {0, 0, false, true}, {1, -1, false, true}, {-2, 2, false, true}, {3, 0, false, false}, {3, 0, true, true},
        {0, -4, true, true}, {0, 4, false, false}, {5, 0, true, false},  {-1, 9, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(staysDetailed(c.stepX, c.stepY, c.wasDetailed), c.detailed)
            << c.stepX << "," << c.stepY << (c.wasDetailed ? " from detailed" : " from banded");
    }
}

}  // namespace
}  // namespace wraithly
