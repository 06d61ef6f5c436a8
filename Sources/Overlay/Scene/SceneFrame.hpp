#pragma once

// The scene room: SceneFrame (a frame as keyed layers), SceneMatch and SceneDamage (what changed),
// EmojiOverlayModel, placements (GlyphPlacement drawn, SpritePlacement in windows, ImagePlacement),
// GlyphCache, CrackRenderer, AuraAnimation. Pixel rectangles, painted rows and the emoji canvas come
// from the picture room.

#include <QImage>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "Overlay/Projection/DisplayOverlay.hpp"
#include "Overlay/Scene/GlyphCache.hpp"
#include "Overlay/Scene/GlyphPlacement.hpp"
#include "Overlay/Scene/ImagePlacement.hpp"
#include "Overlay/Scene/SceneMatch.hpp"
#include "Overlay/Scene/SpritePlacement.hpp"
#include "Picture/PaintedRows.hpp"
#include "Picture/PixelRect.hpp"

namespace wraithly {

class EmojiOverlayModel;

// What one display shows in one frame, as keyed layers from bottom to top:
// the shield aura, the screen cracks, the creatures, each list in drawing
// order. Cracks and creatures carry the identifier of what they show as
// their key, so that two frames can be paired item by item (match) and the
// pixels that changed worked out (damage). Both drawing paths lay their
// frame out here, every creature placed included, and place nothing
// themselves: the translucent panel draws each creature where its placement
// says, the shaped panel moves each creature's window to its sprite. Plain
// values; the glyph pointers stay valid as long as the glyph cache they came
// from.

// A picture the overlay rendered itself (the shield aura, a screen crack): a
// premultiplied ARGB image, drawn unscaled with its corner on a whole pixel.
// `key` names the drawing it shows for as long as it is drawn, and `version`
// changes whenever its pixels do, so that a drawing path may keep its own
// copy (a server-side picture) and replace it only then; 0 while none was
// rendered.
struct OverlayImage {
    std::uint64_t key = 0;
    std::uint64_t version = 0;
    QImage image;
};

// A rendered picture and where it lands. The layout leaves the picture
// empty; a crack's is carried over from the frame before while it looks the
// same (keepCrackPictures), and the drawing path renders the others.
struct SceneImage {
    OverlayImage image;
    // The pixels of the image that hold paint.
    std::shared_ptr<const PaintedRows> painted;
    // None: nothing of it shows on the panel.
    std::optional<ImagePlacement> placement;
};

struct SceneAura {
    double radius = 0;
    Point position;
    bool animated = false;
    SceneImage picture;
};

struct SceneCrack {
    UUID key;
    // The opening, 0 for one that is not a number.
    double progress = 0;
    std::uint64_t seed = 0;
    Point position;
    SceneImage picture;
};

struct ScenePest {
    UUID key;
    ProjectedPest pest;
    // The glyph, for a creature that could show at all (pestCanShow).
    const Glyph* glyph = nullptr;
    // Where the glyph lands on a panel that draws its creatures; none when
    // nothing of it shows, and on a panel of sprites.
    std::optional<GlyphPlacement> placement;
    // Its sprite on a panel that shows each creature in a window of its own;
    // none when nothing of it shows, and on a panel that draws.
    std::optional<SpriteFrame> sprite;
};

struct SceneFrame {
    // The panel, in device pixels.
    int width = 0;
    int height = 0;
    // Present while the model holds an aura that could show (a finite
    // centre, a picture of at least a pixel), also when it lies off the panel.
    std::optional<SceneAura> aura;
    std::vector<SceneCrack> cracks;
    std::vector<ScenePest> pests;
};

// Whether an aura shows at all with σ device pixels per point: a finite
// centre and a picture of at least a pixel.
bool auraCanShow(const std::optional<ProjectedShieldAura>& aura, double scale);

// A panel that shows each creature in a window of its own rather than
// drawing it: its creatures are laid out as sprites, whose boxes start on the
// screen's band rows, counted from the screen row of the panel's top edge.
struct SpriteRows {
    int panelTop = 0;
};

// The frame of a model on a panel of width × height device pixels, with the
// glyphs' σ: each creature that could show with its glyph and its placement,
// or, with `sprites`, its sprite. Makes the glyphs of the creatures that could
// show; renders no picture. Main thread only (the glyph cache).
SceneFrame layoutScene(const EmojiOverlayModel& model, GlyphCache& glyphs, int width, int height,
                       std::optional<SpriteRows> sprites = std::nullopt);

// Gives each crack of `next` the picture of its partner in `before` (as
// match pairs them) when that shows the same opening and seed, so that a
// crack's picture is rendered again only when its opening or its seed
// changed; the others keep the layout's empty picture. Returns the pairing.
SceneMatch keepCrackPictures(const SceneFrame& before, SceneFrame& next);

}  // namespace wraithly
