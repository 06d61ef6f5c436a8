#pragma once

#include <vector>

#include "Overlay/Scene/SceneFrame.hpp"
#include "Picture/PixelRect.hpp"

namespace wraithly {

// The pixels of a panel to repaint between two frames.
struct SceneDamage {
    // Pixels that held a drawing: cleared, then drawn again.
    std::vector<PixelRect> cleared;
    // Pixels where something is drawn now, over whatever already lies there.
    std::vector<PixelRect> drawn;

    bool isEmpty() const { return cleared.empty() && drawn.empty(); }
    bool operator==(const SceneDamage&) const = default;
};

// What changed from `before` to `now` (same panel; pictures filled in):
// - the aura and the cracks, drawn clipped to the cleared area, where their
//   picture or its place changed: the pixels they painted before and paint
//   now, in bands of rows (appendPaintedBands); all old cracks when the
//   cracks changed their order;
// - a creature that moved or changed its glyph: both boxes, as one rectangle
//   when that is no larger than the two; one that went: its old box; one
//   that came: its new box, as drawn; when creatures changed their order
//   (and so may cover each other differently), every old box.
SceneDamage damage(const SceneFrame& before, const SceneFrame& now);

// How to repaint a frame's damage: which pixels to clear, and which
// creatures to draw again whole (in their order) over the aura and the
// cracks redrawn inside the cleared pixels.
struct ScenePaint {
    // The damage's cleared rectangles and the box of every creature drawn
    // again that they do not already hold.
    std::vector<PixelRect> cleared;
    // Per creature of the frame: drawn again.
    std::vector<bool> pestsDrawn;
};

// Every creature touching the damage is drawn again, and its box joins the
// area to clear, until no other creature touches the area; creatures away
// from it are left alone.
ScenePaint planPaint(const SceneFrame& frame, SceneDamage damage);

}  // namespace wraithly
