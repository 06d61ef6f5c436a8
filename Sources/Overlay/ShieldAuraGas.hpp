#pragma once

#include "Overlay/AuraLayer.hpp"
#include "Overlay/ShieldAura.hpp"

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

private:
    AuraLayer blobs_;
};

}  // namespace wraithly
