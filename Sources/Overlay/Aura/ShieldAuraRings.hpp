#pragma once

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "Overlay/Aura/ShieldAura.hpp"
#include "Overlay/Raster/AngularGradient.hpp"
#include "Overlay/Raster/AuraLayer.hpp"
#include "Overlay/Raster/CoverageMask.hpp"

namespace wraithly {

namespace shieldAura {
// The spectral and highlight gradients as AuraLayer reads them, built once on
// first use (thread-safe) and shared.
const AngularGradient& spectralGradient();
const AngularGradient& highlightGradient();
}  // namespace shieldAura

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

// Draws the six rings of the aura in two parts: the soft part (rings 1 to 4,
// blurred, and the shadows of rings 5 and 6), possibly into a layer at half
// resolution that is scaled up afterwards, and the sharp part (the thin rings
// 5 and 6 themselves) at full resolution. `centre` is the aura's centre in
// pixels of the layer and `scale` the layer's pixels per layout point.
class ShieldAuraRings {
public:
    // With `halfResolution`, the layer is drawn at half the final resolution
    // and the blurs are chosen for the picture it is scaled up to.
    void drawSoftParts(AuraLayer& layer, shieldAura::Point centre, double scale, shieldAura::AuraTime time,
                       bool halfResolution);
    void drawSharpRings(AuraLayer& layer, shieldAura::Point centre, double scale, shieldAura::AuraTime time);

    // Strokes the sharp rings for a full-resolution layer of width × height
    // ahead of the two calls above, which then take them from here: the
    // shadows among the soft parts as the sharp strokes averaged down to half
    // resolution (coverage is area, so four pixels' mean is the ring stroked
    // at half resolution) instead of stroking the rings a second time.
    void prepareSharpRings(int width, int height, shieldAura::Point centre, double scale, shieldAura::AuraTime time);

private:
    // The sharp rings' strokes, when prepareSharpRings made them for this
    // full-resolution geometry.
    struct SharpGeometry {
        int width = 0, height = 0;
        shieldAura::Point centre;
        double scale = 0;
        shieldAura::AuraTime time;
        friend bool operator==(const SharpGeometry&, const SharpGeometry&) = default;
    };
    const CoverageMask* preparedStroke(const shieldAura::RingStyle& style, const SharpGeometry& geometry) const;

    // Strokes one ring, turned by `turn` degrees, into the mask (made
    // width × height).
    void stroke(const shieldAura::RingStyle& style, shieldAura::Point centre, double scale, double turn, double t,
                CoverageMask& mask, int width, int height);

    // The soft parts' mask, and one mask for each sharp ring, so that none
    // is made anew every frame.
    CoverageMask mask_;
    std::array<CoverageMask, 6> sharpMasks_;
    std::optional<SharpGeometry> prepared_;
    StrokeOutline outline_;
};

}  // namespace wraithly
