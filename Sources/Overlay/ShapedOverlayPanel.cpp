/*
 * Shows the creatures of one display as separate X windows, for servers without a compositor.
 * update() reads the model's pests, lays each out with spriteFrame, drops those off the panel and
 * pairs the rest by id with the windows of the last run: new ids get a window, kept ones are
 * moved, reshaped or repainted as their frame changes, and windows whose pest went are destroyed.
 * Shapes come from spriteShape, cached by look, and colours are composited by XRender from the
 * context's glyph pictures. Model changes only set a flag, which update() acts on at most
 * shapedUpdatesPerSecond times a second, deferring with a timer.
 */
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <xcb/render.h>
#include <xcb/shape.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "Overlay/EmojiOverlayModel.hpp"
#include "Overlay/GlyphCache.hpp"
#include "Overlay/OverlayPanel.hpp"
#include "Overlay/ShapedSprite.hpp"
#include "Overlay/XRenderContext.hpp"
#include "Platform/X11Connection.hpp"

namespace wraithly {

namespace {

constexpr int shapedUpdatesPerSecond = 15;

// Without a compositor, a translucent window shows black where it should be
// clear, and re-shaping one display-sized window at the frame rate keeps the
// X server busy repainting what lies below. So each creature gets a small
// window of its own, shaped to its glyph: the shapes are made once per look
// and kept, and a moving creature only moves its window. Partial opacity
// becomes an ordered dither of the shape. Every move of a shaped window makes
// the server work out the clipping of the windows around it again, so the
// windows follow the model at most `shapedUpdatesPerSecond` times a second;
// the latest state is always shown in the end. The shield aura and the screen
// cracks will get windows of their own here, below the creatures.
class ShapedOverlayPanel final : public OverlayPanel {
public:
    ShapedOverlayPanel(XRenderContext& context, GlyphCache& glyphs, EmojiOverlayModel& model,
                       const DeviceRect& native, xcb_window_t stackAbove)
        : context_(context),
          glyphs_(glyphs),
          model_(model),
          originX_(static_cast<int>(std::lround(native.x))),
          originY_(static_cast<int>(std::lround(native.y))),
          width_(static_cast<int>(std::lround(native.width))),
          height_(static_cast<int>(std::lround(native.height))),
          stackAbove_(stackAbove) {
        // A change to any of these fields only marks the panel stale; the windows follow on the
        // next update().
        for (int field : {EmojiOverlayModel::shieldAuraField, EmojiOverlayModel::cracksField,
                          EmojiOverlayModel::pestsField}) {
            observers_.push_back(model_.registrar().observe(field, [this] { needsUpdate_ = true; }));
        }
        // needsUpdate_ starts true and sinceUpdate_ is not started yet, so this first call makes
        // the windows at once.
        update();
    }

    ~ShapedOverlayPanel() override {
        // Observers go first so that no later model change calls back into a panel being
        // destroyed.
        for (ObservationRegistrar::Token token : observers_) model_.registrar().remove(token);
        for (auto& [id, sprite] : sprites_) destroy(sprite);
        // The destroy requests are only queued; the flush sends them while the connection is still
        // open.
        if (context_.connection().isOpen()) xcb_flush(context_.connection().connection());
    }

