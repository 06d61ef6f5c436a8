/*
 * Composites masks and colours into four float planes for one layer, then writes them out as a
 * premultiplied ARGB image. Each drawing call checks that its mask has the layer's size and
 * silently does nothing otherwise. It grows bounds_ over what it touches and hands each row to the
 * chosen kernels. clear zeroes only bounds_ and adds it to stale_, so writeTo can rewrite just the
 * drawn or cleared box when it is given the same image again. Angular-gradient calls share one
 * per-pixel angle table, rebuilt only when the centre or the size changes. reset must run first,
 * since it is what sizes the planes.
 */
#include "Overlay/Raster/AuraLayer.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "Overlay/Raster/RasterKernels.hpp"

namespace wraithly {

namespace kernels = rasterKernels::chosen;
using rasterKernels::PlaneColor;

namespace {

// atan2 within about 1e-5 radians (a polynomial for atan on [0, 1], with
// the octant folded in), far cheaper than the library's.
inline float fastAtan2(float y, float x) {
    // Folds the point into the first octant, so the polynomial only ever sees q = small / big in
    // [0, 1]. At the origin big is 0, and the angle comes out as 0 instead of a division by zero.
    const float ax = std::fabs(x), ay = std::fabs(y);
    const float big = std::max(ax, ay);
    const float small = std::min(ax, ay);
    const float q = big > 0 ? small / big : 0.0f;
    const float s = q * q;
    float angle =
        q * (0.99997726f +
             s * (-0.33262347f + s * (0.19354346f + s * (-0.11643287f + s * (0.05265332f + s * -0.01172120f)))));
    // Undoes the folding step by step. For y = 1, x = −1: q = 1 gives about 0.785, ay is not above
    // ax, x < 0 gives π − 0.785 ≈ 2.356, and y > 0 keeps it positive.
    if (ay > ax) angle = 1.57079637f - angle;
    if (x < 0) angle = 3.14159274f - angle;
    return y < 0 ? -angle : angle;
}

// The table offset of a gradient turned by the given angle, in [0, size).
int turnOffset(double rotationDegrees) {
    // A negative fraction of a turn, because the table is read at angle + offset. For 90°:
    // fmod(−0.25, 1) = −0.25, which becomes 0.75, or entry 768.
    double offset = std::fmod(-rotationDegrees / 360.0, 1.0);
    if (offset < 0) offset += 1;
    // The modulo catches an offset just below 1 that would otherwise land on entry 1024.
    return static_cast<int>(offset * AngularGradient::size) % AngularGradient::size;
}

}  // namespace

const std::vector<uint16_t>& AuraLayer::anglesAbout(RasterPoint centre) {
    const auto size = static_cast<std::size_t>(width_) * height_;
    // The cached table is reused only while both the pixel count and the centre are unchanged. A
    // resize of the same area but a different shape keeps the old table.
    if (angles_.size() == size && anglesCentre_ == centre) return angles_;
    angles_.resize(size);
    anglesCentre_ = centre;
    constexpr float entriesPerRadian = static_cast<float>(AngularGradient::size / (2 * std::numbers::pi));
    for (int y = 0; y < height_; ++y) {
        // Measured from pixel centres with y downwards, so atan2 increases clockwise on screen. A
        // pixel straight below the centre gets π/2, which is 256 entries.
        const float dy = static_cast<float>(y + 0.5 - centre.y);
        for (int x = 0; x < width_; ++x) {
            const float dx = static_cast<float>(x + 0.5 - centre.x);
            float e = fastAtan2(dy, dx) * entriesPerRadian;
            // atan2 ranges over [−π, π]; negative angles are moved up by a whole turn.
            if (e < 0) e += AngularGradient::size;
            // Float rounding can push e to exactly 1024, and the modulo wraps that case to 0.
            angles_[index(x, y)] = static_cast<uint16_t>(static_cast<int>(e) % AngularGradient::size);
        }
    }
    return angles_;
}

void AuraLayer::reset(int width, int height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    const auto size = static_cast<std::size_t>(width_) * height_;
    // Zeroes every plane at the new size. Clearing writtenBits_ makes the next writeTo treat any
    // image as foreign and write it whole.
    for (auto* plane : {&r_, &g_, &b_, &a_}) plane->assign(size, 0.0f);
    bounds_ = {};
    stale_ = {};
    writtenBits_ = nullptr;
}

void AuraLayer::clear() {
    // Pixels being zeroed here must still reach the image, so their box stays in stale_ until the
    // next writeTo.
    stale_ = stale_.united(bounds_);
    for (int y = bounds_.y; y < bounds_.maxY(); ++y) {
        for (auto* plane : {&r_, &g_, &b_, &a_}) {
            std::fill(plane->begin() + index(bounds_.x, y), plane->begin() + index(bounds_.maxX(), y), 0.0f);
        }
    }
    bounds_ = {};
}

void AuraLayer::include(PixelRect box) { bounds_ = bounds_.united(box); }

void AuraLayer::over(const CoverageMask& mask, RasterColor color) {
    const PixelRect box = mask.bounds();
    if (box.isEmpty() || mask.width() != width_ || mask.height() != height_) return;
    include(box);
    const float a = static_cast<float>(color.alpha);
    // The colour is premultiplied once here, and the kernel then applies each pixel's coverage on
    // top.
    const PlaneColor premultiplied{static_cast<float>(color.red) * a, static_cast<float>(color.green) * a,
                                   static_cast<float>(color.blue) * a, a};
    for (int y = box.y; y < box.maxY(); ++y)
        kernels::overRow(mask.plane() + index(0, y), row(y), box.x, box.maxX(), premultiplied);
}

void AuraLayer::overGradient(const CoverageMask& mask, const AngularGradient& gradient, RasterPoint centre,
                             double rotationDegrees, double opacity) {
    const PixelRect box = mask.bounds();
    if (box.isEmpty() || mask.width() != width_ || mask.height() != height_) return;
    include(box);
    const int start = turnOffset(rotationDegrees);
    const std::vector<uint16_t>& angles = anglesAbout(centre);
    for (int y = box.y; y < box.maxY(); ++y) {
        kernels::overGradientRow(mask.plane() + index(0, y), angles.data() + index(0, y), row(y), box.x, box.maxX(),
                                 gradient, start, static_cast<float>(opacity));
    }
}

void AuraLayer::multiplyByGradientAlpha(CoverageMask& mask, const AngularGradient& gradient, RasterPoint centre,
                                        double rotationDegrees) {
    const PixelRect box = mask.bounds();
    if (box.isEmpty() || mask.width() != width_ || mask.height() != height_) return;
    const int start = turnOffset(rotationDegrees);
    const std::vector<uint16_t>& angles = anglesAbout(centre);
    // The mask relies on size being a power of two. angle + start is at most 2046, and & 1023
    // wraps it around the turn.
    constexpr int wrap = AngularGradient::size - 1;
    // Only the mask changes here; the layer's planes and bounds are left alone.
    for (int y = box.y; y < box.maxY(); ++y) {
        float* m = mask.plane() + static_cast<std::size_t>(y) * mask.width();
        const uint16_t* angle = angles.data() + index(0, y);
        for (int x = box.x; x < box.maxX(); ++x) m[x] *= gradient.a[(angle[x] + start) & wrap];
    }
}

void AuraLayer::plusMix(const CoverageMask& first, RasterColor firstColor, const CoverageMask& second,
                        RasterColor secondColor) {
    if (first.width() != width_ || first.height() != height_ || second.width() != width_ ||
        second.height() != height_) {
        return;
    }
    // Either mask may be empty; the union of their bounds covers whichever one has pixels.
    const PixelRect box = first.bounds().united(second.bounds());
    include(box);
    // Alpha 1, so each pixel's added alpha is simply first + second coverage.
    auto opaque = [](RasterColor c) {
        return PlaneColor{static_cast<float>(c.red), static_cast<float>(c.green), static_cast<float>(c.blue), 1};
    };
    for (int y = box.y; y < box.maxY(); ++y) {
        kernels::plusMixRow(first.plane() + index(0, y), second.plane() + index(0, y), row(y), box.x, box.maxX(),
                            opaque(firstColor), opaque(secondColor));
    }
}

void AuraLayer::plusPixel(int x, int y, RasterColor color, float coverage) {
    // !(coverage > 0) also rejects a NaN coverage.
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || !(coverage > 0)) return;
    include({x, y, 1, 1});
    const float a = static_cast<float>(color.alpha) * coverage;
    const std::size_t p = index(x, y);
    r_[p] = std::min(1.0f, r_[p] + static_cast<float>(color.red) * a);
    g_[p] = std::min(1.0f, g_[p] + static_cast<float>(color.green) * a);
    b_[p] = std::min(1.0f, b_[p] + static_cast<float>(color.blue) * a);
    a_[p] = std::min(1.0f, a_[p] + a);
}

