#include "Overlay/Raster/CoverageMask.hpp"

#include <algorithm>
#include <cmath>

#include "Overlay/Raster/RasterKernels.hpp"

namespace wraithly {

namespace {

// std::floor and std::ceil for values well inside int's range, without the
// library calls that x86-64's baseline instruction set needs for them.
inline int floorToInt(double v) {
    const int i = static_cast<int>(v);
    return i > v ? i - 1 : i;
}
inline int ceilToInt(double v) {
    const int i = static_cast<int>(v);
    return i < v ? i + 1 : i;
}

}  // namespace

void CoverageMask::reset(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == width_ && height == height_ && !coverage_.empty()) {
        // Same size: only the pixels that were drawn need clearing (the
        // accumulation is cleared as it is resolved).
        for (int y = bounds_.y; y < bounds_.maxY(); ++y) {
            std::fill(coverage_.begin() + static_cast<std::ptrdiff_t>(y) * width_ + bounds_.x,
                      coverage_.begin() + static_cast<std::ptrdiff_t>(y) * width_ + bounds_.maxX(), 0.0f);
        }
    } else {
        width_ = width;
        height_ = height;
        const auto size = static_cast<std::size_t>(width_) * height_;
        // Two spare cells: an edge at the right border writes one pixel past it.
        accumulation_.assign(size + 2, 0.0f);
        coverage_.assign(size, 0.0f);
    }
    bounds_ = {};
    minX_ = minY_ = 1e300;
    maxX_ = maxY_ = -1e300;
}

void CoverageMask::addPolygon(std::span<const RasterPoint> points) {
    if (points.size() < 3 || width_ < 2 || height_ < 1) return;
    auto clampPoint = [this](RasterPoint p) {
        // Points outside the image are pulled onto its edge; coordinates that
        // are not numbers become 0.
        auto fix = [](double v, double hi) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, hi); };
        return RasterPoint{fix(p.x, width_ - 1.0), fix(p.y, static_cast<double>(height_))};
    };
    RasterPoint previous = clampPoint(points.back());
    for (const auto& raw : points) {
        const auto p = clampPoint(raw);
        addLine(previous, p);
        minX_ = std::min(minX_, p.x);
        maxX_ = std::max(maxX_, p.x);
        minY_ = std::min(minY_, p.y);
        maxY_ = std::max(maxY_, p.y);
        previous = p;
    }
}

// The accumulation step of an exact-area scanline rasteriser: for each pixel
// row the edge crosses, the signed height it spans is spread over the pixels
// under it by the area to their right.
[[gnu::always_inline]] inline void CoverageMask::addLine(RasterPoint a, RasterPoint b) {
    if (a.y == b.y) return;
    float direction = 1;
    if (a.y > b.y) {
        std::swap(a, b);
        direction = -1;
    }
    const double dxdy = (b.x - a.x) / (b.y - a.y);
    double x = a.x;
    const int yStart = static_cast<int>(a.y);
    const int yEnd = std::min(height_, ceilToInt(b.y));
    float* cells = accumulation_.data();
    for (int y = yStart; y < yEnd; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * width_;
        const double dy = std::min(y + 1.0, b.y) - std::max(static_cast<double>(y), a.y);
        const double xNext = x + dxdy * dy;
        const float d = static_cast<float>(dy) * direction;
        const double left = std::min(x, xNext);
        const double right = std::max(x, xNext);
        const int leftIndex = floorToInt(left);
        const double leftFloor = leftIndex;
        const int rightIndex = ceilToInt(right);
        const double rightCeil = rightIndex;
        if (rightIndex <= leftIndex + 1) {
            const float middle = static_cast<float>(0.5 * (x + xNext) - leftFloor);
            cells[row + leftIndex] += d - d * middle;
            cells[row + leftIndex + 1] += d * middle;
        } else {
            const double s = 1 / (right - left);
            const double leftFraction = left - leftFloor;
            const double a0 = 0.5 * s * (1 - leftFraction) * (1 - leftFraction);
            const double rightFraction = right - rightCeil + 1;
            const double am = 0.5 * s * rightFraction * rightFraction;
            cells[row + leftIndex] += static_cast<float>(d * a0);
            if (rightIndex == leftIndex + 2) {
                cells[row + leftIndex + 1] += static_cast<float>(d * (1 - a0 - am));
            } else {
                const double a1 = s * (1.5 - leftFraction);
                cells[row + leftIndex + 1] += static_cast<float>(d * (a1 - a0));
                for (int xi = leftIndex + 2; xi < rightIndex - 1; ++xi) cells[row + xi] += static_cast<float>(d * s);
                const double a2 = a1 + (rightIndex - leftIndex - 3) * s;
                cells[row + rightIndex - 1] += static_cast<float>(d * (1 - a2 - am));
            }
            cells[row + rightIndex] += static_cast<float>(d * am);
        }
        x = xNext;
    }
}

