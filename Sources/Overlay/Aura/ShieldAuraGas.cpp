/*
 * Draws the aura's gas into an AuraLayer. drawCloud paints every particle as a soft blob into two
 * weight masks, blurs them and adds the blend of the inner and middle colours to the target.
 * drawSpecks then adds a small bright disc for every third particle. Both start with
 * updateParticles, which recomputes the particles only when the time changes, so the cloud and the
 * specks of one frame agree. The two masks are kept between calls and reallocated when the
 * target's size changes.
 */
#include "Overlay/Aura/ShieldAuraGas.hpp"

#include <algorithm>
#include <cmath>

namespace wraithly {

namespace {

using shieldAura::Color;

// One blob: a disc of diameter d filled with a radial gradient of three
// evenly spaced stops (inner colour, middle colour at 0.7, green at 0),
// mixed premultiplied, drawn source-over. Every colour of the cloud is the
// inner colour times one weight plus the middle colour times another (the
// alpha is the sum of the two), and source-over and blurs keep it so: the
// cloud is drawn as those two weights.
void drawBlob(CoverageMask& inner, CoverageMask& middle, double cx, double cy, double diameter, double opacity) {
    const double radius = diameter / 2;
    if (!(radius > 0)) return;
    // The pixel box around the disc, clipped to the mask; a disc wholly off the mask returns
    // before it touches either mask.
    const int x0 = std::max(0, static_cast<int>(std::floor(cx - radius)));
    const int y0 = std::max(0, static_cast<int>(std::floor(cy - radius)));
    const int x1 = std::min(inner.width(), static_cast<int>(std::ceil(cx + radius)) + 1);
    const int y1 = std::min(inner.height(), static_cast<int>(std::ceil(cy + radius)) + 1);
    if (x1 <= x0 || y1 <= y0) return;
    const PixelRect blob = PixelRect::fromEdges(x0, y0, x1, y1);
    inner.include(blob);
    middle.include(blob);
    const float a0 = static_cast<float>(opacity);
    const float a1 = static_cast<float>(0.7 * opacity);
    const float inverseRadius = static_cast<float>(1 / radius);
    for (int y = y0; y < y1; ++y) {
        const float dy = static_cast<float>(y + 0.5 - cy);
        float* innerRow = inner.plane() + static_cast<std::size_t>(y) * inner.width();
        float* middleRow = middle.plane() + static_cast<std::size_t>(y) * middle.width();
        for (int x = x0; x < x1; ++x) {
            const float dx = static_cast<float>(x + 0.5 - cx);
            const float u = std::sqrt(dx * dx + dy * dy) * inverseRadius;
            if (u >= 1) continue;
            float wInner, wMiddle;
            // Inside half the radius the weight moves linearly from inner to middle: at u = 0.25
            // it is 0.5 × opacity inner and 0.35 × opacity middle.
            if (u < 0.5f) {
                const float v = u * 2;
                wInner = a0 * (1 - v);
                wMiddle = a1 * v;
            } else {
                // At u = 0.5 the middle weight peaks at 0.7 × opacity and then falls to 0 at the
                // edge.
                wInner = 0;
                wMiddle = a1 * (1 - (u - 0.5f) * 2);  // towards the clear outer stop
            }
            // Source-over for each weight: both colours are opaque, so the blob's alpha is wInner
            // + wMiddle, and what was already there keeps the rest.
            const float keep = 1 - (wInner + wMiddle);
            innerRow[x] = wInner + innerRow[x] * keep;
            middleRow[x] = wMiddle + middleRow[x] * keep;
        }
    }
}

// A small disc added onto the layer, its coverage taken from 4 × 4 samples a pixel.
void addSpeck(AuraLayer& layer, double cx, double cy, double diameter, Color color,
              const std::function<float(int, int)>& cover) {
    const double radius = diameter / 2;
    const int x0 = static_cast<int>(std::floor(cx - radius));
    const int y0 = static_cast<int>(std::floor(cy - radius));
    const int x1 = static_cast<int>(std::ceil(cx + radius));
    const int y1 = static_cast<int>(std::ceil(cy + radius));
    const double radiusSquared = radius * radius;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            int inside = 0;
            for (int sy = 0; sy < 4; ++sy) {
                for (int sx = 0; sx < 4; ++sx) {
                    const double dx = x + (sx + 0.5) / 4 - cx;
                    const double dy = y + (sy + 0.5) / 4 - cy;
                    if (dx * dx + dy * dy <= radiusSquared) ++inside;
                }
            }
            // Example: 12 of the 16 samples inside give a coverage of 0.75.
            float coverage = inside / 16.0f;
            // The optional cover callback dims the speck where something covers it, and only for
            // pixels inside the layer.
            if (cover && x >= 0 && y >= 0 && x < layer.width() && y < layer.height()) {
                coverage *= 1 - cover(x, y);
            }
            layer.plusPixel(x, y, color, coverage);
        }
    }
}

}  // namespace

