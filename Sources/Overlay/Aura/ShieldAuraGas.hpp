#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "Overlay/Aura/ShieldAura.hpp"
#include "Overlay/Raster/AuraLayer.hpp"

namespace wraithly {

// The gas under the rings: 72 soft blobs drawn into their own layer, blurred
// as one, then added (plus-lighter) onto the target together with 24 unblurred
// specks. Everything follows from the time value; nothing is kept between
// frames but the buffers.
class ShieldAuraGas {
public:
    // `centre` is the aura's centre in pixels of `target`, `scale` the pixels
    // per layout point.
    void draw(AuraLayer& target, shieldAura::Point centre, double scale, shieldAura::AuraTime time);

    // The two halves of draw. drawCloud draws the blurred blobs; given a
    // sigma (in target pixels), it blurs by exactly that at the target's own
    // resolution, for a target that is itself drawn at half resolution.
    void drawCloud(AuraLayer& target, shieldAura::Point centre, double scale, shieldAura::AuraTime time,
                   std::optional<double> ownResolutionSigma = std::nullopt);
    // Adds the specks. Given `cover` (the alpha, at a pixel of the target,
    // of what lies over the gas), each speck's coverage is multiplied by
    // 1 − cover at its pixel, so that specks added after the rings show as if
    // they lay under them.
    void drawSpecks(AuraLayer& target, shieldAura::Point centre, double scale, shieldAura::AuraTime time,
                    const std::function<float(int x, int y)>& cover = {});

private:
    // The cloud as weights of its two colours (see drawBlob).
    CoverageMask inner_;
    CoverageMask middle_;
    void updateParticles(shieldAura::AuraTime time);

    std::vector<shieldAura::ShieldGasParticle> particles_;
    shieldAura::AuraTime particlesTime_;
};

}  // namespace wraithly
