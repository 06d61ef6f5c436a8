#include "Overlay/EmojiOverlayView.hpp"

#include <algorithm>
#include <map>

namespace wraithly {

EmojiOverlayView::EmojiOverlayView(EmojiOverlayModel& model, GlyphCache& glyphs, OverlaySurface& surface, int width,
                                   int height)
    : model_(model), glyphs_(glyphs), surface_(surface), width_(width), height_(height) {
    for (int field : {EmojiOverlayModel::shieldAuraField, EmojiOverlayModel::cracksField,
                      EmojiOverlayModel::pestsField}) {
        observers_.push_back(model_.registrar().observe(field, [this] { needsRedraw_ = true; }));
    }
}

EmojiOverlayView::~EmojiOverlayView() {
    for (ObservationRegistrar::Token token : observers_) model_.registrar().remove(token);
}

std::vector<EmojiOverlayView::DrawnPest> EmojiOverlayView::place(const std::vector<ProjectedPest>& pests) {
    std::vector<DrawnPest> placed;
    placed.reserve(pests.size());
    for (const ProjectedPest& pest : pests) {
        DrawnPest drawn{pest, placeGlyph(pest, glyphs_.scale(), width_, height_), nullptr};
        if (drawn.placement) drawn.glyph = &glyphs_.glyph(pest.emoji, pest.saturation);
        placed.push_back(std::move(drawn));
    }
    return placed;
}

EmojiOverlayView::Changes EmojiOverlayView::changedRects(const std::vector<DrawnPest>& next) const {
    std::map<UUID, std::size_t> before;
    for (std::size_t i = 0; i < drawn_.size(); ++i) before.emplace(drawn_[i].pest.id, i);

    Changes changes;
    // What was drawn before must be cleared; where something is drawn now
    // only needs whatever lies there drawn again.
    auto add = [&changes](const DrawnPest& drawn, bool old) {
        if (drawn.placement) (old ? changes.cleared : changes.drawn).push_back(drawn.placement->bounds);
    };
    std::vector<bool> kept(drawn_.size(), false);
    std::size_t lastOldIndex = 0;
    bool sameOrder = true;
    for (const DrawnPest& now : next) {
        const auto found = before.find(now.pest.id);
        if (found == before.end()) {
            add(now, false);
            continue;
        }
        const DrawnPest& old = drawn_[found->second];
        kept[found->second] = true;
        if (found->second < lastOldIndex) sameOrder = false;
        lastOldIndex = found->second;
        if (old.placement != now.placement || old.glyph != now.glyph) {
            add(old, true);
            add(now, false);
        }
    }
    for (std::size_t i = 0; i < drawn_.size(); ++i) {
        if (!kept[i]) add(drawn_[i], true);
    }
    if (!sameOrder) {
        // Creatures that changed places in the drawing order may overlap:
        // draw all of them again.
        for (const DrawnPest& old : drawn_) add(old, true);
    }
    return changes;
}

void EmojiOverlayView::redraw() {
    if (!needsRedraw_) return;
    needsRedraw_ = false;
    std::vector<DrawnPest> next = place(model_.pests());
    Changes changes = changedRects(next);
    drawn_ = std::move(next);
    if (!changes.cleared.empty() || !changes.drawn.empty()) paint(std::move(changes));
}

void EmojiOverlayView::redrawAll() {
    needsRedraw_ = false;
    drawn_ = place(model_.pests());
    if (width_ > 0 && height_ > 0) paint(Changes{{PixelRect{0, 0, width_, height_}}, {}});
}

void EmojiOverlayView::paint(Changes changes) {
    // Every creature that touches the changed area is drawn again whole, and
    // its box joins the area to clear; repeated until no other creature
    // touches it. Each pixel that held a drawing is then cleared, and every
    // creature that covers a pixel of the area draws it again, in order: no
    // clip is needed beyond the window-reveal mask, and creatures away from
    // the changes are left alone.
    std::vector<PixelRect>& cleared = changes.cleared;
    std::vector<PixelRect> area = cleared;
    area.insert(area.end(), changes.drawn.begin(), changes.drawn.end());
    auto touches = [&area](const PixelRect& box) {
        return std::any_of(area.begin(), area.end(), [&box](const PixelRect& r) { return box.intersection(r); });
    };
    auto holds = [&cleared](const PixelRect& box) {
        return std::any_of(cleared.begin(), cleared.end(),
                           [&box](const PixelRect& r) { return box.intersection(r) == box; });
    };
    std::vector<bool> redrawn(drawn_.size(), false);
    for (bool grew = true; grew;) {
        grew = false;
        for (std::size_t i = 0; i < drawn_.size(); ++i) {
            if (redrawn[i] || !drawn_[i].placement || !touches(drawn_[i].placement->bounds)) continue;
            redrawn[i] = true;
            if (!holds(drawn_[i].placement->bounds)) {
                cleared.push_back(drawn_[i].placement->bounds);
                area.push_back(drawn_[i].placement->bounds);
                grew = true;
            }
        }
    }

    surface_.beginFrame(cleared);

    // The shield aura goes here, below everything else, and above it the
    // screen cracks in order; neither is drawn yet.

    for (std::size_t i = 0; i < drawn_.size(); ++i) {
        if (!redrawn[i]) continue;
        const DrawnPest& drawn = drawn_[i];
        surface_.drawGlyph(*drawn.glyph, *drawn.placement, drawn.placement->visibleParts);
    }
    surface_.endFrame();
}

}  // namespace wraithly
