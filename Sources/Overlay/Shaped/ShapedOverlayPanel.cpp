/*
 * Shows one display's overlay without a compositor, as a set of X windows. The aura gets a banded
 * window, each crack that shows a dithered one, and each creature sprite a shaped window of its
 * own. Model changes only raise a flag. update throttles to updatesPerSecond, and updateNow then
 * lays out a frame with sprite rows and pairs it by key with the frame shown, so that kept items
 * keep their windows and are only moved, reshaped or repainted. When any window was made, the
 * whole set is restacked in order: aura, cracks, sprites. Shapes per look and colour pictures per
 * glyph are cached across updates.
 */
#include "Overlay/Shaped/ShapedOverlayPanel.hpp"

#include <QTimer>

#include <xcb/render.h>
#include <xcb/shape.h>

#include <cmath>
#include <utility>

#include "Overlay/Scene/EmojiOverlayModel.hpp"
#include "Overlay/Scene/GlyphCache.hpp"
#include "Overlay/Scene/SceneMatch.hpp"
#include "Overlay/XRender/XRenderContext.hpp"
#include "Platform/X11Connection.hpp"

namespace wraithly {

// The panel's rectangle is rounded to whole device pixels. Every window's position is this origin
// plus an offset within the panel.
ShapedOverlayPanel::ShapedOverlayPanel(XRenderContext& context, GlyphCache& glyphs, EmojiOverlayModel& model,
                                       const DeviceRect& native, xcb_window_t stackAbove)
    : context_(context),
      glyphs_(glyphs),
      model_(model),
      originX_(static_cast<int>(std::lround(native.x))),
      originY_(static_cast<int>(std::lround(native.y))),
      width_(static_cast<int>(std::lround(native.width))),
      height_(static_cast<int>(std::lround(native.height))),
      stackAbove_(stackAbove) {
    for (int field :
         {EmojiOverlayModel::shieldAuraField, EmojiOverlayModel::cracksField, EmojiOverlayModel::pestsField}) {
        // Observers only mark the panel dirty. The work waits for update, so several changes in
        // one pass cost a single layout.
        observers_.push_back(model_.registrar().observe(field, [this] { needsUpdate_ = true; }));
    }
    update();
}

ShapedOverlayPanel::~ShapedOverlayPanel() {
    // Observers go first, so no callback reaches a panel being torn down. The windows are then
    // released, and their destroy requests flushed while the connection is open.
    for (ObservationRegistrar::Token token : observers_) model_.registrar().remove(token);
    sprites_.clear();
    aura_.reset();
    cracks_.clear();
    if (context_.connection().isOpen()) xcb_flush(c());
}

void ShapedOverlayPanel::update() {
    // pending_ keeps a single timer in flight. Without a flagged change there is nothing to do.
    if (!needsUpdate_ || pending_) return;
    // For example, 30 updates per second gives 33 ms.
    const qint64 interval = 1000 / updatesPerSecond;
    if (sinceUpdate_.isValid() && sinceUpdate_.elapsed() < interval) {
        // Too soon: show the state of that moment once the interval is over.
        pending_ = true;
        // With timerContext_ as the context object, Qt drops the call if that object is gone
        // before the timer fires. An update run from the timer flushes its own requests.
        QTimer::singleShot(interval - sinceUpdate_.elapsed(), Qt::PreciseTimer, &timerContext_, [this] {
            pending_ = false;
            update();
            xcb_flush(c());
        });
        return;
    }
    updateNow();
}

void ShapedOverlayPanel::updateNow() {
    // The interval is measured from the start of this update.
    sinceUpdate_.start();
    needsUpdate_ = false;
    // makeImageWindow and create set created_ again whenever this update makes a window.
    created_ = false;
    SceneFrame next = layoutScene(model_, glyphs_, width_, height_, SpriteRows{originY_});
    // updateCracks and updateSprites pair the new frame against shown_. shown_ must therefore be
    // replaced only after both have run.
    updateAura(next);
    updateCracks(next);
    updateSprites(next);
    shown_ = std::move(next);
    // A new window is stacked only next to the window made before it, so the whole order is set
    // again here.
    if (created_) restack();
}

void ShapedOverlayPanel::handleEvent(const xcb_generic_event_t& event) {
    // The top bit of response_type marks an event sent by another client; it is masked off. A
    // nonzero count means more exposures follow, so the window is painted whole once, on the last
    // one.
    if ((event.response_type & 0x7f) != XCB_EXPOSE) return;
    const auto& expose = reinterpret_cast<const xcb_expose_event_t&>(event);
    if (expose.count != 0) return;
    for (const std::optional<Sprite>& sprite : sprites_) {
        if (sprite && sprite->window.window() == expose.window) paint(*sprite);
    }
    if (aura_ && aura_->window->window() == expose.window) aura_->window->paint();
    for (const std::optional<CrackWindow>& crack : cracks_) {
        if (crack && crack->window->window() == expose.window) crack->window->paint();
    }
}

std::vector<xcb_window_t> ShapedOverlayPanel::windows() const {
    std::vector<xcb_window_t> result;
    if (aura_) result.push_back(aura_->window->window());
    for (const std::optional<CrackWindow>& crack : cracks_) {
        if (crack) result.push_back(crack->window->window());
    }
    for (const std::optional<Sprite>& sprite : sprites_) {
        if (sprite) result.push_back(sprite->window.window());
    }
    return result;
}

// Returns the window and its render picture, or nothing for a window not owned by this panel.
std::vector<std::uint32_t> ShapedOverlayPanel::resourcesOf(xcb_window_t window) const {
    if (window == XCB_NONE) return {};
    for (const std::optional<Sprite>& sprite : sprites_) {
        if (sprite && sprite->window.window() == window) return {window, sprite->window.picture()};
    }
    if (aura_ && aura_->window->window() == window) return {window, aura_->window->picture()};
    for (const std::optional<CrackWindow>& crack : cracks_) {
        if (crack && crack->window->window() == window) return {window, crack->window->picture()};
    }
    return {};
}

// A window for a new image, above the window made last (or the panel's
// reference window; with neither, at the bottom, never on top of a screen
// locker); restack() then puts it in its place.
std::unique_ptr<ShapedImageWindow> ShapedOverlayPanel::makeImageWindow(int x, int y, const QImage& image,
                                                                       ShapedImageWindow::Shape shape) {
    // Each new window goes above the one made before it. A panel with neither a previous window
    // nor a reference window starts at the bottom.
    const xcb_window_t sibling = lastCreated_ ? lastCreated_ : stackAbove_;
    auto window = std::make_unique<ShapedImageWindow>(context_, x, y, image, sibling,
                                                      sibling ? XCB_STACK_MODE_ABOVE : XCB_STACK_MODE_BELOW, shape);
    lastCreated_ = window->window();
    created_ = true;
    return window;
}

void ShapedOverlayPanel::forget(xcb_window_t window) {
    // A window that is going is no longer used as the sibling for the next window made.
    if (lastCreated_ == window) lastCreated_ = XCB_NONE;
}

void ShapedOverlayPanel::updateAura(const SceneFrame& next) {
    // An aura without a placement loses its window.
    const std::optional<ImagePlacement> at = next.aura ? next.aura->picture.placement : std::nullopt;
    if (!at) {
        if (aura_) forget(aura_->window->window());
        aura_.reset();
        return;
    }
    const double radius = next.aura->radius;
    // Like a creature's box, the aura's top lies on a band row.
    const int x = originX_ + at->x;
    // Only the top is snapped, and in screen rows; x stays as it was laid out.
    const int y = static_cast<int>(nearestBandRow(originY_ + at->y));
    // The image is rendered again only for a new radius. A moving aura keeps its picture and its
    // shape.
    if (!aura_ || aura_->radius != radius) {
        const QImage& image = auraRenderer_.render(radius, 0, false, glyphs_.scale());
        if (aura_) {
            aura_->window->setImage(image);
        } else {
            aura_ = AuraWindow{radius, makeImageWindow(x, y, image, ShapedImageWindow::Shape::banded)};
        }
        aura_->radius = radius;
    }
    aura_->window->moveTo(x, y);
}

void ShapedOverlayPanel::updateCracks(SceneFrame& next) {
    // Crack pictures are carried over first, so the pictures' versions show which windows need
    // reshaping.
    const SceneMatch matched = keepCrackPictures(shown_, next);
    std::vector<std::optional<CrackWindow>> windows(next.cracks.size());
    // Windows follow their cracks to the new indices. Removed ones are forgotten here and
    // destroyed when cracks_ is replaced below.
    for (const SceneMatch::Kept& kept : matched.kept) windows[kept.now] = std::move(cracks_[kept.before]);
    for (std::size_t index : matched.removed) {
        if (cracks_[index]) forget(cracks_[index]->window->window());
    }
    for (std::size_t i = 0; i < next.cracks.size(); ++i) {
        SceneCrack& crack = next.cracks[i];
        std::optional<CrackWindow>& window = windows[i];
        if (!crack.picture.placement) {
            // Closed, or off the panel.
            if (window) forget(window->window->window());
            window.reset();
            continue;
        }
        const int x = originX_ + crack.picture.placement->x;
        const int y = originY_ + crack.picture.placement->y;
        OverlayImage& picture = crack.picture.image;
        // Version 0 means the picture was not carried over. It is rendered, and then gets a fresh
        // version from the counter.
        if (picture.version == 0) {
            // A new opening.
            if (!crackRenderer_) crackRenderer_ = std::make_unique<CrackRenderer>();
            picture.image = crackRenderer_->render(crack.progress, crack.seed, glyphs_.scale());
            picture.version = nextVersion_++;
        }
        // A kept window whose version matches keeps its shape, and is only moved.
        if (!window) {
            window = CrackWindow{picture.version,
                                 makeImageWindow(x, y, picture.image, ShapedImageWindow::Shape::dithered)};
        } else if (window->version != picture.version) {
            // Shaped to its new picture.
            window->window->setImage(picture.image);
            window->version = picture.version;
        }
        window->window->moveTo(x, y);
    }
    cracks_ = std::move(windows);
}

void ShapedOverlayPanel::updateSprites(const SceneFrame& next) {
    // Sprites are paired by creature key, so a kept creature keeps its window.
    const SceneMatch matched = match(shown_.pests, next.pests);
    std::vector<std::optional<Sprite>> sprites(next.pests.size());
    for (const SceneMatch::Kept& kept : matched.kept) sprites[kept.now] = std::move(sprites_[kept.before]);
    for (std::size_t index : matched.removed) {
        if (sprites_[index]) forget(sprites_[index]->window.window());
    }
    for (std::size_t i = 0; i < next.pests.size(); ++i) {
        const ScenePest& pest = next.pests[i];
        std::optional<Sprite>& sprite = sprites[i];
        // A creature with no sprite loses its window, whether it went off the panel, faded out or
        // was fully occluded.
        if (!pest.sprite) {
            if (sprite) forget(sprite->window.window());
            sprite.reset();
        } else if (sprite) {
            change(*sprite, *pest.sprite, *pest.glyph);
        } else {
            sprite = create(*pest.sprite, *pest.glyph);
        }
    }
    sprites_ = std::move(sprites);
}

// Keeps the panel's windows together in their order: each directly below
// the next, under the topmost one, which stays where it is.
void ShapedOverlayPanel::restack() {
    const std::vector<xcb_window_t> ours = windows();
    // Walks from the last window down. Each one goes directly below the next, so the last sprite
    // stays in place and the aura ends up lowest.
    for (std::size_t i = ours.size(); i-- > 1;) {
        const std::uint32_t values[] = {ours[i], XCB_STACK_MODE_BELOW};
        xcb_configure_window(c(), ours[i - 1], XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
    }
}

xcb_connection_t* ShapedOverlayPanel::c() const { return context_.connection().connection(); }

ShapedOverlayPanel::Sprite ShapedOverlayPanel::create(const SpriteFrame& frame, const Glyph& glyph) {
    // Each new sprite goes above the one made before it: later creatures on top.
    Sprite sprite{OverlayWindow(context_, originX_ + frame.x, originY_ + frame.y, frame.look.side, frame.look.side,
                                false, lastCreated_ ? lastCreated_ : stackAbove_),
                  &glyph, frame, true};
    lastCreated_ = sprite.window.window();
    created_ = true;
    reshape(sprite);
    xcb_map_window(c(), sprite.window.window());
    paint(sprite);
    return sprite;
}

void ShapedOverlayPanel::change(Sprite& sprite, const SpriteFrame& frame, const Glyph& glyph) {
    const bool detailed = staysDetailed(frame.x - sprite.frame.x, frame.y - sprite.frame.y, sprite.detailed);
    const bool moved = frame.x != sprite.frame.x || frame.y != sprite.frame.y;
    const bool resized = frame.look.side != sprite.frame.look.side;
    // A new glyph object also counts as a change of look, even when the frame's look is unchanged.
    const bool looks = frame.look != sprite.frame.look || detailed != sprite.detailed || &glyph != sprite.glyph;
    if (!looks && detailed && frame.y == sprite.frame.y &&
        std::abs(frame.x - sprite.frame.x) < heldSidewaysPixels) {
        // A detailed creature creeping sideways by one pixel stays put until
        // it is two away: each move makes the server redraw what lies below
        // every edge of its outline, and creatures circling a resting pointer
        // then move every other update instead of every one.
        return;
    }
    sprite.frame = frame;
    sprite.detailed = detailed;
    sprite.glyph = &glyph;
    // Position and size go in a single configure request.
    if (moved || resized) {
        const std::uint32_t values[] = {
            static_cast<std::uint32_t>(originX_ + frame.x), static_cast<std::uint32_t>(originY_ + frame.y),
            static_cast<std::uint32_t>(frame.look.side), static_cast<std::uint32_t>(frame.look.side)};
        xcb_configure_window(
            c(), sprite.window.window(),
            XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    }
    // The window's pixels are only repainted when its shape changes.
    if (looks) {
        reshape(sprite);
        paint(sprite);
    }
}

void ShapedOverlayPanel::reshape(const Sprite& sprite) {
    // Shapes are cached by look and by detail, so equal sprites share one rectangle list.
    const std::pair<SpriteLook, bool> key{sprite.frame.look, sprite.detailed};
    auto found = shapes_.find(key);
    if (found == shapes_.end()) {
        // A bounded store: creatures turning through every angle must not grow it forever.
        if (shapes_.size() >= 4096) shapes_.clear();
        const SpriteFrame& frame = sprite.frame;
        found = shapes_
                    .emplace(key, sprite.detailed ? detailedShape(sprite.glyph->image, frame)
                                                  : spriteShape(opaqueImage(*sprite.glyph), frame))
                    .first;
    }
    const std::vector<xcb_rectangle_t>& rects = found->second;
    xcb_shape_rectangles(c(), XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_YX_BANDED,
                         sprite.window.window(), 0, 0, static_cast<std::uint32_t>(rects.size()), rects.data());
}

void ShapedOverlayPanel::paint(const Sprite& sprite) {
    // Colour pictures are shared per glyph. The sprite's own transform must therefore be set on
    // the picture before each composite.
    const xcb_render_picture_t source = colourPicture(*sprite.glyph);
    context_.setGlyphTransform(source, sprite.frame.transform);
    const auto side = static_cast<std::uint16_t>(sprite.frame.look.side);
    xcb_render_composite(c(), XCB_RENDER_PICT_OP_SRC, source, XCB_NONE, sprite.window.picture(), 0, 0, 0, 0, 0, 0, side,
                         side);
}

// The glyph's colours spread over its whole box, and past the box its
// edge repeated: every pixel of a sprite's shape gets a colour, also
// where the shape reaches past the glyph.
xcb_render_picture_t ShapedOverlayPanel::colourPicture(const Glyph& glyph) {
    // A colour picture is created once per glyph index and reused across updates.
    std::unique_ptr<ServerPicture>& picture = colourPictures_[glyph.index];
    if (!picture) {
        picture = std::make_unique<ServerPicture>(context_);
        picture->set(spreadColours(glyph.image));
        const std::uint32_t repeat[] = {XCB_RENDER_REPEAT_PAD};
        xcb_render_change_picture(c(), picture->picture(), XCB_RENDER_CP_REPEAT, repeat);
    }
    return picture->picture();
}

const QImage& ShapedOverlayPanel::opaqueImage(const Glyph& glyph) {
    auto found = opaqueImages_.find(glyph.index);
    if (found == opaqueImages_.end()) {
        QImage image = glyph.image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
            // Alpha of at least 128 becomes opaque white; anything below becomes transparent.
            for (int x = 0; x < image.width(); ++x) row[x] = (row[x] >> 24) >= 128 ? 0xffffffffu : 0;
        }
        found = opaqueImages_.emplace(glyph.index, std::move(image)).first;
    }
    return found->second;
}

}  // namespace wraithly