void ShieldAuraGas::updateParticles(shieldAura::AuraTime time) {
    // The cloud and the specks of one frame share the particles.
    if (particlesTime_ == time && !particles_.empty()) return;
    particles_ = shieldAura::gasParticles(time);
    particlesTime_ = time;
}

void ShieldAuraGas::draw(AuraLayer& target, shieldAura::Point centre, double scale, shieldAura::AuraTime time) {
    drawCloud(target, centre, scale, time);
    drawSpecks(target, centre, scale, time);
}

void ShieldAuraGas::drawCloud(AuraLayer& target, shieldAura::Point centre, double scale, shieldAura::AuraTime time,
                              std::optional<double> ownResolutionSigma) {
    using namespace shieldAura;
    updateParticles(time);
    // The masks follow the target's size: a new size reallocates them, and the same size only
    // clears them.
    for (CoverageMask* weights : {&inner_, &middle_}) {
        if (weights->width() != target.width() || weights->height() != target.height()) {
            weights->reset(target.width(), target.height());
        } else {
            weights->clear();
        }
    }
    for (const auto& particle : particles_) {
        // Layout positions are scaled about the centre; y grows downwards, so growing angles turn
        // clockwise.
        const double x = centre.x + std::cos(particle.angleRadians) * particle.radialDistance * scale;
        const double y = centre.y + std::sin(particle.angleRadians) * particle.radialDistance * scale;
        drawBlob(inner_, middle_, x, y, particle.diameter * scale, particle.opacity);
    }
    for (CoverageMask* weights : {&inner_, &middle_}) {
        // A sigma given by the caller blurs at the masks' own resolution; otherwise the 5.5 gas
        // blur radius, halved to a sigma, is scaled to points.
        if (ownResolutionSigma) {
            weights->blurAtOwnResolution(*ownResolutionSigma);
        } else {
            weights->blur(blurSigma(gasBlurRadius) * scale);
        }
    }
    // One pass adds both weighted colours to the target.
    target.plusMix(inner_, gasInnerColor, middle_, gasMiddleColor);
}

void ShieldAuraGas::drawSpecks(AuraLayer& target, shieldAura::Point centre, double scale, shieldAura::AuraTime time,
                               const std::function<float(int x, int y)>& cover) {
    using namespace shieldAura;
    updateParticles(time);
    // Takes every third particle: indices 0, 3, …, 69, which gives 24 specks.
    for (std::size_t i = 0; i < particles_.size(); i += 3) {
        const auto& particle = particles_[i];
        const double x = centre.x + std::cos(particle.angleRadians) * particle.radialDistance * scale;
        const double y = centre.y + std::sin(particle.angleRadians) * particle.radialDistance * scale;
        // Speck opacity follows the blob's opacity, capped at 0.9.
        addSpeck(target, x, y, speckDiameter * scale, gasSpeckColor.withOpacity(speckOpacity(particle.opacity)), cover);
    }
}

}  // namespace wraithly
