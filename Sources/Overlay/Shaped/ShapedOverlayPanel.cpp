#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <xcb/render.h>
#include <xcb/shape.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "Overlay/Scene/CrackRenderer.hpp"
#include "Overlay/Scene/EmojiOverlayModel.hpp"
#include "Overlay/Scene/GlyphCache.hpp"
#include "Overlay/Scene/ImagePlacement.hpp"
#include "Overlay/OverlayPanel.hpp"
#include "Overlay/XRender/ServerPicture.hpp"
#include "Overlay/Shaped/ShapedImageWindow.hpp"
#include "Overlay/Shaped/ShapedSprite.hpp"
#include "Overlay/Aura/ShieldAuraRenderer.hpp"
#include "Overlay/XRender/XRenderContext.hpp"
#include "Platform/X11Connection.hpp"

namespace wraithly {

namespace {

constexpr int shapedUpdatesPerSecond = 15;

// Without a compositor, a translucent window shows black where it should be
// clear, and re-shaping one display-sized window at the frame rate keeps the
// X server busy repainting what lies below. So each creature gets a small
// window of its own, painted with the glyph's colours spread past its edge
// and shaped to its glyph: pixel by pixel while it creeps, in bands of rows
// while it travels (staysDetailed); the shapes are made once per look and
// kept, and a moving creature only moves its window. Partial opacity dithers
// a detailed shape and leaves rows out of a banded one. Every move of a shaped window makes
// the server work out the clipping of the windows around it again, so the
// windows follow the model at most `shapedUpdatesPerSecond` times a second;
// the latest state is always shown in the end. The shield aura and the screen
// cracks get shaped windows of their own below the creatures: a crack's
// partial alpha dithered; the aura, which moves with
// the pointer, shaped in bands like a creature. The aura is drawn still, as with
// reduced motion: re-shaping a window of its size at the animation's rate
// would keep the X server as busy as re-shaping the whole overlay; its shape
// is made again only when its radius changes, and the pointer only moves it.
class ShapedOverlayPanel final : public OverlayPanel {
public:
    ShapedOverlayPanel(XRenderContext& context, GlyphCache& glyphs, EmojiOverlayModel& model, const DeviceRect& native,
                       xcb_window_t stackAbove)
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
            observers_.push_back(model_.registrar().observe(field, [this] { needsUpdate_ = true; }));
        }
        update();
    }

    ~ShapedOverlayPanel() override {
        for (ObservationRegistrar::Token token : observers_) model_.registrar().remove(token);
        for (auto& [id, sprite] : sprites_) destroy(sprite);
        aura_.reset();
        cracks_.clear();
        if (context_.connection().isOpen()) xcb_flush(context_.connection().connection());
    }

    void update() override {
        if (!needsUpdate_ || pending_) return;
        const qint64 interval = 1000 / shapedUpdatesPerSecond;
        if (sinceUpdate_.isValid() && sinceUpdate_.elapsed() < interval) {
            // Too soon: show the state of that moment once the interval is over.
            pending_ = true;
            QTimer::singleShot(interval - sinceUpdate_.elapsed(), Qt::PreciseTimer, &timerContext_, [this] {
                pending_ = false;
                update();
                xcb_flush(c());
            });
            return;
        }
        sinceUpdate_.start();
        needsUpdate_ = false;
        created_ = false;
        ++paintCount_;
        updateAura();
        updateCracks();
        std::map<UUID, Sprite> next;
        for (const ProjectedPest& pest : model_.pests()) {
            const Glyph& glyph = glyphs_.glyph(pest.emoji, pest.saturation);
            std::optional<SpriteFrame> frame =
                spriteFrame(pest, glyph.index, glyphs_.scale(), glyphs_.boxPixels(), originY_);
            if (frame && !onPanel(*frame)) frame.reset();
            auto found = sprites_.find(pest.id);
            if (!frame) continue;
            if (found == sprites_.end()) {
                next.emplace(pest.id, create(*frame, glyph));
            } else {
                change(found->second, *frame, glyph);
                next.emplace(pest.id, found->second);
                sprites_.erase(found);
            }
        }
        for (auto& [id, sprite] : sprites_) destroy(sprite);
        sprites_ = std::move(next);
        if (created_) restack();
    }

    void handleEvent(const xcb_generic_event_t& event) override {
        if ((event.response_type & 0x7f) != XCB_EXPOSE) return;
        const auto& expose = reinterpret_cast<const xcb_expose_event_t&>(event);
        if (expose.count != 0) return;
        for (auto& [id, sprite] : sprites_) {
            if (sprite.window == expose.window) paint(sprite);
        }
        if (aura_ && aura_->window->window() == expose.window) aura_->window->paint();
        for (auto& [id, crack] : cracks_) {
            if (crack.window->window() == expose.window) crack.window->paint();
        }
    }

    int paintCount() const override { return paintCount_; }
    bool auraTimerActive() const override { return false; }

