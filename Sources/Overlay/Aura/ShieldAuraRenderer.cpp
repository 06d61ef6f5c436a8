#include "Overlay/Aura/ShieldAuraRenderer.hpp"

#include <cmath>
#include <functional>

namespace wraithly {

int ShieldAuraRenderer::imageSide(double radius, double devicePixelRatio) {
    if (!std::isfinite(radius) || !(radius > 0) || !std::isfinite(devicePixelRatio) || !(devicePixelRatio > 0)) {
        return 0;
    }
    constexpr double largestPulse = 1.025;
    return static_cast<int>(
        std::ceil(shieldAura::layoutSide * shieldAura::auraScale(radius, largestPulse) * devicePixelRatio));
}

const QImage& ShieldAuraRenderer::render(double radius, double t, bool animated, double devicePixelRatio) {
    using namespace shieldAura;
    const int side = imageSide(radius, devicePixelRatio);
    if (side == 0) {
        image_ = QImage();
        return image_;
    }
    const AuraTime time = auraTime(t, animated);
    const double scale = auraScale(radius, auraMotion(time).pulse) * devicePixelRatio;
    const Point centre{side / 2.0, side / 2.0};

    // Everything soft (the gas cloud, rings 1 to 4 and the two shadows) is
    // drawn apart from the sharp parts: the gas and what lies over it are
    // kept apart until the specks are drawn, so that the specks can still be
    // put under the rings. From a scale of 3/4 on (without the pulse, so that
    // a shield never switches while it breathes) the soft parts are drawn at
    // half resolution, where their blurs cost a quarter, and scaled up once;
    // smaller auras would lose too much of their thinner rings that way.
    const bool halfResolution = auraScale(radius, 1) * devicePixelRatio >= 0.75;
    const int softSide = halfResolution ? (side + 1) / 2 : side;
    const double softFactor = halfResolution ? 0.5 : 1;
    const Point softCentre{centre.x * softFactor, centre.y * softFactor};
    if (layer_.width() != side || layer_.height() != side) layer_.reset(side, side);
    for (AuraLayer* layer : {&softGas_, &softRings_}) {
        if (layer->width() != softSide || layer->height() != softSide) {
            layer->reset(softSide, softSide);
        } else {
            layer->clear();
        }
    }
    rings_.prepareSharpRings(side, side, centre, scale, time);
    if (halfResolution) {
        gas_.drawCloud(softGas_, softCentre, scale / 2, time, halfResolutionSigma(blurSigma(gasBlurRadius) * scale));
    } else {
        gas_.drawCloud(softGas_, softCentre, scale, time);
    }
    rings_.drawSoftParts(softRings_, softCentre, scale * softFactor, time, halfResolution);
    softGas_.overLayer(softRings_);

    std::function<float(int, int)> ringsCover;
    if (halfResolution) {
        layer_.upscaleFrom(softGas_);
        // What lies over the specks is needed at their few pixels only.
        ringsCover = [this](int x, int y) { return layer_.upscaledAlphaAt(softRings_, x, y); };
    } else {
        layer_.copyFrom(softGas_);
        ringsCover = [this](int x, int y) { return softRings_.alpha(x, y); };
    }
    gas_.drawSpecks(layer_, centre, scale, time, ringsCover);
    rings_.drawSharpRings(layer_, centre, scale, time);
    layer_.writeTo(image_);
    return image_;
}

}  // namespace wraithly
