#pragma once

#include <cstdint>
#include <vector>

#include <QImage>

#include "Overlay/Raster/AngularGradient.hpp"
#include "Overlay/Raster/CoverageMask.hpp"
#include "Overlay/Raster/RasterGeometry.hpp"
#include "Overlay/Raster/RasterKernels.hpp"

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
    PixelRect bounds() const { return bounds_; }

    // Source-over of a colour (not premultiplied; its alpha is the opacity)
    // through the mask's coverage.
    void over(const CoverageMask& mask, RasterColor color);
    // Source-over of an angular gradient through the mask: the colour at a
    // pixel is the gradient's at the pixel's clockwise angle about `centre`,
    // less `rotationDegrees`, times `opacity`.
    void overGradient(const CoverageMask& mask, const AngularGradient& gradient, RasterPoint centre,
                      double rotationDegrees, double opacity);
    // Multiplies a mask by the alpha of the angular gradient, turned as in
    // overGradient.
    void multiplyByGradientAlpha(CoverageMask& mask, const AngularGradient& gradient, RasterPoint centre,
                                 double rotationDegrees);
    // Adds two colours (not premultiplied, fully opaque) weighted by two
    // masks of the layer's size, clamped at 1: the alpha added is the sum of
    // the weights.
    void plusMix(const CoverageMask& first, RasterColor firstColor, const CoverageMask& second,
                 RasterColor secondColor);
    // Adds a colour (premultiplied by its alpha) times a coverage, clamped at 1.
    void plusPixel(int x, int y, RasterColor color, float coverage);
    // Grows the box of possibly non-transparent pixels.
    void include(PixelRect box);

    // Source-over of another layer of the same size onto this one.
    void overLayer(const AuraLayer& above);
    // Makes this layer a copy of another of the same size.
    void copyFrom(const AuraLayer& other);
    // Makes this layer the given half-resolution layer scaled back up (see
    // upscalePlane); this layer's side is at most twice the half layer's.
    void upscaleFrom(const AuraLayer& half);
    // The alpha that the given half-resolution layer has at pixel (x, y)
    // once scaled up to this layer's size as upscaleFrom does (0 outside).
    float upscaledAlphaAt(const AuraLayer& half, int x, int y) const;

    float red(int x, int y) const { return r_[index(x, y)]; }
    float green(int x, int y) const { return g_[index(x, y)]; }
    float blue(int x, int y) const { return b_[index(x, y)]; }
    float alpha(int x, int y) const { return a_[index(x, y)]; }

    // Writes the layer into a premultiplied ARGB32 image of the same size.
    // Only the pixels drawn or cleared since the last call are written when
    // the image is the one written last time.
    void writeTo(QImage& image);

private:
    // Each pixel's clockwise angle about the centre, in 1/1024 turns.
    const std::vector<uint16_t>& anglesAbout(RasterPoint centre);

    std::size_t index(int x, int y) const { return static_cast<std::size_t>(y) * width_ + x; }
    rasterKernels::PlaneRow row(int y) {
        return {r_.data() + index(0, y), g_.data() + index(0, y), b_.data() + index(0, y), a_.data() + index(0, y)};
    }

    int width_ = 0, height_ = 0;
    std::vector<float> r_, g_, b_, a_;
    std::vector<float> scratch_;
    std::vector<uint16_t> angles_;
    RasterPoint anglesCentre_{-1, -1};
    PixelRect bounds_;
    // Pixels cleared since the last writeTo, and the image written then.
    PixelRect stale_;
    const uchar* writtenBits_ = nullptr;
    qint64 writtenKey_ = 0;
};

}  // namespace wraithly
