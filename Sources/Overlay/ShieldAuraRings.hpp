#pragma once

#include <span>
#include <vector>

#include "Overlay/AuraLayer.hpp"
#include "Overlay/CoverageMask.hpp"
#include "Overlay/ShieldAura.hpp"

namespace wraithly {

// The outline of a closed polyline stroked with the given width: on each
// side, an offset line with a miter (limit 10, else a bevel) where the side is
// on the outside of the turn, and through the vertex itself where it is on the
// inside, as Qt's stroker builds it. The second side runs backwards, so the
// two outlines filled with the nonzero rule give the stroke. The polyline must
// not repeat its first point at the end.
struct StrokeOutline {
    std::vector<shieldAura::Point> left;
    std::vector<shieldAura::Point> right;
};
void buildStrokeOutline(std::span<const shieldAura::Point> closedPolyline, double lineWidth, StrokeOutline& outline);

// Draws the six rings of the aura, bottom to top, onto `layer`: each stroked
// into a mask, blurred, shadowed and coloured as its style says. `centre` is
// the aura's centre in pixels and `scale` the pixels per layout point.
class ShieldAuraRings {
public:
    void draw(AuraLayer& layer, shieldAura::Point centre, double scale, shieldAura::AuraTime time);

private:
    CoverageMask mask_;
    CoverageMask shadow_;
    StrokeOutline outline_;
};

}  // namespace wraithly
