#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QTransform>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "Overlay/Scene/EmojiOverlayModel.hpp"
#include "Overlay/Scene/GlyphPlacement.hpp"
#include "Overlay/Scene/SceneFrame.hpp"
#include "Overlay/Shaped/ShapedSprite.hpp"
#include "Picture/CoveredPixels.hpp"
#include "Overlay/OverlayTestSupport.hpp"

namespace wraithly {
namespace {

using test_support::projectedAt;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr int panelWidth = 400;
constexpr int panelHeight = 300;

// The smallest rectangle holding a set of panel pixels, grown as it takes them.
class PixelBounds {
public:
    void add(int x, int y) {
        const PixelRect pixel{x, y, 1, 1};
        bounds_ = bounds_ ? bounds_->united(pixel) : pixel;
    }
    const std::optional<PixelRect>& bounds() const { return bounds_; }

private:
    std::optional<PixelRect> bounds_;
};

// What the translucent panel draws of a glyph: the glyph smoothed through
// the placement's map, inside its visible parts; the pixels of at least
// half alpha.
PixelBounds drawnPixels(const Glyph& glyph, const GlyphPlacement& placement) {
    QImage panel(panelWidth, panelHeight, QImage::Format_ARGB32_Premultiplied);
    panel.fill(Qt::transparent);
    {
        QPainter painter(&panel);
        QRegion visible;
        for (const PixelRect& r : placement.visibleParts) visible += QRect(r.x, r.y, r.width, r.height);
        painter.setClipRegion(visible);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const GlyphTransform& t = placement.transform;
        painter.setTransform(QTransform(t.m11, t.m12, t.m21, t.m22, t.dx, t.dy));
        painter.drawImage(QPointF(0, 0), glyph.image);
    }
    PixelBounds drawn;
    for (int y = 0; y < panelHeight; ++y) {
        for (int x = 0; x < panelWidth; ++x) {
            if (qAlpha(panel.pixel(x, y)) >= 128) drawn.add(x, y);
        }
    }
    return drawn;
}

// What a new shaped window shows on the panel: its detailed shape where its
// box lies.
std::vector<PixelRect> windowPixels(const Glyph& glyph, const SpriteFrame& sprite) {
    std::vector<PixelRect> pixels;
    for (const xcb_rectangle_t& r : detailedShape(glyph.image, sprite)) {
        for (int y = sprite.y + r.y; y < sprite.y + r.y + r.height; ++y) {
            for (int x = sprite.x + r.x; x < sprite.x + r.x + r.width; ++x) {
                if (x >= 0 && y >= 0 && x < panelWidth && y < panelHeight) pixels.push_back({x, y, 1, 1});
            }
        }
    }
    return pixels;
}

PixelRect grown(const PixelRect& r, int across, int upDown) {
    return {r.x - across, r.y - upDown, r.width + 2 * across, r.height + 2 * upDown};
}

TEST(ScenePlacement, ShapedWindowsShowACreatureWhereTheTranslucentPanelDrawsIt) {
    // A shaped window lies on whole pixels and its box on the screen's band
    // rows: it may show its creature up to half a pixel across and half a
    // band up or down from where the translucent panel draws it.
    constexpr double halfBand = spriteShapeBandRows / 2.0;
    struct Case {
        const char* name;
        Point position;
        double scale = 1;
        double rotation = 0;
        double sigma = 1;
        // The screen row of the panel's top edge.
        int panelTop = 0;
        std::optional<Rect> occlusion = std::nullopt;
        bool shows = true;
    };
    const Case cases[] = {
        {.name = "on whole points", .position = {100, 100}},
        {.name = "between pixels", .position = {100.4, 99.6}},
        {.name = "on half pixels", .position = {120.5, 80.5}},
        {.name = "on a panel below another monitor", .position = {140.3, 121.7}, .panelTop = 1050},
        {.name = "on a panel above the screen's origin", .position = {160.7, 90.2}, .panelTop = -1081},
        {.name = "entering a crack", .position = {150.25, 80.8}, .scale = 0.55},
        {.name = "turned", .position = {200, 150}, .rotation = 45},
        {.name = "turned between two steps", .position = {210.3, 150.6}, .rotation = 100.7},
        {.name = "grown and turned back", .position = {220.6, 140.2}, .scale = 1.3, .rotation = -30},
        {.name = "1.5 device pixels per point", .position = {100.2, 90.7}, .sigma = 1.5},
        {.name = "two device pixels per point, turned", .position = {80, 60}, .rotation = 20, .sigma = 2},
        {.name = "over the left edge", .position = {3, 150}},
        {.name = "over the bottom edge", .position = {200, 296.5}},
        {.name = "in the top-right corner, shrunk and turned", .position = {398, 2}, .scale = 0.8, .rotation = 10},
        {.name = "half behind a window", .position = {100, 100}, .occlusion = Rect{0, 0, 100, 300}},
        {.name = "behind a window's corner", .position = {100, 100}, .occlusion = Rect{110, 110, 50, 50}},
        {.name = "just beyond the right edge", .position = {430, 100}, .shows = false},
        {.name = "wholly behind a window", .position = {100, 100}, .occlusion = Rect{0, 0, 400, 300}, .shows = false},
        {.name = "far beyond the panel", .position = {1e7, 100}, .shows = false},
        {.name = "beyond any integer", .position = {-1e300, 1e300}, .shows = false},
        {.name = "not a finite position", .position = {inf, 100}, .shows = false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GlyphCache glyphs{c.sigma};
        ProjectedPest pest = projectedAt(c.position);
        pest.scale = c.scale;
        pest.rotation = c.rotation;
        pest.occlusionFrame = c.occlusion;
        EmojiOverlayModel model;
        model.setPests({pest});
        // The same frame for each drawing path.
        const ScenePest drawn = layoutScene(model, glyphs, panelWidth, panelHeight).pests.at(0);
        const ScenePest windowed =
            layoutScene(model, glyphs, panelWidth, panelHeight, SpriteRows{c.panelTop}).pests.at(0);
        EXPECT_FALSE(drawn.sprite);
        EXPECT_FALSE(windowed.placement);
        ASSERT_EQ(drawn.placement.has_value(), c.shows);
        ASSERT_EQ(windowed.sprite.has_value(), c.shows);
        if (!c.shows) continue;
        const GlyphPlacement& placement = *drawn.placement;
        const SpriteFrame& sprite = *windowed.sprite;
        const Glyph& glyph = *windowed.glyph;

        // The window's box: centred on the glyph's centre as drawn, its top on a band row.
        const GlyphTransform& t = placement.transform;
        const double half = glyphBoxPixels(glyphs.scale()) / 2.0;
        const double centreX = t.m11 * half + t.m21 * half + t.dx;
        const double centreY = t.m12 * half + t.m22 * half + t.dy;
        EXPECT_LE(std::abs(sprite.x + sprite.look.side / 2.0 - centreX), 0.5);
        EXPECT_LE(std::abs(sprite.y + sprite.look.side / 2.0 - centreY), halfBand + 0.5);
        EXPECT_EQ(((c.panelTop + sprite.y) % spriteShapeBandRows + spriteShapeBandRows) % spriteShapeBandRows, 0);
        // It holds every pixel the glyph may touch, give or take the band step.
        const PixelRect box{sprite.x, sprite.y, sprite.look.side, sprite.look.side};
        EXPECT_TRUE(grown(box, 0, static_cast<int>(halfBand)).contains(placement.bounds));

        // Its shape shows the glyph where the panel draws it: inside the
        // placement's bounds and out of the hiding window, its extent
        // that of the drawn pixels, each within the steps (and a pixel that
        // sampling and smoothing may differ by).
        const std::vector<PixelRect> shown = windowPixels(glyph, sprite);
        const PixelRect reach = grown(placement.bounds, 0, static_cast<int>(halfBand));
        const std::optional<PixelRect> hidden =
            c.occlusion ? coveredPixels(Rect{c.occlusion->x * c.sigma, c.occlusion->y * c.sigma,
                                             c.occlusion->width * c.sigma, c.occlusion->height * c.sigma},
                                        panelWidth, panelHeight)
                        : std::nullopt;
        PixelBounds shape;
        for (const PixelRect& pixel : shown) {
            EXPECT_TRUE(reach.contains(pixel)) << pixel.x << "," << pixel.y;
            EXPECT_FALSE(hidden && hidden->contains(pixel)) << pixel.x << "," << pixel.y;
            shape.add(pixel.x, pixel.y);
        }
        const std::optional<PixelRect> fromWindow = shape.bounds();
        const std::optional<PixelRect> fromPanel = drawnPixels(*drawn.glyph, placement).bounds();
        ASSERT_TRUE(fromWindow && fromPanel);
        const PixelRect& w = *fromWindow;
        const PixelRect& p = *fromPanel;
        EXPECT_LE(std::abs(w.x - p.x), 1) << "left";
        EXPECT_LE(std::abs(w.x + w.width - p.x - p.width), 1) << "right";
        EXPECT_LE(std::abs(w.y - p.y), halfBand + 1) << "top";
        EXPECT_LE(std::abs(w.y + w.height - p.y - p.height), halfBand + 1) << "bottom";
    }
}

}  // namespace
}  // namespace wraithly
