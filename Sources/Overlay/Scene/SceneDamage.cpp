#include "Overlay/Scene/SceneDamage.hpp"

#include <algorithm>
#include <cstddef>

#include "Overlay/Scene/SceneMatch.hpp"

namespace wraithly {

namespace {

// The aura's and the cracks' painted pixels to clear.
class ImageDamage {
public:
    void add(const SceneImage& picture) {
        if (picture.placement && picture.painted) {
            images_.push_back(PlacedRows{picture.painted.get(), picture.placement->x, picture.placement->y});
        }
    }
    // Both when the picture or its place changed.
    void addChanged(const SceneImage& before, const SceneImage& now) {
        const bool same =
            before.placement == now.placement && (!before.placement || before.image.version == now.image.version);
        if (same) return;
        add(before);
        add(now);
    }
    void appendTo(const SceneFrame& frame, std::vector<PixelRect>& out) const {
        appendPaintedBands(images_, frame.width, frame.height, out);
    }

private:
    std::vector<PlacedRows> images_;
};

void addPestDamage(const SceneFrame& before, const SceneFrame& now, SceneDamage& damage) {
    // What was drawn before must be cleared; where something is drawn now
    // only needs whatever lies there drawn again.
    auto clear = [&damage](const ScenePest& pest) {
        if (pest.placement) damage.cleared.push_back(pest.placement->bounds);
    };
    auto draw = [&damage](const ScenePest& pest) {
        if (pest.placement) damage.drawn.push_back(pest.placement->bounds);
    };
    const SceneMatch matched = match(before.pests, now.pests);
    for (const SceneMatch::Kept& kept : matched.kept) {
        const ScenePest& old = before.pests[kept.before];
        const ScenePest& pest = now.pests[kept.now];
        if (old.placement == pest.placement && old.glyph == pest.glyph) continue;
        if (old.placement && pest.placement) {
            // A creature that moved a little is cleared as one rectangle
            // holding both places: about the pixels of the two, each filled once.
            const PixelRect& from = old.placement->bounds;
            const PixelRect& to = pest.placement->bounds;
            const PixelRect both = from.united(to);
            if (both.area() <= from.area() + to.area()) {
                damage.cleared.push_back(both);
            } else {
                damage.cleared.push_back(from);
                damage.drawn.push_back(to);
            }
        } else {
            clear(old);
            draw(pest);
        }
    }
    for (std::size_t index : matched.added) draw(now.pests[index]);
    for (std::size_t index : matched.removed) clear(before.pests[index]);
    // Creatures that changed places in the drawing order may overlap: draw
    // all of them again.
    if (!matched.inOrder) {
        for (const ScenePest& old : before.pests) clear(old);
    }
}

}  // namespace

SceneDamage damage(const SceneFrame& before, const SceneFrame& now) {
    SceneDamage result;
    ImageDamage images;
    if (before.aura && now.aura) {
        images.addChanged(before.aura->picture, now.aura->picture);
    } else if (before.aura) {
        images.add(before.aura->picture);
    } else if (now.aura) {
        images.add(now.aura->picture);
    }
    const SceneMatch cracks = match(before.cracks, now.cracks);
    for (const SceneMatch::Kept& kept : cracks.kept) {
        images.addChanged(before.cracks[kept.before].picture, now.cracks[kept.now].picture);
    }
    for (std::size_t index : cracks.added) images.add(now.cracks[index].picture);
    if (cracks.inOrder) {
        for (std::size_t index : cracks.removed) images.add(before.cracks[index].picture);
    } else {
        // Cracks that changed places in the drawing order: all of them again.
        for (const SceneCrack& old : before.cracks) images.add(old.picture);
    }
    images.appendTo(now, result.cleared);
    addPestDamage(before, now, result);
    return result;
}

ScenePaint planPaint(const SceneFrame& frame, SceneDamage damage) {
    ScenePaint plan{std::move(damage.cleared), std::vector<bool>(frame.pests.size(), false)};
    std::vector<PixelRect>& cleared = plan.cleared;
    std::vector<PixelRect> area = cleared;
    area.insert(area.end(), damage.drawn.begin(), damage.drawn.end());
    auto holds = [&cleared](const PixelRect& box) {
        return std::any_of(cleared.begin(), cleared.end(), [&box](const PixelRect& r) { return r.contains(box); });
    };
    // Each pass looks only at the rectangles the pass before added: a
    // creature left alone so far was already checked against the others.
    for (std::size_t checked = 0; checked < area.size();) {
        const std::size_t end = area.size();
        for (std::size_t i = 0; i < frame.pests.size(); ++i) {
            if (plan.pestsDrawn[i] || !frame.pests[i].placement) continue;
            const PixelRect& box = frame.pests[i].placement->bounds;
            if (!std::any_of(area.begin() + static_cast<std::ptrdiff_t>(checked),
                             area.begin() + static_cast<std::ptrdiff_t>(end),
                             [&box](const PixelRect& r) { return box.intersects(r); })) {
                continue;
            }
            plan.pestsDrawn[i] = true;
            if (!holds(box)) {
                cleared.push_back(box);
                area.push_back(box);
            }
        }
        checked = end;
    }
    return plan;
}

}  // namespace wraithly
