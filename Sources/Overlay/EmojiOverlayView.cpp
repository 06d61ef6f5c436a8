#include "Overlay/EmojiOverlayView.hpp"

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

std::vector<PixelRect> EmojiOverlayView::changedRects(const std::vector<DrawnPest>& next) const {
    std::map<UUID, std::size_t> before;
    for (std::size_t i = 0; i < drawn_.size(); ++i) before.emplace(drawn_[i].pest.id, i);

    std::vector<PixelRect> dirty;
    auto add = [&dirty](const DrawnPest& drawn) {
        if (drawn.placement) dirty.push_back(drawn.placement->bounds);
    };
    std::vector<bool> kept(drawn_.size(), false);
    std::size_t lastOldIndex = 0;
    bool sameOrder = true;
    for (const DrawnPest& now : next) {
        const auto found = before.find(now.pest.id);
        if (found == before.end()) {
            add(now);
            continue;
        }
        const DrawnPest& old = drawn_[found->second];
        kept[found->second] = true;
        if (found->second < lastOldIndex) sameOrder = false;
        lastOldIndex = found->second;
        if (old.placement != now.placement || old.glyph != now.glyph) {
            add(old);
            add(now);
        }
    }
    for (std::size_t i = 0; i < drawn_.size(); ++i) {
        if (!kept[i]) add(drawn_[i]);
    }
    if (!sameOrder) {
        // Creatures that changed places in the drawing order may overlap:
        // draw all of them again.
        for (const DrawnPest& old : drawn_) add(old);
        for (const DrawnPest& now : next) add(now);
    }
    return dirty;
}

void EmojiOverlayView::redraw() {
    if (!needsRedraw_) return;
    needsRedraw_ = false;
    std::vector<DrawnPest> next = place(model_.pests());
    const std::vector<PixelRect> dirty = changedRects(next);
    drawn_ = std::move(next);
    if (!dirty.empty()) paint(dirty);
}

void EmojiOverlayView::redrawAll() {
    needsRedraw_ = false;
    drawn_ = place(model_.pests());
    if (width_ > 0 && height_ > 0) paint({PixelRect{0, 0, width_, height_}});
}

void EmojiOverlayView::paint(const std::vector<PixelRect>& dirty) {
    surface_.beginFrame(dirty);

    // The shield aura goes here, below everything else, and above it the
    // screen cracks in order; neither is drawn yet.

    std::vector<PixelRect> clip;
    for (const DrawnPest& drawn : drawn_) {
        if (!drawn.placement) continue;
        clip.clear();
        for (const PixelRect& part : drawn.placement->visibleParts) {
            for (const PixelRect& rect : dirty) {
                if (const std::optional<PixelRect> overlap = part.intersection(rect)) clip.push_back(*overlap);
            }
        }
        if (!clip.empty()) surface_.drawGlyph(*drawn.glyph, *drawn.placement, clip);
    }
    surface_.endFrame();
}

}  // namespace wraithly
