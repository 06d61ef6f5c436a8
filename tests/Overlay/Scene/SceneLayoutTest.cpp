/*
 * Checks how layoutScene turns the cracks, shield aura and pests held by an EmojiOverlayModel into
 * a SceneFrame for a square 200-pixel panel. A fixture owns the model and a GlyphCache built with
 * 1. Each test sets model state, calls laidOut and compares the frame with a table of cases that
 * mixes ordinary values with NaN, infinite, zero, negative and off-panel ones. The frame is
 * expected to carry keys, progress and seeds through, to decide glyphs and placement, and to leave
 * images unrendered.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

#include "Overlay/Scene/EmojiOverlayModel.hpp"
#include "Overlay/Scene/SceneFrame.hpp"
#include "Overlay/OverlayTestSupport.hpp"

namespace wraithly {
namespace {

using test_support::idNumber;
using test_support::projectedAt;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr int side = 200;

class SceneLayout : public ::testing::Test {
protected:
    GlyphCache glyphs{1};
    EmojiOverlayModel model;

    // Lays out from the model's current state on each call, so a test may change the model between
    // calls.
    SceneFrame laidOut() { return layoutScene(model, glyphs, side, side); }
};

// Progress passes through unchanged except NaN, which comes out as 0. Only progress above zero is
// placed, so -inf, -0.5, 0 and NaN all leave the crack unplaced.
TEST_F(SceneLayout, CracksOpenOnlyForAPositiveOpening) {
    const struct {
        double progress;
        double laidOut;
        bool placed;
    } cases[] = {{0, 0, false},    {-0.5, -0.5, false}, {nan, 0, false}, {-inf, -inf, false},
                 {0.5, 0.5, true}, {1, 1, true},        {3, 3, true},    {inf, inf, true}};
    for (const auto& c : cases) {
        model.setCracks({ProjectedCrack{
            .angleDegrees = 0, .id = idNumber(3), .openingProgress = c.progress, .position = {60, 60}, .seed = 4}});
        const SceneFrame frame = laidOut();
        ASSERT_EQ(frame.cracks.size(), 1u) << c.progress;
        const SceneCrack& crack = frame.cracks[0];
        EXPECT_EQ(crack.key, idNumber(3)) << c.progress;
        EXPECT_EQ(crack.progress, c.laidOut) << c.progress;
        EXPECT_EQ(crack.seed, 4u) << c.progress;
        EXPECT_EQ(crack.picture.placement.has_value(), c.placed) << c.progress;
        // Centred on 60, the square spans 60 − 20.8 = 39.2 to 60 + 20.8 = 80.8. The expected
        // bounds widen that to whole pixels, 39 up to 81, which makes 42.
        if (crack.picture.placement) {
            // The 41.6-point square, centred on the crack.
            EXPECT_EQ(crack.picture.placement->bounds, (PixelRect{39, 39, 42, 42})) << c.progress;
        }
        EXPECT_TRUE(crack.picture.image.image.isNull()) << "the layout renders nothing";
    }
}

// An aura appears only for a finite centre and a radius above zero. A centre at 5000, far off the
// 200-pixel panel, still yields an aura, but with no placement.
TEST_F(SceneLayout, TheAuraShowsAtAFiniteCentreWithAPositiveRadius) {
    const struct {
        Point position;
        double radius;
        bool present;
        bool placed;
    } cases[] = {
        {{100, 100}, 60, true, true},   {{nan, 100}, 60, false, false},  {{100, inf}, 60, false, false},
        {{100, 100}, 0, false, false},  {{100, 100}, nan, false, false}, {{100, 100}, -5, false, false},
        {{5000, 100}, 60, true, false},
    };
    for (const auto& c : cases) {
        model.setShieldAura(ProjectedShieldAura{.isAnimated = true, .position = c.position, .radius = c.radius});
        const SceneFrame frame = laidOut();
        EXPECT_EQ(frame.aura.has_value(), c.present) << c.position.x << " " << c.position.y << " " << c.radius;
        if (!frame.aura) continue;
        EXPECT_EQ(frame.aura->picture.placement.has_value(), c.placed) << c.position.x;
        EXPECT_TRUE(frame.aura->animated);
        if (frame.aura->picture.placement) {
            const PixelRect& bounds = frame.aura->picture.placement->bounds;
            // Only the first case is placed here, and its square must stay centred on 100, 100
            // within a pixel.
            EXPECT_NEAR(bounds.x + bounds.width / 2.0, 100, 1);
            EXPECT_NEAR(bounds.y + bounds.height / 2.0, 100, 1);
        }
    }
    model.setShieldAura(std::nullopt);
    EXPECT_FALSE(laidOut().aura);
}

TEST_F(SceneLayout, CreaturesKeepTheirOrderAndAGlyphOnlyWhenTheyCouldShow) {
    // Takes the pest by value, applies one change to the copy and returns it, so each row varies a
    // single field of a fresh pest.
    auto with = [](ProjectedPest pest, auto change) {
        change(pest);
        return pest;
    };
    const ProjectedPest shown = projectedAt({50, 50}, 1);
    const struct {
        ProjectedPest pest;
        bool glyph;
        bool placed;
    } cases[] = {
        {shown, true, true},
        {with(projectedAt({50, 50}, 2), [](ProjectedPest& p) { p.opacity = 0; }), false, false},
        {with(projectedAt({50, 50}, 3), [](ProjectedPest& p) { p.opacity = nan; }), false, false},
        {with(projectedAt({50, 50}, 4), [](ProjectedPest& p) { p.scale = 0; }), false, false},
        {with(projectedAt({50, 50}, 5), [](ProjectedPest& p) { p.scale = inf; }), false, false},
        {with(projectedAt({50, 50}, 6), [](ProjectedPest& p) { p.position.y = nan; }), false, false},
        // Could show, but not on this panel.
        {projectedAt({900, 50}, 7), true, false},
        {with(projectedAt({50, 50}, 8),
              [](ProjectedPest& p) {
                  // This occlusion frame covers the whole 200 by 200 panel, so the pest keeps its
                  // glyph but gets no placement.
                  p.occlusionFrame = Rect{0, 0, 200, 200};
              }),
         true, false},
        {with(projectedAt({50, 50}, 9), [](ProjectedPest& p) { p.rotation = nan; }), true, true},
    };
    std::vector<ProjectedPest> pests;
    for (const auto& c : cases) pests.push_back(c.pest);
    model.setPests(pests);
    const SceneFrame frame = laidOut();
    // Every pest gets an entry, glyph or not, in model order, so index i of the frame answers case
    // i.
    ASSERT_EQ(frame.pests.size(), std::size(cases));
    for (std::size_t i = 0; i < frame.pests.size(); ++i) {
        EXPECT_EQ(frame.pests[i].key, cases[i].pest.id) << i;
        EXPECT_EQ(frame.pests[i].glyph != nullptr, cases[i].glyph) << i;
        EXPECT_EQ(frame.pests[i].placement.has_value(), cases[i].placed) << i;
    }
    // The layout's placement for the first pest must equal a direct placeGlyph call with 1, the
    // panel size and the chosen glyph's content.
    EXPECT_EQ(frame.pests[0].placement, placeGlyph(shown, 1, side, side, frame.pests[0].glyph->content));
}

}  // namespace
}  // namespace wraithly