    void update() override {
        // A pending timer runs update() itself, so a second one is never scheduled.
        if (!needsUpdate_ || pending_) return;
        // 1000 / 15 = 66 ms by integer division; 50 ms after the last update the timer fires in
        // about 16 ms and shows the model as it is then.
        const qint64 interval = 1000 / shapedUpdatesPerSecond;
        if (sinceUpdate_.isValid() && sinceUpdate_.elapsed() < interval) {
            // Too soon: show the state of that moment once the interval is over.
            pending_ = true;
            // Bound to timerContext_, the timer is dropped if the panel is destroyed first.
            QTimer::singleShot(interval - sinceUpdate_.elapsed(), Qt::PreciseTimer, &timerContext_, [this] {
                pending_ = false;
                update();
                // Requests made from the timer are flushed here so they reach the server without
                // waiting for another flush.
                xcb_flush(c());
            });
            return;
        }
        sinceUpdate_.start();
        // Cleared before the model is read; a change observed after this sets it again for the
        // next update.
        needsUpdate_ = false;
        // Kept windows move from sprites_ into next, so whatever stays in sprites_ afterwards has
        // no pest on the panel.
        std::map<UUID, Sprite> next;
        for (const ProjectedPest& pest : model_.pests()) {
            const Glyph& glyph = glyphs_.glyph(pest.emoji, pest.saturation);
            std::optional<SpriteFrame> frame = spriteFrame(pest, glyph.index, glyphs_.scale(), glyphs_.boxPixels());
            // A box with no pixel inside the panel gets no window, and a window it had is
            // destroyed below.
            if (frame && !onPanel(*frame)) frame.reset();
            auto found = sprites_.find(pest.id);
            if (!frame) continue;
            if (found == sprites_.end()) {
                next.emplace(pest.id, create(*frame, glyph));
            } else {
                change(found->second, *frame, glyph);
                // Sprite holds only handles, so erasing the old entry releases neither the X
                // window nor its picture.
                next.emplace(pest.id, found->second);
                sprites_.erase(found);
            }
        }
        for (auto& [id, sprite] : sprites_) destroy(sprite);
        sprites_ = std::move(next);
    }

    void handleEvent(const xcb_generic_event_t& event) override {
        // Masking with 0x7f ignores the bit that marks an event sent by another client.
        if ((event.response_type & 0x7f) != XCB_EXPOSE) return;
        const auto& expose = reinterpret_cast<const xcb_expose_event_t&>(event);
        // A nonzero count means more Expose events for this window follow; painting on the last
        // one repaints the whole box once.
        if (expose.count != 0) return;
        for (auto& [id, sprite] : sprites_) {
            if (sprite.window == expose.window) paint(sprite);
        }
    }

    std::vector<xcb_window_t> windows() const override {
        std::vector<xcb_window_t> result;
        // In the model's order of pests, skipping pests without a window.
        for (const ProjectedPest& pest : model_.pests()) {
            if (const auto found = sprites_.find(pest.id); found != sprites_.end()) {
                result.push_back(found->second.window);
            }
        }
        return result;
    }

private:
    struct Sprite {
        xcb_window_t window = XCB_NONE;
        xcb_render_picture_t picture = XCB_NONE;
        const Glyph* glyph = nullptr;
        SpriteFrame frame;
    };

    bool onPanel(const SpriteFrame& frame) const {
        // The box overlaps the panel: with a side of 64, x = -64 is off and x = -63 keeps one
        // column.
        return frame.x + frame.look.side > 0 && frame.y + frame.look.side > 0 && frame.x < width_ &&
               frame.y < height_;
    }

    xcb_connection_t* c() const { return context_.connection().connection(); }

    Sprite create(const SpriteFrame& frame, const Glyph& glyph) {
        Sprite sprite;
        sprite.glyph = &glyph;
        sprite.frame = frame;
        // Each new sprite goes above the one made before it: later creatures on top.
        sprite.window = createOverlayWindow(context_, originX_ + frame.x, originY_ + frame.y, frame.look.side,
                                            frame.look.side, false, lastCreated_ ? lastCreated_ : stackAbove_);
        lastCreated_ = sprite.window;
        sprite.picture = xcb_generate_id(c());
        xcb_render_create_picture(c(), sprite.picture, sprite.window, context_.rootFormat(), 0, nullptr);
        // Shaped before it is mapped, so the window never shows as a full square.
        reshape(sprite);
        xcb_map_window(c(), sprite.window);
        paint(sprite);
        return sprite;
    }

    void change(Sprite& sprite, const SpriteFrame& frame, const Glyph& glyph) {
        const bool moved = frame.x != sprite.frame.x || frame.y != sprite.frame.y;
        const bool resized = frame.look.side != sprite.frame.look.side;
        // A glyph counts as changed when its address differs.
        const bool looks = frame.look != sprite.frame.look || &glyph != sprite.glyph;
        sprite.frame = frame;
        sprite.glyph = &glyph;
        // Position and size go in one request; an unchanged look leaves shape and pixels as they
        // were.
        if (moved || resized) {
            const std::uint32_t values[] = {static_cast<std::uint32_t>(originX_ + frame.x),
                                            static_cast<std::uint32_t>(originY_ + frame.y),
                                            static_cast<std::uint32_t>(frame.look.side),
                                            static_cast<std::uint32_t>(frame.look.side)};
            xcb_configure_window(c(), sprite.window,
                                 XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                     XCB_CONFIG_WINDOW_HEIGHT,
                                 values);
        }
        if (looks) {
            reshape(sprite);
            paint(sprite);
        }
    }

