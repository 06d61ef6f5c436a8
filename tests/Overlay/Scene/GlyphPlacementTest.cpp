/*
 * Checks placeGlyph, which turns a projected pest into pixel bounds, visible parts and a transform
 * on a 400×300 panel, or into nothing when nothing would be drawn. The cases trace the 38-pixel
 * box through scale, rotation, device pixels per point, rounding to whole pixels, an optional
 * drawn-content rectangle, clipping to the panel and cutting out an occlusion frame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "Overlay/Scene/GlyphPlacement.hpp"
#include "Overlay/OverlayTestSupport.hpp"

namespace wraithly {
namespace {

using test_support::projectedAt;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

TEST(GlyphPlacement, BoundsHoldTheTurnedScaledBoxClippedToThePanel) {
    // sigma is device pixels per point; content, when set, is the part of the 38-pixel glyph image
    // that was drawn.
    struct Case {
        const char* name;
        Point position;
        double scale;
        double rotation;
        double sigma;
        PixelRect bounds;
        std::optional<PixelRect> content = std::nullopt;
    };
    // Worked bounds: with content at 0.55, x 3…35 of the glyph maps to 19 ± 16·0.55, so 91.2…108.8
    // on the panel; adding the pixel of smoothing and rounding outwards gives 90…110. Turned 45°,
    // the half side is 27.87, so 72…128. Two pixels per point put position 50 at 100, with a
    // 76-pixel box. Clipping cuts 5 − 19 = −14 to 0, leaving 24 pixels.
    const Case cases[] = {
        // Neither scaled nor turned: the 38 px box on whole pixels, 100 − 19 … 100 + 19.
        {"full size", {100, 100}, 1, 0, 1, {81, 81, 38, 38}},
        {"full size between pixels goes to the nearest", {100.4, 99.6}, 1, 0, 1, {81, 81, 38, 38}},
        {"full size: only the drawn part", {100, 100}, 1, 0, 1, {84, 85, 32, 30}, PixelRect{3, 4, 32, 30}},
        // 20.9 px box and a pixel of smoothing: 100 ± 11.45.
        {"entering a crack at 0.55", {100, 100}, 0.55, 0, 1, {88, 88, 24, 24}},
        {"at 0.55: only the drawn part", {100, 100}, 0.55, 0, 1, {90, 90, 20, 20}, PixelRect{3, 4, 32, 30}},
        // Turned by 45°: 38·√2/2 + 1 ≈ 27.87.
        {"turned 45 degrees", {100, 100}, 1, 45, 1, {72, 72, 56, 56}},
        {"turned 90 degrees keeps the box", {100, 100}, 1, 90, 1, {80, 80, 40, 40}},
        {"two device pixels per point", {50, 50}, 1, 0, 2, {62, 62, 76, 76}},
        {"clipped at the top-left corner", {5, 5}, 1, 0, 1, {0, 0, 24, 24}},
        {"clipped at the bottom-right corner", {395, 295}, 1, 0, 1, {376, 276, 24, 24}},
        {"rotation not a number counts as 0", {100, 100}, 1, nan, 1, {81, 81, 38, 38}},
    };
    for (const Case& c : cases) {
        ProjectedPest pest = projectedAt(c.position);
        pest.scale = c.scale;
        pest.rotation = c.rotation;
        // The panel is 400 × 300; content is passed only where the case sets it.
        const auto placement = placeGlyph(pest, c.sigma, 400, 300, c.content);
        ASSERT_TRUE(placement) << c.name;
        EXPECT_EQ(placement->bounds, c.bounds) << c.name;
        // With no occlusion frame, the whole bounds are visible.
        EXPECT_EQ(placement->visibleParts, std::vector<PixelRect>{c.bounds}) << c.name;
        // Unscaled, unturned glyphs must sit on whole pixels.
        if (c.scale == 1 && !(c.rotation != 0)) {
            EXPECT_EQ(placement->transform.dx, std::round(placement->transform.dx)) << c.name;
            EXPECT_EQ(placement->transform.dy, std::round(placement->transform.dy)) << c.name;
        }
    }
    // A glyph the font drew nothing of shows nothing.
    EXPECT_FALSE(placeGlyph(projectedAt({100, 100}), 1, 400, 300, PixelRect{}));
}

TEST(GlyphPlacement, TransformTurnsTheBoxInPlaceAboutItsCentre) {
    for (double rotation : {0.0, 30.0, 90.0, 200.0, -45.0}) {
        ProjectedPest pest = projectedAt({120, 80});
        pest.rotation = rotation;
        pest.scale = 0.55;
        // The transform maps glyph-image coordinates to the panel, so the image centre (19, 19)
        // must land on the pest's position.
        const GlyphTransform t = placeGlyph(pest, 1, 400, 300)->transform;
        // The centre of the 38-pixel glyph image lands on the pest's position.
        EXPECT_NEAR(t.m11 * 19 + t.m21 * 19 + t.dx, 120, 1e-9) << rotation;
        EXPECT_NEAR(t.m12 * 19 + t.m22 * 19 + t.dy, 80, 1e-9) << rotation;
        // Scaled by 0.55, turned clockwise on screen (y downwards).
        const double r = rotation * M_PI / 180;
        // With x' = m11·x + m21·y + dx, the first column holds the scale times the cosine and sine
        // of the angle.
        EXPECT_NEAR(t.m11, 0.55 * std::cos(r), 1e-12);
        EXPECT_NEAR(t.m12, 0.55 * std::sin(r), 1e-12);
    }
}

TEST(GlyphPlacement, NothingToDraw) {
    struct Case {
        const char* name;
        ProjectedPest pest;
    };
    // Builds a pest at (100, 100) with one change applied.
    auto with = [](auto change) {
        ProjectedPest pest = projectedAt({100, 100});
        change(pest);
        return pest;
    };
    const Case cases[] = {
        {"opacity 0", with([](ProjectedPest& p) { p.opacity = 0; })},
        {"negative opacity", with([](ProjectedPest& p) { p.opacity = -1; })},
        {"opacity not a number", with([](ProjectedPest& p) { p.opacity = nan; })},
        {"infinite opacity", with([](ProjectedPest& p) { p.opacity = inf; })},
        {"scale 0", with([](ProjectedPest& p) { p.scale = 0; })},
        {"scale not a number", with([](ProjectedPest& p) { p.scale = nan; })},
        {"position not a number", with([](ProjectedPest& p) { p.position.x = nan; })},
        {"infinite position", with([](ProjectedPest& p) { p.position.y = -inf; })},
        {"far beyond the panel", with([](ProjectedPest& p) {
             p.position = {1e12, -1e12};
         })},
        {"just beyond the right edge", with([](ProjectedPest& p) {
             // 421 − 19 = 402, past the 400-pixel edge.
             p.position = {421, 100};
         })},
        {"wholly inside its occlusion frame", with([](ProjectedPest& p) {
             // A frame from 50 to 250 covers the whole box, 81…119.
             p.occlusionFrame = Rect{50, 50, 200, 200};
         })},
        {"inside an enormous occlusion frame", with([](ProjectedPest& p) {
             p.occlusionFrame = Rect{-1e300, -1e300, inf, inf};
         })},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(placeGlyph(c.pest, 1, 400, 300)) << c.name;
    }
}

TEST(GlyphPlacement, OcclusionFrameCutsTheVisiblePartsOutOfTheBounds) {
    ProjectedPest pest = projectedAt({100, 100});
    // The window covers the left half of the box (x < 100) and beyond.
    pest.occlusionFrame = Rect{-500, -500, 600, 2000};
    auto placement = placeGlyph(pest, 1, 400, 300);
    ASSERT_TRUE(placement);
    EXPECT_EQ(placement->visibleParts, (std::vector<PixelRect>{{100, 81, 19, 38}}));

    // A window below and to the right: an L-shaped visible part.
    pest.occlusionFrame = Rect{110, 110, 50, 50};
    placement = placeGlyph(pest, 1, 400, 300);
    ASSERT_TRUE(placement);
    // The frame starts at 110, so the box keeps rows 81…110 across its full width (29 high) and,
    // below that, columns 81…110 (29 wide, 9 high), with the top band listed first.
    EXPECT_EQ(placement->visibleParts, (std::vector<PixelRect>{{81, 81, 38, 29}, {81, 110, 29, 9}}));

    // A window that does not touch the box changes nothing.
    pest.occlusionFrame = Rect{300, 0, 50, 50};
    EXPECT_EQ(placeGlyph(pest, 1, 400, 300)->visibleParts, (std::vector<PixelRect>{{81, 81, 38, 38}}));
}

}  // namespace
}  // namespace wraithly