void AuraLayer::overLayer(const AuraLayer& above) {
    if (above.width_ != width_ || above.height_ != height_) return;
    const PixelRect box = above.bounds_;
    include(box);
    for (int y = box.y; y < box.maxY(); ++y) {
        const std::size_t row = index(0, y);
        const float* alpha = above.a_.data() + row;
        const std::pair<float*, const float*> planes[] = {{r_.data() + row, above.r_.data() + row},
                                                          {g_.data() + row, above.g_.data() + row},
                                                          {b_.data() + row, above.b_.data() + row},
                                                          {a_.data() + row, above.a_.data() + row}};
        // All four planes are weighted by the upper layer's alpha. Updating this layer's a_ in the
        // last pair therefore cannot change the weight used for the others.
        for (const auto& [to, from] : planes) kernels::overLayerRow(alpha, to, from, box.x, box.maxX());
    }
}

void AuraLayer::copyFrom(const AuraLayer& other) {
    if (other.width_ != width_ || other.height_ != height_) return;
    // Clearing first makes pixels outside the other layer's bounds transparent and records them in
    // stale_ for writeTo.
    clear();
    bounds_ = other.bounds_;
    for (int y = bounds_.y; y < bounds_.maxY(); ++y) {
        const std::pair<float*, const float*> planes[] = {{r_.data(), other.r_.data()},
                                                          {g_.data(), other.g_.data()},
                                                          {b_.data(), other.b_.data()},
                                                          {a_.data(), other.a_.data()}};
        for (const auto& [to, from] : planes) {
            std::copy(from + index(bounds_.x, y), from + index(bounds_.maxX(), y), to + index(bounds_.x, y));
        }
    }
}