void CoverageMask::resolve() {
    if (minX_ > maxX_) {
        bounds_ = {};
        return;
    }
    bounds_ = PixelRect::fromEdges(std::max(0, static_cast<int>(std::floor(minX_))),
                                   std::max(0, static_cast<int>(std::floor(minY_))),
                                   std::min(width_, static_cast<int>(std::ceil(maxX_)) + 2),
                                   std::min(height_, static_cast<int>(std::ceil(maxY_)) + 1));
    for (int y = bounds_.y; y < bounds_.maxY(); ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * width_;
        // Rounding leaves crumbs of about 1e-7 where edges have cancelled
        // out; they would make the whole inside of a ring look covered, and
        // the row's kernel drops them.
        rasterKernels::chosen::resolveRow(accumulation_.data() + row, coverage_.data() + row, bounds_.x,
                                          bounds_.maxX());
    }
}

void CoverageMask::include(PixelRect box) {
    if (box.isEmpty()) return;
    bounds_ = bounds_.united(box);
}

void CoverageMask::copyCoverage(const CoverageMask& other) {
    reset(other.width_, other.height_);
    bounds_ = other.bounds_;
    for (int y = bounds_.y; y < bounds_.maxY(); ++y) {
        const auto row = static_cast<std::ptrdiff_t>(y) * width_;
        std::copy(other.coverage_.begin() + row + bounds_.x, other.coverage_.begin() + row + bounds_.maxX(),
                  coverage_.begin() + row + bounds_.x);
    }
}

void CoverageMask::halveFrom(const CoverageMask& full) {
    reset((full.width_ + 1) / 2, (full.height_ + 1) / 2);
    const PixelRect from = full.bounds_;
    if (from.isEmpty()) return;
    bounds_ = PixelRect::fromEdges(from.x / 2, from.y / 2, (from.maxX() + 1) / 2, (from.maxY() + 1) / 2);
    for (int y = bounds_.y; y < bounds_.maxY(); ++y) {
        const float* upper = full.coverage_.data() + static_cast<std::size_t>(2 * y) * full.width_;
        const float* lower = 2 * y + 1 < full.height_ ? upper + full.width_ : nullptr;
        rasterKernels::chosen::halveRows(upper, lower, coverage_.data() + static_cast<std::size_t>(y) * width_,
                                         bounds_.x, bounds_.maxX(), full.width_);
    }
}

void CoverageMask::scale(float factor) {
    for (int y = bounds_.y; y < bounds_.maxY(); ++y) {
        float* row = coverage_.data() + static_cast<std::size_t>(y) * width_;
        for (int x = bounds_.x; x < bounds_.maxX(); ++x) row[x] *= factor;
    }
}

void CoverageMask::blur(double sigma) {
    if (bounds_.isEmpty()) return;
    bounds_ = blurPlane(coverage_.data(), width_, height_, bounds_, sigma, scratch_, half_);
}

void CoverageMask::blurAtOwnResolution(double sigma) {
    if (bounds_.isEmpty()) return;
    bounds_ = boxBlur(coverage_.data(), width_, height_, bounds_, boxSizesForGauss(sigma), scratch_);
}

