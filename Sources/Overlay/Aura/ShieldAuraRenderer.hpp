#pragma once

#include <QImage>

#include <vector>

#include "Overlay/Aura/ShieldAuraGas.hpp"
#include "Overlay/Aura/ShieldAuraRings.hpp"
#include "Overlay/Raster/AuraLayer.hpp"

namespace wraithly {

// Draws the whole shield aura (gas, then the six rings) into a small
// premultiplied ARGB image whose middle is the aura's centre, ready to be
// composited over the display at the pointer (aura below cracks below
// creatures). The picture follows from radius, time and the animated flag
// alone; a time that is not a finite number, or animated false, gives the
// still aura.
class ShieldAuraRenderer {
public:
    // Side in pixels of the image for a radius: the 266-point square scaled to
    // the radius at its largest pulse (1.025), at `devicePixelRatio` pixels per
    // point. 0 when the radius is not a positive finite number.
    static int imageSide(double radius, double devicePixelRatio = 1);

    // Renders one frame. The image is imageSide × imageSide and its centre,
    // (side / 2, side / 2) in pixels, is the aura's centre; a null image when
    // there is nothing to draw. The reference stays valid until the next call.
    const QImage& render(double radius, double t, bool animated, double devicePixelRatio = 1);

private:
    AuraLayer layer_;
    AuraLayer softGas_;
    AuraLayer softRings_;
    ShieldAuraGas gas_;
    ShieldAuraRings rings_;
    QImage image_;
};

}  // namespace wraithly