void AuraLayer::upscaleFrom(const AuraLayer& half) {
    // clear keeps the old box in stale_, so pixels the new picture no longer covers get erased
    // from the image.
    clear();
    const std::pair<std::vector<float>*, const std::vector<float>*> planes[] = {
        {&r_, &half.r_}, {&g_, &half.g_}, {&b_, &half.b_}, {&a_, &half.a_}};
    for (const auto& [to, from] : planes) {
        // Each plane is given the same half box, so every call returns the same box. The last
        // result becomes bounds_.
        bounds_ =
            upscalePlane(from->data(), half.width_, half.height_, half.bounds_, to->data(), width_, height_, scratch_);
    }
}

float AuraLayer::upscaledAlphaAt(const AuraLayer& half, int x, int y) const {
    // upscalePlane's arithmetic for one pixel: the rows mixed vertically,
    // then the columns, with transparency beyond the half layer's box.
    const PixelRect& h = half.bounds_;
    // Mirrors upscalePlane's output box: a half box spanning x in [h.x, h.maxX()) reaches full
    // pixels 2·h.x − 1 to 2·h.maxX(), clipped to the layer.
    if (h.isEmpty() || x < std::max(0, 2 * h.x - 1) || y < std::max(0, 2 * h.y - 1) ||
        x >= std::min(width_, 2 * h.maxX() + 1) || y >= std::min(height_, 2 * h.maxY() + 1)) {
        return 0;
    }
    const int iy = y / 2;
    const int neighbour = (y % 2 == 0) ? std::max(iy - 1, 0) : std::min(iy + 1, half.height_ - 1);
    const float* upper = half.a_.data() + half.index(0, iy);
    const float* lower = half.a_.data() + half.index(0, neighbour);
    const int i0 = std::max(0, h.x - 2), i1 = std::min(half.width_, h.maxX() + 2);
    // Columns outside [i0, i1) count as 0, matching the zero row upscalePlane mixes into its
    // scratch.
    auto mixed = [&](int i) { return i >= i0 && i < i1 ? 0.75f * upper[i] + 0.25f * lower[i] : 0.0f; };
    const int i = x / 2;
    // For x = 5: i = 2, and since x is odd it takes 3/4 of half column 2 and 1/4 of column 3.
    return 0.75f * mixed(i) + 0.25f * mixed(x % 2 == 0 ? i - 1 : i + 1);
}

void AuraLayer::writeTo(QImage& image) {
    PixelRect box = bounds_.united(stale_);
    // A fresh image differs in both bits and cache key, so the check below fills it and writes it
    // whole.
    if (image.width() != width_ || image.height() != height_ || image.format() != QImage::Format_ARGB32_Premultiplied) {
        image = QImage(width_, height_, QImage::Format_ARGB32_Premultiplied);
    }
    // Written last time and unchanged since: only what was drawn or cleared
    // since then needs writing; any other image is written whole.
    if (image.constBits() != writtenBits_ || image.cacheKey() != writtenKey_) {
        image.fill(Qt::transparent);
        box = bounds_;
    }
    // Everything in box is about to be written, so nothing stays pending.
    stale_ = {};
    for (int y = box.y; y < box.maxY(); ++y) {
        const std::size_t row = index(0, y);
        kernels::writeRow({r_.data() + row, g_.data() + row, b_.data() + row, a_.data() + row},
                          reinterpret_cast<uint32_t*>(image.scanLine(y)), box.x, box.maxX());
    }
    // Remembers which image was written, so a later call on the same image can write only bounds_
    // and stale_.
    writtenBits_ = image.constBits();
    writtenKey_ = image.cacheKey();
}

}  // namespace wraithly
