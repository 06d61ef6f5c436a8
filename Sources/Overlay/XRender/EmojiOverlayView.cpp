#include "Overlay/XRender/EmojiOverlayView.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

namespace wraithly {

namespace {

// The aura's image key; cracks get keys from 1 upwards.
constexpr std::uint64_t auraKey = 0;

}  // namespace

double wallClockSeconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

EmojiOverlayView::EmojiOverlayView(EmojiOverlayModel& model, GlyphCache& glyphs, OverlaySurface& surface, int width,
                                   int height, std::function<double()> clock)
    : model_(model),
      glyphs_(glyphs),
      surface_(surface),
      width_(width),
      height_(height),
      clock_(std::move(clock)),
      auraTimer_([this] { tickAura(); }) {
    for (int field :
         {EmojiOverlayModel::shieldAuraField, EmojiOverlayModel::cracksField, EmojiOverlayModel::pestsField}) {
        observers_.push_back(model_.registrar().observe(field, [this] { needsRedraw_ = true; }));
    }
}

EmojiOverlayView::~EmojiOverlayView() {
    for (ObservationRegistrar::Token token : observers_) model_.registrar().remove(token);
}

bool EmojiOverlayView::auraShown() const {
    const std::optional<ProjectedShieldAura>& aura = model_.shieldAura();
    return aura && std::isfinite(aura->position.x) && std::isfinite(aura->position.y) &&
           ShieldAuraRenderer::imageSide(aura->radius, glyphs_.scale()) > 0;
}

std::optional<EmojiOverlayView::DrawnAura> EmojiOverlayView::placeAura(std::optional<shieldAura::AuraTime> auraTime) {
    if (!auraShown()) return std::nullopt;
    const ProjectedShieldAura& aura = *model_.shieldAura();
    DrawnAura next;
    next.radius = aura.radius;
    if (!aura_ || auraTime || aura_->radius != aura.radius) {
        // A new picture: the animation moved on, the radius changed, or the aura just appeared.
        const shieldAura::AuraTime time = auraTime.value_or(auraAnimation_.current());
        // The last picture is let go first: the renderer then draws into its
        // own image again rather than into a fresh copy of it each frame.
        if (aura_) aura_->drawn.image.image = QImage();
        next.drawn.image = {auraKey, nextVersion_++,
                            auraRenderer_.render(aura.radius, time.t, time.animated, glyphs_.scale())};
        next.drawn.painted = std::make_shared<const PaintedRows>(next.drawn.image.image);
        ++auraRenderCount_;
    } else {
        next.drawn.image = aura_->drawn.image;
        next.drawn.painted = aura_->drawn.painted;
    }
    next.drawn.placement =
        placeCentredImage(aura.position, glyphs_.scale(), next.drawn.image.image.width(), width_, height_);
    return next;
}

std::vector<EmojiOverlayView::DrawnCrack> EmojiOverlayView::placeCracks() {
    std::map<UUID, const DrawnCrack*> before;
    for (const DrawnCrack& crack : cracks_) before.emplace(crack.id, &crack);
    std::vector<DrawnCrack> next;
    next.reserve(model_.cracks().size());
    for (const ProjectedCrack& crack : model_.cracks()) {
        DrawnCrack drawn{crack.id, std::isnan(crack.openingProgress) ? 0 : crack.openingProgress, crack.seed, {}};
        const auto found = before.find(crack.id);
        if (found != before.end() && found->second->progress == drawn.progress && found->second->seed == drawn.seed) {
            drawn.drawn.image = found->second->drawn.image;
            drawn.drawn.painted = found->second->drawn.painted;
        } else {
            // Rendered again only when its opening (or its look) changed.
            auto key = crackKeys_.find(crack.id);
            if (key == crackKeys_.end()) key = crackKeys_.emplace(crack.id, nextKey_++).first;
            if (!crackRenderer_) crackRenderer_ = std::make_unique<CrackRenderer>();
            drawn.drawn.image = {key->second, nextVersion_++,
                                 crackRenderer_->render(drawn.progress, drawn.seed, glyphs_.scale())};
            drawn.drawn.painted = std::make_shared<const PaintedRows>(drawn.drawn.image.image);
        }
        if (!drawn.drawn.image.image.isNull()) {
            drawn.drawn.placement =
                placeCentredImage(crack.position, glyphs_.scale(), drawn.drawn.image.image.width(), width_, height_);
        }
        next.push_back(std::move(drawn));
    }
    return next;
}

std::vector<EmojiOverlayView::DrawnPest> EmojiOverlayView::place(const std::vector<ProjectedPest>& pests) {
    std::vector<DrawnPest> placed;
    placed.reserve(pests.size());
    for (const ProjectedPest& pest : pests) {
        DrawnPest drawn{pest, std::nullopt, nullptr};
        // The glyph is made only for a creature that could show.
        if (pest.opacity > 0 && std::isfinite(pest.opacity)) {
            const Glyph& glyph = glyphs_.glyph(pest.emoji, pest.saturation);
            drawn.placement = placeGlyph(pest, glyphs_.scale(), width_, height_, glyph.content);
            if (drawn.placement) drawn.glyph = &glyph;
        }
        placed.push_back(std::move(drawn));
    }
    return placed;
}

EmojiOverlayView::Changes EmojiOverlayView::changedRects(const std::optional<DrawnAura>& aura,
                                                         const std::vector<DrawnCrack>& cracks,
                                                         const std::vector<DrawnPest>& next) const {
    Changes changes;
    // A drawing that moved a little is cleared as one rectangle holding both
    // places: about the pixels of the two, each filled once.
    auto clearBoth = [&changes](const PixelRect& old, const PixelRect& now) {
        const PixelRect both = old.united(now);
        if (both.area() <= old.area() + now.area()) {
            changes.cleared.push_back(both);
        } else {
            changes.cleared.push_back(old);
            changes.drawn.push_back(now);
        }
    };
    // The aura and the cracks are drawn clipped to the cleared area, so both
    // where they were and where they are now are cleared when they change:
    // only the pixels they paint, gathered here and cleared in bands of rows
    // at the end.
    std::vector<PlacedRows> images;
    auto clearImage = [&images](const DrawnImage& drawn) {
        if (drawn.placement && drawn.painted) {
            images.push_back(PlacedRows{drawn.painted.get(), drawn.placement->x, drawn.placement->y});
        }
    };
    auto sameImage = [](const DrawnImage& a, const DrawnImage& b) {
        return a.placement == b.placement && (!a.placement || a.image.version == b.image.version);
    };
    auto clearChangedImage = [&](const DrawnImage& old, const DrawnImage& now) {
        if (sameImage(old, now)) return;
        clearImage(old);
        clearImage(now);
    };
    if (aura_ && aura) {
        clearChangedImage(aura_->drawn, aura->drawn);
    } else if (aura_) {
        clearImage(aura_->drawn);
    } else if (aura) {
        clearImage(aura->drawn);
    }

    std::map<UUID, std::size_t> cracksBefore;
    for (std::size_t i = 0; i < cracks_.size(); ++i) cracksBefore.emplace(cracks_[i].id, i);
    std::vector<bool> crackKept(cracks_.size(), false);
    std::size_t lastCrack = 0;
    bool cracksInOrder = true;
    for (const DrawnCrack& now : cracks) {
        const auto found = cracksBefore.find(now.id);
        if (found == cracksBefore.end()) {
            clearImage(now.drawn);
            continue;
        }
        crackKept[found->second] = true;
        if (found->second < lastCrack) cracksInOrder = false;
        lastCrack = found->second;
        clearChangedImage(cracks_[found->second].drawn, now.drawn);
    }
    for (std::size_t i = 0; i < cracks_.size(); ++i) {
        if (!crackKept[i] || !cracksInOrder) clearImage(cracks_[i].drawn);
    }
    appendPaintedBands(images, width_, height_, changes.cleared);

    // Mostly the same creatures in the same order as before: paired by
    // position then, by identifier only otherwise.
    bool samePests = drawn_.size() == next.size();
    for (std::size_t i = 0; samePests && i < next.size(); ++i) samePests = drawn_[i].pest.id == next[i].pest.id;
    std::map<UUID, std::size_t> before;
    if (!samePests) {
        for (std::size_t i = 0; i < drawn_.size(); ++i) before.emplace(drawn_[i].pest.id, i);
    }
    auto earlier = [&](std::size_t index) -> std::optional<std::size_t> {
        if (samePests) return index;
        const auto found = before.find(next[index].pest.id);
        if (found == before.end()) return std::nullopt;
        return found->second;
    };
    // What was drawn before must be cleared; where something is drawn now
    // only needs whatever lies there drawn again.
    auto add = [&changes](const DrawnPest& drawn, bool old) {
        if (drawn.placement) (old ? changes.cleared : changes.drawn).push_back(drawn.placement->bounds);
    };
    std::vector<bool> kept(drawn_.size(), false);
    std::size_t lastOldIndex = 0;
    bool sameOrder = true;
    for (std::size_t index = 0; index < next.size(); ++index) {
        const DrawnPest& now = next[index];
        const std::optional<std::size_t> oldIndex = earlier(index);
        if (!oldIndex) {
            add(now, false);
            continue;
        }
        const DrawnPest& old = drawn_[*oldIndex];
        kept[*oldIndex] = true;
        if (*oldIndex < lastOldIndex) sameOrder = false;
        lastOldIndex = *oldIndex;
        if (old.placement != now.placement || old.glyph != now.glyph) {
            if (old.placement && now.placement) {
                clearBoth(old.placement->bounds, now.placement->bounds);
            } else {
                add(old, true);
                add(now, false);
            }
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

void EmojiOverlayView::update(std::optional<shieldAura::AuraTime> auraTime, bool everything) {
    needsRedraw_ = false;
    std::optional<DrawnAura> aura = placeAura(auraTime);
    std::vector<DrawnCrack> cracks = placeCracks();
    std::vector<DrawnPest> pests = place(model_.pests());
    Changes changes;
    if (everything) {
        if (width_ > 0 && height_ > 0) changes.cleared.push_back(PixelRect{0, 0, width_, height_});
    } else {
        changes = changedRects(aura, cracks, pests);
    }
    if (aura_ && !aura) surface_.forgetImage(auraKey);
    aura_ = std::move(aura);
    cracks_ = std::move(cracks);
    drawn_ = std::move(pests);
    // Cracks that went take their kept pictures with them.
    for (auto it = crackKeys_.begin(); it != crackKeys_.end();) {
        const bool present = std::any_of(cracks_.begin(), cracks_.end(),
                                         [&it](const DrawnCrack& crack) { return crack.id == it->first; });
        if (present) {
            ++it;
        } else {
            surface_.forgetImage(it->second);
            it = crackKeys_.erase(it);
        }
    }
    if (!changes.cleared.empty() || !changes.drawn.empty()) paint(std::move(changes));
}

void EmojiOverlayView::redraw() {
    const double now = clock_();
    const bool shown = auraShown();
    const std::optional<shieldAura::AuraTime> auraTime =
        auraAnimation_.snapshot(now, shown, shown && model_.shieldAura()->isAnimated);
    if (needsRedraw_ || auraTime) update(auraTime, false);
    // Each snapshot starts the timer's count again: while snapshots come at
    // least 30 times a second, they carry the animation on in the frames they
    // paint anyway, and the timer only fills longer gaps. A tick of its own
    // between two snapshots would repaint the aura, and every creature over
    // it, in a frame of its own.
    if (auraAnimation_.wantsTimer(now)) {
        auraTimer_.restart();
    } else {
        auraTimer_.setWanted(false);
    }
}

void EmojiOverlayView::redrawAll() { update(std::nullopt, true); }

void EmojiOverlayView::tickAura() {
    const double now = clock_();
    if (const std::optional<shieldAura::AuraTime> auraTime = auraAnimation_.tick(now)) update(auraTime, false);
    auraTimer_.setWanted(auraAnimation_.wantsTimer(now));
}

void EmojiOverlayView::paint(Changes changes) {
    // Every creature that touches the changed area is drawn again whole, and
    // its box joins the area to clear; repeated until no other creature
    // touches it. Each pixel that held a drawing is then cleared; the aura
    // and the cracks are drawn again inside the cleared area only, and every
    // creature that covers a pixel of the area draws it again, in order: no
    // clip is needed for creatures beyond the window-reveal mask, and
    // drawings away from the changes are left alone.
    std::vector<PixelRect>& cleared = changes.cleared;
    std::vector<PixelRect> area = cleared;
    area.insert(area.end(), changes.drawn.begin(), changes.drawn.end());
    auto holds = [&cleared](const PixelRect& box) {
        return std::any_of(cleared.begin(), cleared.end(), [&box](const PixelRect& r) { return r.contains(box); });
    };
    // Each pass looks only at the rectangles the pass before added: a
    // creature left alone so far was already checked against the others.
    std::vector<bool> redrawn(drawn_.size(), false);
    for (std::size_t checked = 0; checked < area.size();) {
        const std::size_t end = area.size();
        for (std::size_t i = 0; i < drawn_.size(); ++i) {
            if (redrawn[i] || !drawn_[i].placement) continue;
            const PixelRect& box = drawn_[i].placement->bounds;
            if (!std::any_of(area.begin() + static_cast<std::ptrdiff_t>(checked),
                             area.begin() + static_cast<std::ptrdiff_t>(end),
                             [&box](const PixelRect& r) { return box.intersects(r); })) {
                continue;
            }
            redrawn[i] = true;
            if (!holds(box)) {
                cleared.push_back(box);
                area.push_back(box);
            }
        }
        checked = end;
    }

    // The aura lies at the bottom: inside its square the cleared pixels take
    // its picture directly, in one pass instead of a clear and a draw over
    // it; elsewhere they are cleared.
    std::vector<PixelRect> clip;
    const DrawnImage* aura =
        aura_ && aura_->drawn.placement && !aura_->drawn.image.image.isNull() ? &aura_->drawn : nullptr;
    if (aura) {
        std::vector<PixelRect> fills;
        const PixelRect& square = aura->placement->bounds;
        for (const PixelRect& r : cleared) {
            if (const std::optional<PixelRect> part = r.intersection(square)) {
                clip.push_back(*part);
                for (const PixelRect& piece : subtract(r, square)) fills.push_back(piece);
            } else {
                fills.push_back(r);
            }
        }
        surface_.beginFrame(fills);
        if (!clip.empty()) surface_.replaceWithImage(aura->image, aura->placement->x, aura->placement->y, clip);
    } else {
        surface_.beginFrame(cleared);
    }

    // Then the cracks in order, each only where the frame cleared.
    auto drawInCleared = [&](const DrawnImage& drawn) {
        if (!drawn.placement) return;
        clip.clear();
        for (const PixelRect& r : cleared) {
            if (const std::optional<PixelRect> part = r.intersection(drawn.placement->bounds)) clip.push_back(*part);
        }
        if (!clip.empty()) surface_.drawImage(drawn.image, drawn.placement->x, drawn.placement->y, clip);
    };
    for (const DrawnCrack& crack : cracks_) drawInCleared(crack.drawn);

    for (std::size_t i = 0; i < drawn_.size(); ++i) {
        if (!redrawn[i]) continue;
        const DrawnPest& drawn = drawn_[i];
        surface_.drawGlyph(*drawn.glyph, *drawn.placement, drawn.placement->visibleParts);
    }
    surface_.endFrame();
    ++paintCount_;
}

}  // namespace wraithly
