/*
 * Lays out a SceneFrame from the model for one panel, and carries rendered crack pictures from one
 * frame to the next. The aura and each crack are placed as a square picture centred on their
 * position, sized from the glyph cache's scale. Each creature that can show gets its glyph from
 * the cache and then either a drawn placement or, when sprite rows are given, a sprite. No pixels
 * are rendered here. keepCrackPictures runs after the layout and fills in the pictures of
 * unchanged cracks, so the drawing path renders only those left empty.
 */
#include "Overlay/Scene/SceneFrame.hpp"

#include <cmath>

#include "Overlay/Aura/ShieldAuraRenderer.hpp"
#include "Overlay/Scene/CrackRenderer.hpp"
#include "Overlay/Scene/EmojiOverlayModel.hpp"

namespace wraithly {

namespace {

// Yields nothing unless auraCanShow holds. Otherwise the aura's values are copied with an empty
// picture, and its placement is a square of imageSide pixels centred on the aura's position.
std::optional<SceneAura> layoutAura(const std::optional<ProjectedShieldAura>& aura, double scale, int width,
                                    int height) {
    if (!auraCanShow(aura, scale)) return std::nullopt;
    const int side = ShieldAuraRenderer::imageSide(aura->radius, scale);
    SceneAura laid{aura->radius, aura->position, aura->isAnimated, {}};
    laid.picture.placement = placeCentredImage(aura->position, scale, side, width, height);
    return laid;
}

SceneCrack layoutCrack(const ProjectedCrack& crack, double scale, int width, int height) {
    // A NaN opening becomes 0. Otherwise keepCrackPictures would compare NaN with NaN, find it
    // always changed, and render that crack again every frame.
    SceneCrack laid{
        crack.id, std::isnan(crack.openingProgress) ? 0 : crack.openingProgress, crack.seed, crack.position, {}};
    // Closed, nothing of it is drawn.
    if (crack::openingRadius(laid.progress) > 0) {
        laid.picture.placement =
            placeCentredImage(crack.position, scale, CrackRenderer::imageSide(scale), width, height);
    }
    return laid;
}

}  // namespace

bool auraCanShow(const std::optional<ProjectedShieldAura>& aura, double scale) {
    return aura && std::isfinite(aura->position.x) && std::isfinite(aura->position.y) &&
           ShieldAuraRenderer::imageSide(aura->radius, scale) > 0;
}

SceneFrame layoutScene(const EmojiOverlayModel& model, GlyphCache& glyphs, int width, int height,
                       std::optional<SpriteRows> sprites) {
    // The one σ of the glyph cache sizes the aura, the cracks and the creatures alike.
    const double scale = glyphs.scale();
    SceneFrame frame;
    frame.width = width;
    frame.height = height;
    frame.aura = layoutAura(model.shieldAura(), scale, width, height);
    frame.cracks.reserve(model.cracks().size());
    for (const ProjectedCrack& crack : model.cracks()) frame.cracks.push_back(layoutCrack(crack, scale, width, height));
    frame.pests.reserve(model.pests().size());
    for (const ProjectedPest& pest : model.pests()) {
        // A creature that cannot show stays in the list with no glyph and no placement. It keeps
        // its place and key, so match can still pair it between frames.
        ScenePest laid{pest.id, pest, nullptr, std::nullopt, std::nullopt};
        // The glyph is made only for a creature that could show.
        if (pestCanShow(pest)) {
            laid.glyph = &glyphs.glyph(pest.emoji, pest.saturation);
            if (sprites) {
                // On the sprite path the glyph's index becomes part of the sprite's look. panelTop
                // lets band rows line up with the screen rather than with the panel.
                laid.sprite = placeSprite(pest, laid.glyph->index, scale, width, height, sprites->panelTop);
            } else {
                laid.placement = placeGlyph(pest, scale, width, height, laid.glyph->content);
            }
        }
        frame.pests.push_back(std::move(laid));
    }
    return frame;
}

// Only the image and its painted rows are copied. The placement stays the new layout's, so a crack
// that moved keeps its pixels but lands where it now lies.
SceneMatch keepCrackPictures(const SceneFrame& before, SceneFrame& next) {
    SceneMatch matched = match(before.cracks, next.cracks);
    for (const SceneMatch::Kept& kept : matched.kept) {
        const SceneCrack& old = before.cracks[kept.before];
        SceneCrack& crack = next.cracks[kept.now];
        // A changed opening or seed leaves the layout's empty picture, with version 0, which tells
        // the drawing path to render it again.
        if (old.progress != crack.progress || old.seed != crack.seed) continue;
        crack.picture.image = old.picture.image;
        crack.picture.painted = old.picture.painted;
    }
    return matched;
}

}  // namespace wraithly
