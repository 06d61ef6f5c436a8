#pragma once

// The shaped room, for desktops without a compositor: ShapedOverlayPanel (scene matches into
// windows), ShapedSprite (the shape and colours of a creature's window), ShapedImageWindow, PixelRuns.

#include <QElapsedTimer>
#include <QImage>
#include <QObject>

#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "Overlay/Aura/ShieldAuraRenderer.hpp"
#include "Overlay/OverlayPanel.hpp"
#include "Overlay/Scene/CrackRenderer.hpp"
#include "Overlay/Scene/SceneFrame.hpp"
#include "Overlay/Shaped/ShapedImageWindow.hpp"
#include "Overlay/Shaped/ShapedSprite.hpp"
#include "Overlay/XRender/OverlayWindow.hpp"
#include "Overlay/XRender/ServerPicture.hpp"
#include "Platform/DisplayLayout.hpp"
#include "Runtime/Observation.hpp"

namespace wraithly {

class EmojiOverlayModel;
class XRenderContext;

// The overlay of one display for desktops without a compositor. There a
// translucent window shows black where it should be clear, and re-shaping
// one display-sized window at the frame rate keeps the X server busy
// repainting what lies below. So each creature gets a small window of its
// own, painted with the glyph's colours spread past its edge and shaped to
// its glyph: pixel by pixel while it creeps, in bands of rows while it
// travels (staysDetailed); the shapes are made once per look and kept, and a
// moving creature only moves its window. Partial opacity dithers a detailed
// shape and leaves rows out of a banded one. Every move of a shaped window makes the server work out
// the clipping of the windows around it again, so the windows follow the
// model at most `updatesPerSecond` times a second; the latest state is always
// shown in the end. The shield aura and the screen cracks get shaped windows
// of their own below the creatures: a crack's partial alpha dithered; the
// aura, which moves with the pointer, shaped in bands like a creature. The
// aura is drawn still, as with reduced motion: re-shaping a window of its
// size at the animation's rate would keep the X server as busy as re-shaping
// the whole overlay; its shape is made again only when its radius changes,
// and the pointer only moves it.
//
// Each update lays the model out as a scene of sprites, pairs its items with
// the last one's by key, and turns the pairs into windows created, moved or
// changed, each where the scene put it; windows of items that went close
// themselves. The context, the glyphs and
// the model must outlive the panel. Main thread only.
class ShapedOverlayPanel final : public OverlayPanel {
public:
    static constexpr int updatesPerSecond = 15;

    // The windows of a new panel go above `stackAbove` (XCB_NONE: at the bottom).
    ShapedOverlayPanel(XRenderContext& context, GlyphCache& glyphs, EmojiOverlayModel& model, const DeviceRect& native,
                       xcb_window_t stackAbove);
    ~ShapedOverlayPanel() override;

    void update() override;
    void handleEvent(const xcb_generic_event_t& event) override;
    // Bottom to top: the aura, the cracks, the creatures, each list in order.
    std::vector<xcb_window_t> windows() const override;
    std::vector<std::uint32_t> resourcesOf(xcb_window_t window) const override;

private:
    // One creature's window.
    struct Sprite {
        OverlayWindow window;
        const Glyph* glyph = nullptr;
        SpriteFrame frame;
        // Its shape: detailedShape, or spriteShape (staysDetailed).
        bool detailed = true;
    };
    struct AuraWindow {
        double radius = 0;
        std::unique_ptr<ShapedImageWindow> window;
    };
    struct CrackWindow {
        // The version of the crack's picture it shows.
        std::uint64_t version = 0;
        std::unique_ptr<ShapedImageWindow> window;
    };

    void updateNow();
    void updateAura(const SceneFrame& next);
    void updateCracks(SceneFrame& next);
    void updateSprites(const SceneFrame& next);
    std::unique_ptr<ShapedImageWindow> makeImageWindow(int x, int y, const QImage& image,
                                                       ShapedImageWindow::Shape shape);
    // A window of the panel goes: new windows no longer go above it.
    void forget(xcb_window_t window);
    void restack();
    xcb_connection_t* c() const;
    Sprite create(const SpriteFrame& frame, const Glyph& glyph);
    void change(Sprite& sprite, const SpriteFrame& frame, const Glyph& glyph);
    void reshape(const Sprite& sprite);
    void paint(const Sprite& sprite);
    xcb_render_picture_t colourPicture(const Glyph& glyph);
    const QImage& opaqueImage(const Glyph& glyph);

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
    ShieldAuraRenderer auraRenderer_;
    std::unique_ptr<CrackRenderer> crackRenderer_;
    std::uint64_t nextVersion_ = 1;
    // The scene last shown, and the windows of its items (none: the item
    // shows nothing), in the scene's order.
    SceneFrame shown_;
    std::optional<AuraWindow> aura_;
    std::vector<std::optional<CrackWindow>> cracks_;
    std::vector<std::optional<Sprite>> sprites_;
    QElapsedTimer sinceUpdate_;
    QObject timerContext_;
    std::vector<ObservationRegistrar::Token> observers_;
    // By look, detailed or not.
    std::map<std::pair<SpriteLook, bool>, std::vector<xcb_rectangle_t>> shapes_;
    std::map<std::size_t, QImage> opaqueImages_;
    std::map<std::size_t, std::unique_ptr<ServerPicture>> colourPictures_;
};

}  // namespace wraithly