namespace {

// The three vertical box passes over a w × h block whose rows lie `stride`
// floats apart, between the block and a w × h work area, with running sums
// of whole rows so that the inner loops run along rows.
void verticalPasses(float* block, int stride, int w, int h, const BoxSizes& sizes, float* work, float* columnSums) {
    auto row = [&](bool inBlock, int y) -> float* {
        return inBlock ? block + static_cast<std::size_t>(y) * stride : work + static_cast<std::size_t>(y) * w;
    };
    bool inBlock = true;
    for (int pass = 0; pass < 3; ++pass) {
        const int r = sizes.radius[pass];
        if (r == 0) continue;
        const float inverse = 1.0f / static_cast<float>(2 * r + 1);
        std::fill(columnSums, columnSums + w, 0.0f);
        for (int k = 0; k < std::min(r, h); ++k) {
            const float* in = row(inBlock, k);
            for (int x = 0; x < w; ++x) columnSums[x] += in[x];
        }
        // Each row: the row r below joins the running sums, the output is
        // their mean, and the row r above leaves them.
        for (int y = 0; y < h; ++y) {
            const float* __restrict joining = y + r < h ? row(inBlock, y + r) : nullptr;
            const float* __restrict leaving = y - r >= 0 ? row(inBlock, y - r) : nullptr;
            float* __restrict out = row(!inBlock, y);
            float* __restrict sums = columnSums;
            if (joining && leaving) {
                for (int x = 0; x < w; ++x) {
                    const float sum = sums[x] + joining[x];
                    out[x] = sum * inverse;
                    sums[x] = sum - leaving[x];
                }
            } else if (joining) {
                for (int x = 0; x < w; ++x) {
                    const float sum = sums[x] + joining[x];
                    out[x] = sum * inverse;
                    sums[x] = sum;
                }
            } else if (leaving) {
                for (int x = 0; x < w; ++x) {
                    out[x] = sums[x] * inverse;
                    sums[x] -= leaving[x];
                }
            } else {
                for (int x = 0; x < w; ++x) out[x] = sums[x] * inverse;
            }
        }
        inBlock = !inBlock;
    }
    if (!inBlock) {
        for (int y = 0; y < h; ++y) std::copy(row(false, y), row(false, y) + w, row(true, y));
    }
}

}  // namespace

PixelRect boxBlur(float* plane, int width, int height, PixelRect box, const BoxSizes& sizes,
                  std::vector<float>& scratch) {
    const int reach = sizes.reach();
    if (reach == 0 || box.isEmpty()) return box;
    const PixelRect grown =
        PixelRect::fromEdges(std::max(0, box.x - reach), std::max(0, box.y - reach),
                             std::min(width, box.maxX() + reach), std::min(height, box.maxY() + reach));
    const int w = grown.width;
    const int h = grown.height;
    const std::size_t area = static_cast<std::size_t>(w) * h;
    // Work areas: the transposed block, a second block for the passes, and
    // the running column sums.
    scratch.resize(2 * area + static_cast<std::size_t>(std::max(w, h)));
    float* transposed = scratch.data();
    float* work = scratch.data() + area;
    float* columnSums = scratch.data() + 2 * area;
    float* block = plane + static_cast<std::size_t>(grown.y) * width + grown.x;

    // Horizontal passes: vertical ones over the transposed block.
    rasterKernels::chosen::transpose(block, width, transposed, h, w, h);
    verticalPasses(transposed, h, h, w, sizes, work, columnSums);
    rasterKernels::chosen::transpose(transposed, h, block, width, h, w);
    verticalPasses(block, width, w, h, sizes, work, columnSums);
    return grown;
}

