/*
 * Checks, pixel by pixel, what an EmojiOverlayView paints onto a surface for a model of projected
 * creatures and cracks. Most tests set the model's pests, call redraw, and inspect the surface's
 * image. The fixture's drawn() builds a fresh model, view and surface on each call, so its picture
 * is a from-scratch drawing that incremental redraws can be compared against. A counting surface
 * checks that the view starts a frame only when something visible changed. A glyph cache test
 * checks that glyph images are shared per emoji and saturation and sized by the cache's factor.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "Overlay/OverlayTestSupport.hpp"
#include "Overlay/XRender/EmojiOverlayView.hpp"
#include "Support/ImageSurface.hpp"

namespace wraithly {
namespace {

using test_support::ImageSurface;
using test_support::keepForLooking;
using test_support::paintedBounds;
using test_support::projectedAt;

// The panel is 200 by 120 pixels; most tests place the creature at its centre, (100, 60).
constexpr int panelWidth = 200;
constexpr int panelHeight = 120;

// One panel drawn into an image through the same placements the X path uses.
class OverlayPixels : public ::testing::Test {
protected:
    // Made once per test and shared by every drawing in it, so repeated drawings of one emoji
    // reuse the cached glyph image; at factor 1 a glyph image is 38 by 38, at factor 2 it is 76 by
    // 76.
    GlyphCache glyphs{1};

    // Because the model, view and surface are new on each call, the result holds nothing left from
    // earlier frames; it is the reference picture for a given list of pests.
    QImage drawn(const std::vector<ProjectedPest>& pests) {
        EmojiOverlayModel model;
        ImageSurface surface(panelWidth, panelHeight);
        EmojiOverlayView view(model, glyphs, surface, panelWidth, panelHeight);
        model.setPests(pests);
        view.redraw();
        return surface.image();
    }

    // Counts pixels with any alpha inside a half-open area: columns area.x through area.x + width
    // - 1, and the same for rows.
    static int countPainted(const QImage& image, const PixelRect& area) {
        int count = 0;
        for (int y = area.y; y < area.y + area.height; ++y) {
            for (int x = area.x; x < area.x + area.width; ++x) count += qAlpha(image.pixel(x, y)) > 0;
        }
        return count;
    }
};

TEST_F(OverlayPixels, EmptyModelLeavesThePanelFullyTransparent) {
    EmojiOverlayModel model;
    ImageSurface surface(panelWidth, panelHeight);
    EmojiOverlayView view(model, glyphs, surface, panelWidth, panelHeight);
    view.redrawAll();
    // A first full redraw of an empty model must leave every pixel at zero alpha.
    EXPECT_FALSE(paintedBounds(surface.image()));
    // After creatures leave, nothing of them stays behind.
    model.setPests({projectedAt({50, 50}), projectedAt({150, 60}, 2, "👻")});
    view.redraw();
    EXPECT_TRUE(paintedBounds(surface.image()));
    // Clearing the list must erase the areas the two creatures covered before, not merely skip
    // drawing them.
    model.setPests({});
    view.redraw();
    EXPECT_FALSE(paintedBounds(surface.image()));
}

TEST_F(OverlayPixels, SaturationZeroIsGreyAndOneKeepsTheColours) {
    ProjectedPest pest = projectedAt({100, 60});
    const QImage colour = drawn({pest});
    pest.saturation = 0;
    const QImage grey = drawn({pest});
    keepForLooking(colour, "saturation-1");
    keepForLooking(grey, "saturation-0");

    int colourful = 0, painted = 0;
    for (int y = 0; y < panelHeight; ++y) {
        for (int x = 0; x < panelWidth; ++x) {
            const QRgb c = colour.pixel(x, y);
            const QRgb g = grey.pixel(x, y);
            // Saturation changes only colour, never coverage, so alpha must match pixel for pixel
            // between the two drawings.
            EXPECT_EQ(qAlpha(c), qAlpha(g));
            if (qAlpha(g) == 0) continue;
            ++painted;
            // Grey means the three channels agree; a difference of 1 is allowed for rounding.
            EXPECT_LE(std::abs(qRed(g) - qGreen(g)), 1) << x << "," << y;
            EXPECT_LE(std::abs(qGreen(g) - qBlue(g)), 1) << x << "," << y;
            // A red and blue gap above 60 marks a strongly coloured pixel, which counts only in
            // the colour drawing.
            if (std::abs(qRed(c) - qBlue(c)) > 60) ++colourful;
        }
    }
    EXPECT_GT(painted, 400);
    EXPECT_GT(colourful, 200) << "the pumpkin is orange";
}

TEST_F(OverlayPixels, ScaleSizesTheGlyphAboutTheSameCentre) {
    struct Case {
        double scale;
        double box;  // side of the glyph box, pixels
    };
    // The box is 38 pixels times the scale: 0.55 × 38 = 20.9.
    for (const Case c : {Case{1, 38}, Case{0.55, 20.9}}) {
        ProjectedPest pest = projectedAt({100, 60});
        pest.scale = c.scale;
        const QImage image = drawn({pest});
        keepForLooking(image, QStringLiteral("scale-%1").arg(c.scale));
        const auto bounds = paintedBounds(image, 8);
        ASSERT_TRUE(bounds) << c.scale;
        // Inside the box around the centre…
        EXPECT_GE(bounds->x, 100 - c.box / 2 - 1) << c.scale;
        EXPECT_LE(bounds->x + bounds->width, 100 + c.box / 2 + 1) << c.scale;
        EXPECT_GE(bounds->y, 60 - c.box / 2 - 1) << c.scale;
        EXPECT_LE(bounds->y + bounds->height, 60 + c.box / 2 + 1) << c.scale;
        // …filling the 32/38 of it that the emoji takes…
        EXPECT_NEAR(bounds->width, 32 * c.scale, 3) << c.scale;
        EXPECT_NEAR(bounds->height, 32 * c.scale, 3) << c.scale;
        // …around the same centre.
        EXPECT_NEAR(bounds->x + bounds->width / 2.0, 100, 1.5) << c.scale;
        EXPECT_NEAR(bounds->y + bounds->height / 2.0, 60, 1.5) << c.scale;
    }
}

TEST_F(OverlayPixels, RotationTurnsTheGlyphInPlace) {
    ProjectedPest pest = projectedAt({100, 60});
    const QImage upright = drawn({pest});
    pest.rotation = 90;
    const QImage turned = drawn({pest});
    keepForLooking(turned, "rotation-90");
    const auto a = paintedBounds(upright, 8);
    const auto b = paintedBounds(turned, 8);
    ASSERT_TRUE(a && b);
    // A 90 degree turn keeps the painted centre within 1.5 pixels while still changing the
    // picture.
    EXPECT_NEAR(a->x + a->width / 2.0, b->x + b->width / 2.0, 1.5);
    EXPECT_NEAR(a->y + a->height / 2.0, b->y + b->height / 2.0, 1.5);
    EXPECT_NE(upright, turned);
}

TEST_F(OverlayPixels, OcclusionFrameHidesTheGlyphInsideIt) {
    ProjectedPest inside = projectedAt({100, 60});
    // This frame spans x 40 to 160 and y 20 to 100, enclosing the whole 38-pixel box around (100,
    // 60), so every pixel of the glyph is hidden.
    inside.occlusionFrame = Rect{40, 20, 120, 80};
    EXPECT_FALSE(paintedBounds(drawn({inside}))) << "wholly inside its window";

    // The window's right edge at x = 100 runs through the glyph's middle.
    ProjectedPest straddling = projectedAt({100, 60});
    straddling.occlusionFrame = Rect{0, 0, 100, 120};
    const QImage image = drawn({straddling});
    keepForLooking(image, "occlusion-straddling");
    // Left of x = 100 lies inside the frame and stays empty; the right half is drawn.
    EXPECT_EQ(countPainted(image, {0, 0, 100, panelHeight}), 0);
    EXPECT_GT(countPainted(image, {100, 0, 100, panelHeight}), 200);

    // Once the entrance is complete the same creature is drawn whole.
    straddling.occlusionFrame.reset();
    EXPECT_GT(countPainted(drawn({straddling}), {0, 0, 100, panelHeight}), 200);
}

TEST_F(OverlayPixels, OpacityScalesAlphaAndZeroDrawsNothing) {
    ProjectedPest pest = projectedAt({100, 60});
    pest.opacity = 0;
    EXPECT_FALSE(paintedBounds(drawn({pest})));
    pest.opacity = 0.3;
    const QImage faint = drawn({pest});
    int maxAlpha = 0;
    for (int y = 0; y < panelHeight; ++y) {
        for (int x = 0; x < panelWidth; ++x) maxAlpha = std::max(maxAlpha, qAlpha(faint.pixel(x, y)));
    }
    // Full-opacity glyphs reach alpha 255, so at 0.3 the strongest pixel should be about 76.5,
    // within 2.
    EXPECT_NEAR(maxAlpha, 0.3 * 255, 2);
}

TEST_F(OverlayPixels, LaterCreaturesAreDrawnAbove) {
    const ProjectedPest pumpkin = projectedAt({100, 60}, 1, "🎃");
    const ProjectedPest ghost = projectedAt({100, 60}, 2, "👻");
    const QImage ghostOnTop = drawn({pumpkin, ghost});
    const QImage pumpkinOnTop = drawn({ghost, pumpkin});
    keepForLooking(ghostOnTop, "order-ghost-on-top");
    // At the shared centre the top pixel must equal the last creature drawn alone, proving list
    // order decides stacking.
    EXPECT_EQ(ghostOnTop.pixel(100, 60), drawn({ghost}).pixel(100, 60));
    EXPECT_EQ(pumpkinOnTop.pixel(100, 60), drawn({pumpkin}).pixel(100, 60));
    EXPECT_NE(ghostOnTop.pixel(100, 60), pumpkinOnTop.pixel(100, 60));
}

TEST_F(OverlayPixels, RedrawingOnlyWhatChangedGivesTheSamePictureAsDrawingAll) {
    // Overlapping creatures that move, turn, fade, leave and arrive: after
    // every frame the incrementally drawn panel must equal a fresh drawing.
    EmojiOverlayModel model;
    ImageSurface surface(panelWidth, panelHeight);
    EmojiOverlayView view(model, glyphs, surface, panelWidth, panelHeight);
    const char* emoji[] = {"🎃", "👻", "🦇", "🕷️", "💀"};
    for (int frame = 0; frame < 40; ++frame) {
        std::vector<ProjectedPest> pests;
        for (int i = 0; i < 5; ++i) {
            // Drops the creature where frame + i is a multiple of 11, for example i = 1 at frame
            // 10.
            if ((frame + i) % 11 == 0) continue;  // now and then one is missing
            const double angle = frame * 0.15 + i * 1.2;
            ProjectedPest pest = projectedAt({100 + 30 * std::cos(angle), 60 + 25 * std::sin(angle)},
                                             static_cast<std::uint8_t>(i + 1), emoji[i]);
            pest.rotation = i == 2 ? frame * 17.0 : 0;
            pest.opacity = i == 3 ? 0.3 + 0.02 * frame : 1;
            pest.saturation = frame > 30 ? 0 : 1;
            if (i == 4 && frame < 20) pest.occlusionFrame = Rect{0, 0, 90, 120};
            pests.push_back(pest);
        }
        // Frames 3, 10, 17, 24, 31 and 38 swap the first and last creature, changing stacking
        // without moving anything.
        if (frame % 7 == 3) std::swap(pests.front(), pests.back());  // drawing order changes
        model.setPests(pests);
        view.redraw();
        const QImage expected = drawn(pests);
        // Stops at the first frame whose incremental picture differs from the fresh one, so later
        // frames do not pile up failures.
        ASSERT_EQ(surface.image(), expected) << "frame " << frame;
    }
    keepForLooking(surface.image(), "incremental-last-frame");
}

// Counts the frames a view hands to its surface.
class CountingSurface final : public OverlaySurface {
public:
    // Both counters are cumulative over the view's life: frames counts beginFrame calls, glyphs
    // counts drawGlyph calls.
    int frames = 0;
    int glyphs = 0;
    void beginFrame(const std::vector<PixelRect>&) override { ++frames; }
    void drawImage(const OverlayImage&, int, int, const std::vector<PixelRect>&) override {}
    void replaceWithImage(const OverlayImage&, int, int, const std::vector<PixelRect>&) override {}
    void drawGlyph(const Glyph&, const GlyphPlacement&, const std::vector<PixelRect>&) override { ++glyphs; }
    void endFrame() override {}
    void forgetImage(std::uint64_t) override {}
};

TEST_F(OverlayPixels, NothingIsDrawnWhenNothingChanged) {
    // The model tells its observers, the view among them, of each change.
    int changesTold = 0;
    EmojiOverlayModel model;
    // A second observer on the pests field counts the notifications the model sends for each
    // setPests call.
    model.registrar().observe(EmojiOverlayModel::pestsField, [&changesTold] { ++changesTold; });
    CountingSurface surface;
    EmojiOverlayView view(model, glyphs, surface, panelWidth, panelHeight);
    view.redrawAll();
    EXPECT_EQ(surface.frames, 1);
    model.setPests({projectedAt({50, 50}), projectedAt({150, 50}, 2)});
    EXPECT_EQ(changesTold, 1);
    view.redraw();
    EXPECT_EQ(surface.frames, 2);
    // The first redraw after adding two creatures draws both glyphs once.
    EXPECT_EQ(surface.glyphs, 2);

    model.setPests({projectedAt({50, 50}), projectedAt({150, 50}, 2)});
    EXPECT_EQ(changesTold, 1) << "an equal write is no change";
    view.redraw();
    EXPECT_EQ(surface.frames, 2) << "an equal write draws nothing";

    // One creature moves far from the other: only it is drawn again.
    model.setPests({projectedAt({50, 50}), projectedAt({160, 50}, 2)});
    view.redraw();
    // Moving the second creature 10 pixels, far from the first, starts one frame that redraws only
    // its glyph: 2 + 1 = 3.
    EXPECT_EQ(surface.frames, 3);
    EXPECT_EQ(surface.glyphs, 3);

    // A change that shows nothing (a crack not open yet) paints nothing either.
    model.setCracks({ProjectedCrack{
        .angleDegrees = 0, .id = test_support::idNumber(9), .openingProgress = 0, .position = {10, 100}, .seed = 1}});
    // A crack with opening progress 0 is a model change with nothing to show, so no frame begins.
    view.redraw();
    EXPECT_EQ(surface.frames, 3);
}

TEST_F(OverlayPixels, GlyphImagesAreMadeOncePerEmojiAndSaturation) {
    const Glyph& a = glyphs.glyph("🎃", 1);
    const Glyph& b = glyphs.glyph("🎃", 1);
    // A repeated request for the same emoji and saturation returns the same cached object.
    EXPECT_EQ(&a, &b);
    const Glyph& grey = glyphs.glyph("🎃", 0);
    EXPECT_NE(grey.index, a.index);
    // Two entries: one per saturation of the pumpkin.
    EXPECT_EQ(glyphs.size(), 2u);
    EXPECT_EQ(a.image.size(), QSize(38, 38));
    EXPECT_EQ(a.image.format(), QImage::Format_ARGB32_Premultiplied);
    // Drawn in colour by the emoji font: not a monochrome fallback.
    const auto bounds = paintedBounds(a.image, 8);
    ASSERT_TRUE(bounds);
    EXPECT_NEAR(bounds->width, 32, 2);

    GlyphCache sharp(2);
    // Factor 2 doubles the image side from 38 to 76 and the painted emoji from about 32 to about
    // 64.
    EXPECT_EQ(sharp.glyph("👻", 1).image.size(), QSize(76, 76));
    EXPECT_NEAR(paintedBounds(sharp.glyph("👻", 1).image, 8)->height, 64, 4);
}

}  // namespace
}  // namespace wraithly
