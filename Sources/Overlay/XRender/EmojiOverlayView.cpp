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

void EmojiOverlayView::renderAura(SceneFrame& next, std::optional<shieldAura::AuraTime> auraTime) {
    if (!next.aura) return;
    SceneAura& aura = *next.aura;
    std::optional<SceneAura>& before = shown_.aura;
    if (!before || auraTime || before->radius != aura.radius) {
        // A new picture: the animation moved on, the radius changed, or the aura just appeared.
        const shieldAura::AuraTime time = auraTime.value_or(auraAnimation_.current());
        // The last picture is let go first: the renderer then draws into its
        // own image again rather than into a fresh copy of it each frame.
        if (before) before->picture.image.image = QImage();
        aura.picture.image = {auraKey, nextVersion_++,
                              auraRenderer_.render(aura.radius, time.t, time.animated, glyphs_.scale())};
        aura.picture.painted = std::make_shared<const PaintedRows>(aura.picture.image.image);
    } else {
        aura.picture.image = before->picture.image;
        aura.picture.painted = before->picture.painted;
    }
}

void EmojiOverlayView::renderCracks(SceneFrame& next) {
    keepCrackPictures(shown_, next);
    for (SceneCrack& crack : next.cracks) {
        // Kept from the frame before: it looks the same.
        if (crack.picture.image.version != 0) continue;
        auto key = crackKeys_.find(crack.key);
        if (key == crackKeys_.end()) key = crackKeys_.emplace(crack.key, nextKey_++).first;
        if (!crackRenderer_) crackRenderer_ = std::make_unique<CrackRenderer>();
        crack.picture.image = {key->second, nextVersion_++,
                               crackRenderer_->render(crack.progress, crack.seed, glyphs_.scale())};
        crack.picture.painted = std::make_shared<const PaintedRows>(crack.picture.image.image);
    }
}

void EmojiOverlayView::update(std::optional<shieldAura::AuraTime> auraTime, bool everything) {
    needsRedraw_ = false;
    SceneFrame next = layoutScene(model_, glyphs_, width_, height_);
    renderAura(next, auraTime);
    renderCracks(next);
    SceneDamage changes;
    if (everything) {
        if (width_ > 0 && height_ > 0) changes.cleared.push_back(PixelRect{0, 0, width_, height_});
    } else {
        changes = damage(shown_, next);
    }
    if (shown_.aura && !next.aura) surface_.forgetImage(auraKey);
    shown_ = std::move(next);
    // Cracks that went take their kept pictures with them.
    for (auto it = crackKeys_.begin(); it != crackKeys_.end();) {
        const bool present = std::any_of(shown_.cracks.begin(), shown_.cracks.end(),
                                         [&it](const SceneCrack& crack) { return crack.key == it->first; });
        if (present) {
            ++it;
        } else {
            surface_.forgetImage(it->second);
            it = crackKeys_.erase(it);
        }
    }
    if (!changes.isEmpty()) paint(std::move(changes));
}

void EmojiOverlayView::redraw() {
    const double now = clock_();
    const bool shown = auraCanShow(model_.shieldAura(), glyphs_.scale());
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

void EmojiOverlayView::paint(SceneDamage damage) {
    // Each pixel that held a drawing is cleared; the aura and the cracks are
    // drawn again inside the cleared area only, and every creature the plan
    // names draws again whole, in order: no clip is needed for creatures
    // beyond the window-reveal mask, and drawings away from the changes are
    // left alone.
    const ScenePaint plan = planPaint(shown_, std::move(damage));
    const std::vector<PixelRect>& cleared = plan.cleared;

    // The aura lies at the bottom: inside its square the cleared pixels take
    // its picture directly, in one pass instead of a clear and a draw over
    // it; elsewhere they are cleared.
    std::vector<PixelRect> clip;
    const SceneImage* aura = shown_.aura && shown_.aura->picture.placement && !shown_.aura->picture.image.image.isNull()
                                 ? &shown_.aura->picture
                                 : nullptr;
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
    for (const SceneCrack& crack : shown_.cracks) {
        const SceneImage& picture = crack.picture;
        if (!picture.placement) continue;
        clip.clear();
        for (const PixelRect& r : cleared) {
            if (const std::optional<PixelRect> part = r.intersection(picture.placement->bounds)) clip.push_back(*part);
        }
        if (!clip.empty()) surface_.drawImage(picture.image, picture.placement->x, picture.placement->y, clip);
    }

    for (std::size_t i = 0; i < shown_.pests.size(); ++i) {
        if (!plan.pestsDrawn[i]) continue;
        const ScenePest& pest = shown_.pests[i];
        surface_.drawGlyph(*pest.glyph, *pest.placement, pest.placement->visibleParts);
    }
    surface_.endFrame();
}

}  // namespace wraithly