PixelRect blurPlane(float* plane, int width, int height, PixelRect box, double sigma, std::vector<float>& scratch,
                    std::vector<float>& half) {
    if (box.isEmpty()) return box;
    if (!(sigma >= 2)) return boxBlur(plane, width, height, box, boxSizesForGauss(sigma), scratch);

    const BoxSizes sizes = boxSizesForGauss(sigma / 2);
    // The half-resolution picture covers the box grown by the blur's reach,
    // aligned to even pixels.
    const int reach = 2 * sizes.reach() + 2;
    const int x0 = std::max(0, box.x - reach) & ~1;
    const int y0 = std::max(0, box.y - reach) & ~1;
    const int x1 = std::min(width, box.maxX() + reach);
    const int y1 = std::min(height, box.maxY() + reach);
    const int hw = (x1 - x0 + 1) / 2;
    const int hh = (y1 - y0 + 1) / 2;
    half.assign(static_cast<std::size_t>(hw) * hh, 0.0f);
    // Outside `box` the plane is zero, so whole pairs from x0 can be summed.
    const int pairs = (box.maxX() - x0) / 2;
    for (int y = box.y; y < box.maxY(); ++y) {
        const float* row = plane + static_cast<std::size_t>(y) * width + x0;
        float* out = half.data() + static_cast<std::size_t>((y - y0) / 2) * hw;
        for (int i = 0; i < pairs; ++i) out[i] += (row[2 * i] + row[2 * i + 1]) * 0.25f;
        if (x0 + 2 * pairs < box.maxX()) out[pairs] += row[2 * pairs] * 0.25f;
    }
    const PixelRect halfBox =
        PixelRect::fromEdges((box.x - x0) / 2, (box.y - y0) / 2, (box.maxX() - x0 + 1) / 2, (box.maxY() - y0 + 1) / 2);
    boxBlur(half.data(), hw, hh, halfBox, sizes, scratch);

    // Back to full resolution: each pixel is the bilinear mix of the four
    // nearest half-resolution pixels. Full pixel x (from x0) lies at half
    // position x / 2 − 0.25: an even pixel mixes its own half pixel with the
    // one before (weights 3/4, 1/4), an odd one with the one after.
    const int fullWidth = x1 - x0;
    thread_local std::vector<float> wide;
    wide.resize(static_cast<std::size_t>(fullWidth) * hh);
    for (int iy = 0; iy < hh; ++iy) {
        const float* halfRow = half.data() + static_cast<std::size_t>(iy) * hw;
        float* fullRow = wide.data() + static_cast<std::size_t>(iy) * fullWidth;
        for (int i = 0; i < fullWidth; ++i) {
            const int ix = i / 2;
            const int neighbour = (i % 2 == 0) ? std::max(ix - 1, 0) : std::min(ix + 1, hw - 1);
            fullRow[i] = 0.75f * halfRow[ix] + 0.25f * halfRow[neighbour];
        }
    }
    for (int y = y0; y < y1; ++y) {
        const int j = y - y0;
        const int iy = j / 2;
        const int neighbour = (j % 2 == 0) ? std::max(iy - 1, 0) : std::min(iy + 1, hh - 1);
        const float* upper = wide.data() + static_cast<std::size_t>(iy) * fullWidth;
        const float* lower = wide.data() + static_cast<std::size_t>(neighbour) * fullWidth;
        float* out = plane + static_cast<std::size_t>(y) * width + x0;
        for (int i = 0; i < fullWidth; ++i) out[i] = 0.75f * upper[i] + 0.25f * lower[i];
    }
    return PixelRect::fromEdges(x0, y0, x1, y1);
}

double halfResolutionSigma(double fullSigma) {
    if (fullSigma >= 2) return fullSigma / 2;
    return std::sqrt(std::max(fullSigma * fullSigma - 1, 0.0)) / 2;
}

PixelRect upscalePlane(const float* half, int halfWidth, int halfHeight, PixelRect halfBox, float* full, int width,
                       int height, std::vector<float>& scratch) {
    if (halfBox.isEmpty()) return {};
    const PixelRect box =
        PixelRect::fromEdges(std::max(0, 2 * halfBox.x - 1), std::max(0, 2 * halfBox.y - 1),
                             std::min(width, 2 * halfBox.maxX() + 1), std::min(height, 2 * halfBox.maxY() + 1));
    // One row of half pixels mixed vertically, with a transparent pixel on
    // either side so that the horizontal mix needs no bounds checks.
    scratch.assign(static_cast<std::size_t>(halfWidth) + 2, 0.0f);
    float* mixed = scratch.data() + 1;
    const int i0 = std::max(0, halfBox.x - 2), i1 = std::min(halfWidth, halfBox.maxX() + 2);
    for (int y = box.y; y < box.maxY(); ++y) {
        const int iy = y / 2;
        const int neighbour = (y % 2 == 0) ? std::max(iy - 1, 0) : std::min(iy + 1, halfHeight - 1);
        const float* __restrict upper = half + static_cast<std::size_t>(iy) * halfWidth;
        const float* __restrict lower = half + static_cast<std::size_t>(neighbour) * halfWidth;
        rasterKernels::chosen::mixRows(upper, lower, mixed, i0, i1);
        rasterKernels::chosen::upscaleRow(mixed, full + static_cast<std::size_t>(y) * width, box.x, box.maxX());
    }
    return box;
}

}  // namespace wraithly
