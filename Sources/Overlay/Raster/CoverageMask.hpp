#pragma once

#include <span>
#include <vector>

#include "Overlay/Raster/RasterGeometry.hpp"
#include "Picture/BoxBlurSizes.hpp"
#include "Picture/PixelRect.hpp"

namespace wraithly {

// A one-channel coverage image (0…1 per pixel) that closed polygons are
// rasterised into by exact-area accumulation with the nonzero rule: each edge
// adds its signed area to the pixels it crosses, a running sum along each row
// gives the winding-weighted coverage, and its magnitude clamped to 1 is the
// coverage. Polygons drawn in the same direction add up to their union.
class CoverageMask {
public:
    // Makes the mask width × height and empty.
    void reset(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }

    // Adds the closed polygon through the points (the last joins the first).
    void addPolygon(std::span<const RasterPoint> points);
    // Turns the accumulated edges into coverage; call once after the polygons.
    void resolve();

    // The coverage plane (width × height, row by row) and the box outside of
    // which it is zero.
    float* plane() { return coverage_.data(); }
    const float* plane() const { return coverage_.data(); }
    PixelRect bounds() const { return bounds_; }
    float at(int x, int y) const { return coverage_[static_cast<std::size_t>(y) * width_ + x]; }

    // Clears the mask, keeping its size.
    void clear() { reset(width_, height_); }
    // Grows the box outside of which the mask is zero, for callers that
    // write into plane() themselves.
    void include(PixelRect box);

    // Makes this mask a copy of the other's coverage.
    void copyCoverage(const CoverageMask& other);
    // Makes this mask the other at half resolution (half its size, rounded
    // up): each pixel the mean of the four it covers, those beyond the
    // other's edge counting as empty.
    void halveFrom(const CoverageMask& full);
    // Multiplies every covered pixel by a factor.
    void scale(float factor);
    // Blurs the coverage (three box passes each way, ≈ a Gaussian of the
    // given sigma in pixels); the bounds grow by the blur's reach.
    void blur(double sigma);
    // Blurs at this mask's own resolution whatever the sigma (for masks that
    // are already drawn at half resolution).
    void blurAtOwnResolution(double sigma);

private:
    void addLine(RasterPoint a, RasterPoint b);

    int width_ = 0, height_ = 0;
    std::vector<float> accumulation_;
    std::vector<float> coverage_;
    std::vector<float> scratch_;
    std::vector<float> half_;
    PixelRect bounds_;
    double minX_ = 0, minY_ = 0, maxX_ = 0, maxY_ = 0;
};

// Blurs one plane of floats inside `box` grown by the blur's reach (clipped to
// the plane), treating pixels outside `box` as zero. Returns the grown box.
PixelRect boxBlur(float* plane, int width, int height, PixelRect box, const BoxSizes& sizes,
                  std::vector<float>& scratch);

// Blurs one plane as boxBlur does for a Gaussian of `sigma` pixels; from
// sigma 2 on, at half resolution (2 × 2 averages blurred by sigma / 2, then
// scaled back bilinearly), which the eye cannot tell from the full one.
PixelRect blurPlane(float* plane, int width, int height, PixelRect box, double sigma, std::vector<float>& scratch,
                    std::vector<float>& half);

// The sigma, in half-resolution pixels, that a blur of `fullSigma` full
// pixels takes in a picture drawn at half resolution and scaled back up. From
// sigma 2 on it is the half, as blurPlane does; below, the smoothing that
// drawing at half resolution and scaling back adds (about one full pixel) is
// taken off first, so that thin soft lines keep their width.
double halfResolutionSigma(double fullSigma);

// Scales a plane drawn at half resolution back up: full pixel x lies at half
// position x / 2 − 0.25, so an even pixel mixes its own half pixel with the
// one before (weights 3/4, 1/4) and an odd one with the one after; the same
// holds for rows. Only the full pixels that `halfBox` reaches are written;
// returns them as a box of the full plane.
PixelRect upscalePlane(const float* half, int halfWidth, int halfHeight, PixelRect halfBox, float* full, int width,
                       int height, std::vector<float>& scratch);

}  // namespace wraithly
