#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <QImage>

#include "Overlay/CoverageMask.hpp"
#include "Overlay/ShieldAura.hpp"

namespace wraithly {

// A premultiplied RGBA picture kept as four planes of floats (sRGB values,
// mixed as they are, like a non-linear drawing group), which masks are
// composited onto with a colour and which becomes a premultiplied ARGB image.
class AuraLayer {
public:
    // Makes the layer width × height and fully transparent.
    void reset(int width, int height);
    // Makes it fully transparent again, keeping its size.
    void clear();
    int width() const { return width_; }
    int height() const { return height_; }
    // The box outside of which the layer is transparent.
    PixelBox bounds() const { return bounds_; }

    // Source-over of a colour (not premultiplied; its alpha is the opacity)
    // through the mask's coverage.
    void over(const CoverageMask& mask, shieldAura::Color color);
    // Source-over of an angular gradient through the mask: the colour at a
    // pixel is the gradient's at the pixel's clockwise angle about `centre`,
    // less `rotationDegrees`, times `opacity`.
    void overGradient(const CoverageMask& mask, const std::array<shieldAura::Color, 6>& stops,
                      shieldAura::Point centre, double rotationDegrees, double opacity);
    // Multiplies a mask by the alpha of the angular gradient, turned as in
    // overGradient.
    void multiplyByGradientAlpha(CoverageMask& mask, const std::array<shieldAura::Color, 6>& stops,
                                        shieldAura::Point centre, double rotationDegrees);
    // Adds another layer of the same size (plus-lighter), clamped at 1.
    void plus(const AuraLayer& other);
    // Adds a colour (premultiplied by its alpha) times a coverage, clamped at 1.
    void plusPixel(int x, int y, shieldAura::Color color, float coverage);
    // Source-over of one premultiplied colour at one pixel.
    void overPixel(int x, int y, float r, float g, float b, float a);
    // Grows the box of possibly non-transparent pixels.
    void include(PixelBox box);

    // Blurs all four planes (≈ Gaussian of sigma in pixels).
    void blur(double sigma);

    float red(int x, int y) const { return r_[index(x, y)]; }
    float green(int x, int y) const { return g_[index(x, y)]; }
    float blue(int x, int y) const { return b_[index(x, y)]; }
    float alpha(int x, int y) const { return a_[index(x, y)]; }

    // Writes the layer into a premultiplied ARGB32 image of the same size.
    void writeTo(QImage& image) const;

private:
    // Each pixel's clockwise angle about the centre, in 1/1024 turns.
    const std::vector<uint16_t>& anglesAbout(shieldAura::Point centre);

    std::size_t index(int x, int y) const { return static_cast<std::size_t>(y) * width_ + x; }

    int width_ = 0, height_ = 0;
    std::vector<float> r_, g_, b_, a_;
    std::vector<float> scratch_;
    std::vector<float> half_;
    std::vector<uint16_t> angles_;
    shieldAura::Point anglesCentre_{-1, -1};
    PixelBox bounds_;
};

}  // namespace wraithly
