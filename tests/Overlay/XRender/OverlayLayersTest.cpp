#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "Overlay/OverlayTestSupport.hpp"
#include "Overlay/XRender/EmojiOverlayView.hpp"
#include "Support/AuraTimerTicks.hpp"
#include "Support/ImageSurface.hpp"

namespace wraithly {
namespace {

using test_support::idNumber;
using test_support::ImageSurface;
using test_support::keepForLooking;
using test_support::paintedBounds;
using test_support::projectedAt;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr int side = 200;

ProjectedCrack crackAt(Point position, double progress, std::uint8_t number = 20, std::uint64_t seed = 2) {
    return ProjectedCrack{
        .angleDegrees = 10, .id = idNumber(number), .openingProgress = progress, .position = position, .seed = seed};
}

ProjectedShieldAura auraAt(Point position, double radius, bool animated = false) {
    return ProjectedShieldAura{.isAnimated = animated, .position = position, .radius = radius};
}

int channelDistance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)),
                     std::abs(qAlpha(a) - qAlpha(b))});
}

// The aura, the cracks and the creatures of one panel, drawn into an image
// through the view, as the X path draws them.
class OverlayLayers : public ::testing::Test {
protected:
    GlyphCache glyphs{1};
    double now = 1000;

    QImage drawn(const std::optional<ProjectedShieldAura>& aura, const std::vector<ProjectedCrack>& cracks,
                 const std::vector<ProjectedPest>& pests) {
        EmojiOverlayModel model;
        ImageSurface surface(side, side);
        EmojiOverlayView view(model, glyphs, surface, side, side, [this] { return now; });
        model.setShieldAura(aura);
        model.setCracks(cracks);
        model.setPests(pests);
        view.redraw();
        return surface.image();
    }
};

TEST_F(OverlayLayers, AuraUnderCracksUnderCreatures) {
    // The crack sits on the aura's ring, the pumpkin over the crack's lower half.
    const ProjectedShieldAura aura = auraAt({100, 100}, 60);
    const ProjectedCrack crack = crackAt({134, 100}, 1);
    const ProjectedPest pest = projectedAt({134, 125});
    const QImage auraOnly = drawn(aura, {}, {});
    const QImage crackOnly = drawn({}, {crack}, {});
    const QImage pestOnly = drawn({}, {}, {pest});
    const QImage all = drawn(aura, {crack}, {pest});
    keepForLooking(all, "layers-aura-crack-pest");

    // Where the crack is open over the ring, the crack shows.
    ASSERT_GT(qAlpha(auraOnly.pixel(134, 100)), 0);
    ASSERT_EQ(qAlpha(crackOnly.pixel(134, 100)), 255);
    EXPECT_LE(channelDistance(all.pixel(134, 100), crackOnly.pixel(134, 100)), 1);
    // Where all three meet, the creature shows.
    ASSERT_GT(qAlpha(auraOnly.pixel(134, 115)), 0);
    ASSERT_EQ(qAlpha(crackOnly.pixel(134, 115)), 255);
    ASSERT_EQ(qAlpha(pestOnly.pixel(134, 115)), 255);
    EXPECT_LE(channelDistance(all.pixel(134, 115), pestOnly.pixel(134, 115)), 1);

    // Everywhere: the aura, the crack over it, the creature over both.
    QImage composed = auraOnly;
    {
        QPainter painter(&composed);
        painter.drawImage(0, 0, crackOnly);
        painter.drawImage(0, 0, pestOnly);
    }
    int worst = 0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) worst = std::max(worst, channelDistance(all.pixel(x, y), composed.pixel(x, y)));
    }
    EXPECT_LE(worst, 2);
}