    void reshape(const Sprite& sprite) {
        auto found = shapes_.find(sprite.frame.look);
        if (found == shapes_.end()) {
            // A bounded store: creatures turning through every angle must not grow it forever.
            if (shapes_.size() >= 4096) shapes_.clear();
            const QImage& opaque = opaqueImage(*sprite.glyph);
            found = shapes_.emplace(sprite.frame.look, spriteShape(opaque, sprite.frame)).first;
        }
        const std::vector<xcb_rectangle_t>& rects = found->second;
        // SO_SET replaces the bounding shape; the y-x banded ordering states how spriteShape's
        // rectangles are sorted.
        xcb_shape_rectangles(c(), XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_YX_BANDED,
                             sprite.window, 0, 0, static_cast<std::uint32_t>(rects.size()), rects.data());
    }

    void paint(const Sprite& sprite) {
        const xcb_render_picture_t source = context_.opaqueGlyphPicture(*sprite.glyph);
        context_.setGlyphTransform(source, sprite.frame.transform);
        const auto side = static_cast<std::uint16_t>(sprite.frame.look.side);
        // SRC replaces the window's pixels over the whole side × side box, so nothing of an
        // earlier look remains.
        xcb_render_composite(c(), XCB_RENDER_PICT_OP_SRC, source, XCB_NONE, sprite.picture, 0, 0, 0, 0, 0, 0,
                             side, side);
    }

    void destroy(const Sprite& sprite) {
        // With the connection closed there is nothing to send the requests on.
        if (!context_.connection().isOpen()) return;
        // Otherwise the next window would be stacked above one that no longer exists.
        if (lastCreated_ == sprite.window) lastCreated_ = XCB_NONE;
        xcb_render_free_picture(c(), sprite.picture);
        xcb_destroy_window(c(), sprite.window);
    }

    const QImage& opaqueImage(const Glyph& glyph) {
        auto found = opaqueImages_.find(glyph.index);
        if (found == opaqueImages_.end()) {
            QImage image = glyph.image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            for (int y = 0; y < image.height(); ++y) {
                auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
                // At least half alpha becomes opaque white, the rest transparent: the
                // alpha-0-or-255 image spriteShape expects.
                for (int x = 0; x < image.width(); ++x) row[x] = (row[x] >> 24) >= 128 ? 0xffffffffu : 0;
            }
            // Kept per glyph index for the panel's lifetime; nothing removes entries from this
            // cache.
            found = opaqueImages_.emplace(glyph.index, std::move(image)).first;
        }
        return found->second;
    }

    XRenderContext& context_;
    GlyphCache& glyphs_;
    EmojiOverlayModel& model_;
    int originX_;
    int originY_;
    int width_;
    int height_;
    xcb_window_t stackAbove_;
    // The newest sprite window still alive; the next new window is stacked above it.
    xcb_window_t lastCreated_ = XCB_NONE;
    bool needsUpdate_ = true;
    // True while a deferred update waits on its timer.
    bool pending_ = false;
    QElapsedTimer sinceUpdate_;
    QObject timerContext_;
    std::vector<ObservationRegistrar::Token> observers_;
    std::map<UUID, Sprite> sprites_;
    std::map<SpriteLook, std::vector<xcb_rectangle_t>> shapes_;
    std::map<std::size_t, QImage> opaqueImages_;
};

}  // namespace

std::unique_ptr<OverlayPanel> OverlayPanel::shaped(XRenderContext& context, GlyphCache& glyphs,
                                                   EmojiOverlayModel& model, const DeviceRect& native,
                                                   xcb_window_t stackAbove) {
    // The class lives in an anonymous namespace, so code outside it makes panels only through this
    // factory.
    return std::make_unique<ShapedOverlayPanel>(context, glyphs, model, native, stackAbove);
}

}  // namespace wraithly
