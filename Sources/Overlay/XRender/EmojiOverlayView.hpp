#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "Overlay/Aura/ShieldAuraRenderer.hpp"
#include "Overlay/Scene/AuraAnimation.hpp"
#include "Overlay/Scene/CrackRenderer.hpp"
#include "Overlay/Scene/EmojiOverlayModel.hpp"
#include "Overlay/Scene/GlyphCache.hpp"
#include "Overlay/Scene/SceneDamage.hpp"
#include "Overlay/Scene/SceneFrame.hpp"
#include "Overlay/XRender/AuraTimer.hpp"
#include "Overlay/XRender/OverlaySurface.hpp"

namespace wraithly {

// Wall-clock seconds, the time base of the shield aura's animation.
double wallClockSeconds();

// Draws one display's model on its surface: from bottom to top the shield
// aura, the screen cracks, then the creatures, each list in order. It redraws
// only when the model changed or the aura's animation asks for a new frame,
// and then only the scene's damage: the rectangles where something moved,
// appeared, went or changed its picture. The aura and the cracks are
// rendered here into small images, each again only when its picture
// changes: a crack when its opening changes, the aura when its radius
// changes or its animation moves on. The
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

    // A snapshot was rendered: draws what changed since the last drawing,
    // nothing when nothing did.
    void redraw();
    // Draws the whole panel again (after its contents were lost).
    void redrawAll();
    // The aura's animation timer fired (called by the view's own timer).
    void tickAura();

private:
    void update(std::optional<shieldAura::AuraTime> auraTime, bool everything);
    // The pictures of the new frame's aura and cracks: kept from the frame
    // before where they look the same, rendered otherwise.
    void renderAura(SceneFrame& next, std::optional<shieldAura::AuraTime> auraTime);
    void renderCracks(SceneFrame& next);
    void paint(SceneDamage damage);

    EmojiOverlayModel& model_;
    GlyphCache& glyphs_;
    OverlaySurface& surface_;
    int width_;
    int height_;
    std::function<double()> clock_;
    std::vector<ObservationRegistrar::Token> observers_;
    bool needsRedraw_ = true;
    SceneFrame shown_;
    std::map<UUID, std::uint64_t> crackKeys_;
    std::uint64_t nextKey_ = 1;
    std::uint64_t nextVersion_ = 1;
    std::unique_ptr<CrackRenderer> crackRenderer_;
    ShieldAuraRenderer auraRenderer_;
    AuraAnimation auraAnimation_;
    AuraTimer auraTimer_;
};

}  // namespace wraithly