TEST_F(OverlayLayers, CracksDrawOnlyWhileOpen) {
    const struct {
        double progress;
        bool shows;
    } cases[] = {{0, false},  {-0.5, false}, {nan, false}, {-inf, false},
                 {0.5, true}, {1, true},     {3, true},    {inf, true}};
    const QImage fullyOpen = drawn({}, {crackAt({60, 60}, 1)}, {});
    for (const auto& c : cases) {
        EmojiOverlayModel model;
        ImageSurface surface(side, side);
        EmojiOverlayView view(model, glyphs, surface, side, side, [this] { return now; });
        model.setCracks({crackAt({60, 60}, c.progress)});
        view.redraw();
        const std::optional<PixelRect> painted = paintedBounds(surface.image());
        EXPECT_EQ(painted.has_value(), c.shows) << c.progress;
        EXPECT_EQ(surface.frames(), c.shows ? 1 : 0) << c.progress;
        if (painted) {
            // Centred on the crack, never larger than the 41.6-point square.
            EXPECT_LE(painted->width, 42) << c.progress;
            EXPECT_NEAR(painted->x + painted->width / 2.0, 60, 1) << c.progress;
            EXPECT_NEAR(painted->y + painted->height / 2.0, 60, 1) << c.progress;
        }
        if (c.progress >= 1) {
            EXPECT_EQ(surface.image(), fullyOpen) << c.progress;
        }
    }
}

TEST_F(OverlayLayers, DrawingsThatCannotBePlacedAreLeftOut) {
    // Values no game state produces: nothing drawn, nothing crashes.
    const std::vector<ProjectedShieldAura> auras = {
        auraAt({nan, 50}, 60), auraAt({50, inf}, 60), auraAt({1e300, 50}, 60), auraAt({50, 50}, nan),
        auraAt({50, 50}, inf), auraAt({50, 50}, -5),  auraAt({50, 50}, 0)};
    for (const ProjectedShieldAura& aura : auras) {
        EXPECT_FALSE(paintedBounds(drawn(aura, {}, {})))
            << aura.position.x << " " << aura.position.y << " " << aura.radius;
    }
    EXPECT_FALSE(paintedBounds(drawn({}, {crackAt({nan, 50}, 1), crackAt({-1e18, 1e18}, 1)}, {})));
}

TEST_F(OverlayLayers, RedrawingOnlyWhatChangedGivesTheSamePictureAsDrawingAll) {
    // A still aura that moves and grows, cracks that open and close, and
    // creatures passing over them: after every frame the incrementally drawn
    // panel must equal a fresh drawing.
    EmojiOverlayModel model;
    ImageSurface surface(side, side);
    EmojiOverlayView view(model, glyphs, surface, side, side, [this] { return now; });
    for (int frame = 0; frame < 40; ++frame) {
        now += 1.0 / 60;
        std::optional<ProjectedShieldAura> aura;
        if (frame % 13 != 12) aura = auraAt({90.0 + frame, 100 - frame * 0.5}, 40 + std::min(frame, 20));
        std::vector<ProjectedCrack> cracks = {crackAt({120, 70}, frame / 10.0, 20, 3),
                                              crackAt({60.0 + frame, 130}, 1 - frame / 30.0, 21, 4)};
        if (frame % 9 == 4) std::swap(cracks.front(), cracks.back());
        std::vector<ProjectedPest> pests;
        for (int i = 0; i < 3; ++i) {
            const double angle = frame * 0.2 + i * 2.1;
            pests.push_back(projectedAt({100 + 45 * std::cos(angle), 100 + 45 * std::sin(angle)},
                                        static_cast<std::uint8_t>(i + 1), i == 1 ? "👻" : "🎃"));
        }
        model.setShieldAura(aura);
        model.setCracks(cracks);
        model.setPests(pests);
        view.redraw();
        ASSERT_EQ(surface.image(), drawn(aura, cracks, pests)) << "frame " << frame;
    }
    keepForLooking(surface.image(), "layers-incremental-last-frame");
}