    // Bottom to top: the aura, the cracks, the creatures, each list in order.
    std::vector<xcb_window_t> windows() const override {
        std::vector<xcb_window_t> result;
        if (aura_) result.push_back(aura_->window->window());
        for (const ProjectedCrack& crack : model_.cracks()) {
            if (const auto found = cracks_.find(crack.id); found != cracks_.end()) {
                result.push_back(found->second.window->window());
            }
        }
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

    struct AuraSprite {
        double radius = 0;
        std::unique_ptr<ShapedImageWindow> window;
    };
    struct CrackSprite {
        double progress = 0;
        std::uint64_t seed = 0;
        std::unique_ptr<ShapedImageWindow> window;
    };

    // A window for a new image, above the window made last (or the panel's
    // reference window; with neither, at the bottom, never on top of a
    // screen locker); restack() then puts it in its place.
    std::unique_ptr<ShapedImageWindow> makeImageWindow(int x, int y, const QImage& image,
                                                       ShapedImageWindow::Shape shape) {
        const xcb_window_t sibling = lastCreated_ ? lastCreated_ : stackAbove_;
        auto window = std::make_unique<ShapedImageWindow>(context_, x, y, image, sibling,
                                                          sibling ? XCB_STACK_MODE_ABOVE : XCB_STACK_MODE_BELOW, shape);
        lastCreated_ = window->window();
        created_ = true;
        return window;
    }

    void forget(xcb_window_t window) {
        if (lastCreated_ == window) lastCreated_ = XCB_NONE;
    }

    void updateAura() {
        const std::optional<ProjectedShieldAura>& aura = model_.shieldAura();
        const double scale = glyphs_.scale();
        const int side = aura ? ShieldAuraRenderer::imageSide(aura->radius, scale) : 0;
        const std::optional<ImagePlacement> at =
            side > 0 ? placeCentredImage(aura->position, scale, side, width_, height_) : std::nullopt;
        if (!at) {
            if (aura_) forget(aura_->window->window());
            aura_.reset();
            return;
        }
        // Like a creature's box, the aura's top lies on a band row.
        const int x = originX_ + at->x;
        const int y = static_cast<int>(nearestBandRow(originY_ + at->y));
        if (!aura_ || aura_->radius != aura->radius) {
            const QImage& image = auraRenderer_.render(aura->radius, 0, false, scale);
            if (aura_) {
                aura_->window->setImage(image);
            } else {
                aura_ = AuraSprite{aura->radius, makeImageWindow(x, y, image, ShapedImageWindow::Shape::banded)};
            }
            aura_->radius = aura->radius;
        }
        aura_->window->moveTo(x, y);
    }

    void updateCracks() {
        std::map<UUID, CrackSprite> next;
        const double scale = glyphs_.scale();
        const int side = CrackRenderer::imageSide(scale);
        for (const ProjectedCrack& crack : model_.cracks()) {
            const double progress = std::isnan(crack.openingProgress) ? 0 : crack.openingProgress;
            if (!(crack::openingRadius(progress) > 0) || next.count(crack.id)) continue;
            const std::optional<ImagePlacement> placed =
                placeCentredImage(crack.position, scale, side, width_, height_);
            if (!placed) continue;
            const ImagePlacement at = *placed;
            auto found = cracks_.find(crack.id);
            if (found == cracks_.end() || found->second.progress != progress || found->second.seed != crack.seed) {
                // A new opening: render it and shape the window to it.
                if (!crackRenderer_) crackRenderer_ = std::make_unique<CrackRenderer>();
                const QImage image = crackRenderer_->render(progress, crack.seed, scale);
                if (found == cracks_.end()) {
                    found = cracks_
                                .emplace(crack.id, CrackSprite{progress, crack.seed,
                                                               makeImageWindow(originX_ + at.x, originY_ + at.y, image,
                                                                               ShapedImageWindow::Shape::dithered)})
                                .first;
                } else {
                    found->second.window->setImage(image);
                }
                found->second.progress = progress;
                found->second.seed = crack.seed;
            }
            found->second.window->moveTo(originX_ + at.x, originY_ + at.y);
            next.emplace(crack.id, std::move(found->second));
            cracks_.erase(found);
        }
        for (auto& [id, crack] : cracks_) forget(crack.window->window());
        cracks_ = std::move(next);
    }

    // Keeps the panel's windows together in their order: each directly below
    // the next, under the topmost one, which stays where it is.
    void restack() {
        const std::vector<xcb_window_t> ours = windows();
        for (std::size_t i = ours.size(); i-- > 1;) {
            const std::uint32_t values[] = {ours[i], XCB_STACK_MODE_BELOW};
            xcb_configure_window(c(), ours[i - 1], XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
        }
    }

    bool onPanel(const SpriteFrame& frame) const {
        return frame.x + frame.look.side > 0 && frame.y + frame.look.side > 0 && frame.x < width_ && frame.y < height_;
    }

    xcb_connection_t* c() const { return context_.connection().connection(); }

    Sprite create(const SpriteFrame& frame, const Glyph& glyph) {
        Sprite sprite;
        sprite.glyph = &glyph;
        sprite.frame = frame;
        sprite.frame.look.detailed = true;
        // Each new sprite goes above the one made before it: later creatures on top.
        sprite.window = createOverlayWindow(context_, originX_ + frame.x, originY_ + frame.y, frame.look.side,
                                            frame.look.side, false, lastCreated_ ? lastCreated_ : stackAbove_);
        lastCreated_ = sprite.window;
        created_ = true;
        sprite.picture = xcb_generate_id(c());
        xcb_render_create_picture(c(), sprite.picture, sprite.window, context_.rootFormat(), 0, nullptr);
        reshape(sprite);
        xcb_map_window(c(), sprite.window);
        paint(sprite);
        return sprite;
    }

    void change(Sprite& sprite, SpriteFrame frame, const Glyph& glyph) {
        frame.look.detailed =
            staysDetailed(frame.x - sprite.frame.x, frame.y - sprite.frame.y, sprite.frame.look.detailed);
        const bool moved = frame.x != sprite.frame.x || frame.y != sprite.frame.y;
        const bool resized = frame.look.side != sprite.frame.look.side;
        const bool looks = frame.look != sprite.frame.look || &glyph != sprite.glyph;
        sprite.frame = frame;
        sprite.glyph = &glyph;
        if (moved || resized) {
            const std::uint32_t values[] = {
                static_cast<std::uint32_t>(originX_ + frame.x), static_cast<std::uint32_t>(originY_ + frame.y),
                static_cast<std::uint32_t>(frame.look.side), static_cast<std::uint32_t>(frame.look.side)};
            xcb_configure_window(
                c(), sprite.window,
                XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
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
            const SpriteFrame& frame = sprite.frame;
            found = shapes_
                        .emplace(frame.look, frame.look.detailed ? detailedShape(sprite.glyph->image, frame)
                                                                 : spriteShape(opaqueImage(*sprite.glyph), frame))
                        .first;
        }
        const std::vector<xcb_rectangle_t>& rects = found->second;
        xcb_shape_rectangles(c(), XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_YX_BANDED, sprite.window,
                             0, 0, static_cast<std::uint32_t>(rects.size()), rects.data());
    }

    void paint(const Sprite& sprite) {
        const xcb_render_picture_t source = colourPicture(*sprite.glyph);
        context_.setGlyphTransform(source, sprite.frame.transform);
        const auto side = static_cast<std::uint16_t>(sprite.frame.look.side);
        xcb_render_composite(c(), XCB_RENDER_PICT_OP_SRC, source, XCB_NONE, sprite.picture, 0, 0, 0, 0, 0, 0, side,
                             side);
    }

    void destroy(const Sprite& sprite) {
        if (!context_.connection().isOpen()) return;
        if (lastCreated_ == sprite.window) lastCreated_ = XCB_NONE;
        xcb_render_free_picture(c(), sprite.picture);
        xcb_destroy_window(c(), sprite.window);
    }

    // The glyph's colours spread over its whole box, and past the box its
    // edge repeated: every pixel of a sprite's shape gets a colour, also
    // where the shape reaches past the glyph.
    xcb_render_picture_t colourPicture(const Glyph& glyph) {
        std::unique_ptr<ServerPicture>& picture = colourPictures_[glyph.index];
        if (!picture) {
            picture = std::make_unique<ServerPicture>(context_);
            picture->set(spreadColours(glyph.image));
            const std::uint32_t repeat[] = {XCB_RENDER_REPEAT_PAD};
            xcb_render_change_picture(c(), picture->picture(), XCB_RENDER_CP_REPEAT, repeat);
        }
        return picture->picture();
    }

    const QImage& opaqueImage(const Glyph& glyph) {
        auto found = opaqueImages_.find(glyph.index);
        if (found == opaqueImages_.end()) {
            QImage image = glyph.image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            for (int y = 0; y < image.height(); ++y) {
                auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
                for (int x = 0; x < image.width(); ++x) row[x] = (row[x] >> 24) >= 128 ? 0xffffffffu : 0;
            }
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
    xcb_window_t lastCreated_ = XCB_NONE;
    bool needsUpdate_ = true;
    bool pending_ = false;
    bool created_ = false;
    int paintCount_ = 0;
    ShieldAuraRenderer auraRenderer_;
    std::unique_ptr<CrackRenderer> crackRenderer_;
    std::optional<AuraSprite> aura_;
    std::map<UUID, CrackSprite> cracks_;
    QElapsedTimer sinceUpdate_;
    QObject timerContext_;
    std::vector<ObservationRegistrar::Token> observers_;
    std::map<UUID, Sprite> sprites_;
    std::map<SpriteLook, std::vector<xcb_rectangle_t>> shapes_;
    std::map<std::size_t, QImage> opaqueImages_;
    std::map<std::size_t, std::unique_ptr<ServerPicture>> colourPictures_;
};

}  // namespace

std::unique_ptr<OverlayPanel> OverlayPanel::shaped(XRenderContext& context, GlyphCache& glyphs,
                                                   EmojiOverlayModel& model, const DeviceRect& native,
                                                   xcb_window_t stackAbove) {
    return std::make_unique<ShapedOverlayPanel>(context, glyphs, model, native, stackAbove);
}

}  // namespace wraithly
