/*
 * Renders the shield aura into a square image whose side fits the largest pulse for a given radius
 * and pixel ratio, while the drawing scale follows the current pulse. render reuses its layer,
 * draws the gas and then the rings onto it, and returns a reference to its own image, which the
 * next call overwrites.
 */
#include "Overlay/ShieldAuraRenderer.hpp"

#include <cmath>

namespace wraithly {

int ShieldAuraRenderer::imageSide(double radius, double devicePixelRatio) {
    if (!std::isfinite(radius) || !(radius > 0) || !std::isfinite(devicePixelRatio) || !(devicePixelRatio > 0)) {
        return 0;
    }
    constexpr double largestPulse = 1.025;
    return static_cast<int>(std::ceil(shieldAura::layoutSide * shieldAura::auraScale(radius, largestPulse) *
                                      devicePixelRatio));
}

const QImage& ShieldAuraRenderer::render(double radius, double t, bool animated, double devicePixelRatio) {
    using namespace shieldAura;
    const int side = imageSide(radius, devicePixelRatio);
    // An invalid radius or pixel ratio gives a null image.
    if (side == 0) {
        image_ = QImage();
        return image_;
    }
    const AuraTime time = auraTime(t, animated);
    const double scale = auraScale(radius, auraMotion(time).pulse) * devicePixelRatio;
    if (layer_.width() != side || layer_.height() != side) {
        layer_.reset(side, side);
    } else {
        layer_.clear();
    }
    const Point centre{side / 2.0, side / 2.0};
    gas_.draw(layer_, centre, scale, time);
    rings_.draw(layer_, centre, scale, time);
    layer_.writeTo(image_);
    return image_;
}

}  // namespace wraithly