// Each new picture of the aura reaches the surface as a new version of its
// image: the surface's uploads count the aura's renderings.
TEST_F(OverlayLayers, AuraIsRenderedAgainOnlyForANewFrameOrRadius) {
    test_support::AuraTimerTicks auraTimer;
    EmojiOverlayModel model;
    ImageSurface surface(side, side);
    EmojiOverlayView view(model, glyphs, surface, side, side, [this] { return now; });
    now = 100.0;  // the aura animates in slots of 1/30 s of the wall clock
    model.setShieldAura(auraAt({100, 100}, 60, true));
    view.redraw();
    EXPECT_EQ(surface.uploads(), 1);
    EXPECT_EQ(surface.frames(), 1);
    // Its tick at the same time changes nothing.
    EXPECT_TRUE(auraTimer.waitForTick()) << "the aura's timer runs";
    EXPECT_EQ(surface.frames(), 1);

    now = 100.01;  // the same slot: the pointer moved, the picture did not change
    model.setShieldAura(auraAt({104, 100}, 60, true));
    view.redraw();
    EXPECT_EQ(surface.uploads(), 1);
    EXPECT_EQ(surface.frames(), 2);

    now = 100.04;  // the next slot, nothing else changed
    view.redraw();
    EXPECT_EQ(surface.uploads(), 2);
    EXPECT_EQ(surface.frames(), 3);

    now = 100.045;  // the same slot, a new radius
    model.setShieldAura(auraAt({104, 100}, 61, true));
    view.redraw();
    EXPECT_EQ(surface.uploads(), 3);

    // Snapshots stop: the timer carries the animation on for a moment, then
    // goes, and the aura stays drawn, still.
    now = 100.05;
    view.tickAura();
    EXPECT_EQ(surface.uploads(), 3) << "same slot";
    now = 100.08;
    view.tickAura();
    EXPECT_EQ(surface.uploads(), 4);
    EXPECT_TRUE(auraTimer.timerExists());
    now = 100.2;
    view.tickAura();
    EXPECT_FALSE(auraTimer.timerExists());
    const int paints = surface.frames();
    for (double t : {100.3, 101.0, 500.0}) {
        now = t;
        view.tickAura();
    }
    EXPECT_EQ(surface.frames(), paints);
    EXPECT_EQ(surface.uploads(), 4);
    EXPECT_TRUE(paintedBounds(surface.image())) << "the aura stays visible";

    // The still aura (reduced motion) is rendered once and needs no timer.
    model.setShieldAura(auraAt({104, 100}, 61, false));
    for (double t : {600.0, 600.05, 601.0}) {
        now = t;
        view.redraw();
    }
    EXPECT_EQ(surface.uploads(), 5);
    EXPECT_FALSE(auraTimer.timerExists());
}

TEST_F(OverlayLayers, CrackIsRenderedAgainOnlyWhenItsOpeningChanges) {
    // Counts the image uploads a drawing path would make: one per new version of a key.
    class VersionSurface final : public OverlaySurface {
    public:
        std::map<std::uint64_t, std::uint64_t> versions;
        int uploads = 0;
        std::vector<std::uint64_t> forgotten;
        void beginFrame(const std::vector<PixelRect>&) override {}
        void drawImage(const OverlayImage& image, int, int, const std::vector<PixelRect>&) override {
            auto [it, added] = versions.emplace(image.key, image.version);
            if (added || it->second != image.version) ++uploads;
            it->second = image.version;
        }
        void replaceWithImage(const OverlayImage& image, int x, int y, const std::vector<PixelRect>& clip) override {
            drawImage(image, x, y, clip);
        }
        void drawGlyph(const Glyph&, const GlyphPlacement&, const std::vector<PixelRect>&) override {}
        void endFrame() override {}
        void forgetImage(std::uint64_t key) override { forgotten.push_back(key); }
    } surface;
    EmojiOverlayModel model;
    EmojiOverlayView view(model, glyphs, surface, side, side, [this] { return now; });
    model.setCracks({crackAt({50, 50}, 0.5)});
    view.redraw();
    EXPECT_EQ(surface.uploads, 1);
    // A creature passing over it has it drawn again, from the same picture.
    model.setPests({projectedAt({55, 50})});
    view.redraw();
    model.setPests({projectedAt({60, 50})});
    view.redraw();
    EXPECT_EQ(surface.uploads, 1);
    model.setCracks({crackAt({50, 50}, 0.6)});
    view.redraw();
    EXPECT_EQ(surface.uploads, 2);
    // When it goes, its picture may go too.
    model.setCracks({});
    view.redraw();
    ASSERT_EQ(surface.forgotten.size(), 1u);
    EXPECT_EQ(surface.forgotten[0], surface.versions.begin()->first);
}

}  // namespace
}  // namespace wraithly
