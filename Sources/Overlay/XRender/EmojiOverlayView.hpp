#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "Overlay/Scene/AuraAnimation.hpp"
#include "Overlay/Scene/AuraTimer.hpp"
#include "Overlay/Scene/CrackRenderer.hpp"
#include "Overlay/Scene/EmojiOverlayModel.hpp"
#include "Overlay/Scene/GlyphCache.hpp"
#include "Overlay/Scene/GlyphPlacement.hpp"
#include "Overlay/Scene/ImagePlacement.hpp"
#include "Overlay/XRender/OverlaySurface.hpp"
#include "Overlay/Scene/PaintedRows.hpp"
#include "Overlay/Aura/ShieldAuraRenderer.hpp"

namespace wraithly {

// Wall-clock seconds, the time base of the shield aura's animation.
double wallClockSeconds();

// Draws one display's model on its surface: from bottom to top the shield
// aura, the screen cracks, then the creatures, each list in order. It redraws
// only when the model changed or the aura's animation asks for a new frame,
// and then only the rectangles where something moved, appeared, went or
// changed its picture. The aura and the cracks are rendered here into small
// images, each again only when its picture changes: a crack when its opening
// changes, the aura when its radius changes or its animation moves on. The
// aura animates while snapshots keep arriving (each redraw() is one), in the
// frames they paint, and for a moment after, on a 33 ms timer that exists
// only meanwhile and ticks only 33 ms after the last snapshot. Main thread
// only.
class EmojiOverlayView {
public:
    // The panel is width × height device pixels. The model, the glyphs and
    // the surface must outlive the view. `clock` gives wall-clock seconds.
    EmojiOverlayView(EmojiOverlayModel& model, GlyphCache& glyphs, OverlaySurface& surface, int width, int height,
                     std::function<double()> clock = wallClockSeconds);
    ~EmojiOverlayView();
    EmojiOverlayView(const EmojiOverlayView&) = delete;
    EmojiOverlayView& operator=(const EmojiOverlayView&) = delete;

    // Whether the model changed since the last drawing.
    bool needsRedraw() const { return needsRedraw_; }
    // A snapshot was rendered: draws what changed since the last drawing,
    // nothing when nothing did.
    void redraw();
    // Draws the whole panel again (after its contents were lost).
    void redrawAll();
    // The aura's animation timer fired (called by the view's own timer).
    void tickAura();

    // Frames handed to the surface so far.
    int paintCount() const { return paintCount_; }
    // Times the aura's picture was rendered so far.
    int auraRenderCount() const { return auraRenderCount_; }
    // Whether the aura's animation timer exists now.
    bool auraTimerActive() const { return auraTimer_.isActive(); }

    // The creatures as last drawn, with their placements (none: nothing
    // shows of it), in drawing order.
    struct DrawnPest {
        ProjectedPest pest;
        std::optional<GlyphPlacement> placement;
        const Glyph* glyph = nullptr;
    };
    const std::vector<DrawnPest>& drawnPests() const { return drawn_; }

private:
    // A picture rendered here and where it lands (none: nothing shows).
    struct DrawnImage {
        OverlayImage image;
        // The pixels of the image that hold paint.
        std::shared_ptr<const PaintedRows> painted;
        std::optional<ImagePlacement> placement;
    };
    struct DrawnAura {
        double radius = 0;
        DrawnImage drawn;
    };
    struct DrawnCrack {
        UUID id;
        double progress = 0;
        std::uint64_t seed = 0;
        DrawnImage drawn;
    };
    // Rectangles of drawings to clear, and of new drawings.
    struct Changes {
        std::vector<PixelRect> cleared;
        std::vector<PixelRect> drawn;
    };

    void update(std::optional<shieldAura::AuraTime> auraTime, bool everything);
    std::optional<DrawnAura> placeAura(std::optional<shieldAura::AuraTime> auraTime);
    std::vector<DrawnCrack> placeCracks();
    std::vector<DrawnPest> place(const std::vector<ProjectedPest>& pests);
    Changes changedRects(const std::optional<DrawnAura>& aura, const std::vector<DrawnCrack>& cracks,
                         const std::vector<DrawnPest>& next) const;
    void paint(Changes changes);
    bool auraShown() const;

    EmojiOverlayModel& model_;
    GlyphCache& glyphs_;
    OverlaySurface& surface_;
    int width_;
    int height_;
    std::function<double()> clock_;
    std::vector<ObservationRegistrar::Token> observers_;
    bool needsRedraw_ = true;
    std::vector<DrawnPest> drawn_;
    std::optional<DrawnAura> aura_;
    std::vector<DrawnCrack> cracks_;
    std::map<UUID, std::uint64_t> crackKeys_;
    std::uint64_t nextKey_ = 1;
    std::uint64_t nextVersion_ = 1;
    std::unique_ptr<CrackRenderer> crackRenderer_;
    ShieldAuraRenderer auraRenderer_;
    AuraAnimation auraAnimation_;
    AuraTimer auraTimer_;
    int paintCount_ = 0;
    int auraRenderCount_ = 0;
};

}  // namespace wraithly
