#pragma once

#include <optional>
#include <vector>

#include "Overlay/EmojiOverlayModel.hpp"
#include "Overlay/GlyphCache.hpp"
#include "Overlay/GlyphPlacement.hpp"
#include "Overlay/OverlaySurface.hpp"

namespace wraithly {

// Draws one display's model on its surface: from bottom to top the shield
// aura, the screen cracks, then the creatures, each list in order. It redraws
// only when the model said something changed, and then only the rectangles
// where something moved, appeared or went. Main thread only.
class EmojiOverlayView {
public:
    // The panel is width × height device pixels. The model, the glyphs and
    // the surface must outlive the view.
    EmojiOverlayView(EmojiOverlayModel& model, GlyphCache& glyphs, OverlaySurface& surface, int width, int height);
    ~EmojiOverlayView();
    EmojiOverlayView(const EmojiOverlayView&) = delete;
    EmojiOverlayView& operator=(const EmojiOverlayView&) = delete;

    // Whether the model changed since the last drawing.
    bool needsRedraw() const { return needsRedraw_; }
    // Draws what changed since the last drawing; nothing when nothing did.
    void redraw();
    // Draws the whole panel again (after its contents were lost).
    void redrawAll();

    // The creatures as last drawn, with their placements (none: nothing
    // shows of it), in drawing order.
    struct DrawnPest {
        ProjectedPest pest;
        std::optional<GlyphPlacement> placement;
        const Glyph* glyph = nullptr;
    };
    const std::vector<DrawnPest>& drawnPests() const { return drawn_; }

private:
    // Rectangles of drawings to clear, and of new drawings.
    struct Changes {
        std::vector<PixelRect> cleared;
        std::vector<PixelRect> drawn;
    };
    std::vector<DrawnPest> place(const std::vector<ProjectedPest>& pests);
    Changes changedRects(const std::vector<DrawnPest>& next) const;
    void paint(Changes changes);

    EmojiOverlayModel& model_;
    GlyphCache& glyphs_;
    OverlaySurface& surface_;
    int width_;
    int height_;
    std::vector<ObservationRegistrar::Token> observers_;
    bool needsRedraw_ = true;
    std::vector<DrawnPest> drawn_;
};

}  // namespace wraithly
