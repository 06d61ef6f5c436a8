/*
 * Plain C++ row loops of the raster, each over the half-open range [x0, x1) of the rows it is
 * given. The planes hold floats, and only writeRow turns them into bytes. Several SSE2 kernels
 * hand their leftover pixels to these loops, so a change here changes the tails of both builds.
 */
#include <algorithm>
#include <cmath>

#include "Overlay/Raster/RasterKernels.hpp"

namespace wraithly::rasterKernels::portable {

// The sum starts at 0 at x0, so cells left of x0 are not counted. Each cell is cleared as it is
// read, which leaves the accumulation row empty for the next resolve. Example: cells 0.5, 0.5, −1
// give coverage 0.5, 1, 0.
void resolveRow(float* __restrict cells, float* __restrict coverage, int x0, int x1) {
    constexpr float crumb = 1.0f / 1024;
    float sum = 0;
    for (int x = x0; x < x1; ++x) {
        sum += cells[x];
        cells[x] = 0;
        const float c = std::min(1.0f, std::fabs(sum));
        // Magnitudes under 1/1024, such as 0.0004, become exactly 0.
        coverage[x] = c < crumb ? 0.0f : c;
    }
}

void transpose(const float* from, int fromStride, float* to, int toStride, int w, int h) {
    // In tiles that stay in the cache.
    constexpr int tile = 16;
    for (int y0 = 0; y0 < h; y0 += tile) {
        for (int x0 = 0; x0 < w; x0 += tile) {
            const int y1 = std::min(h, y0 + tile), x1 = std::min(w, x0 + tile);
            for (int y = y0; y < y1; ++y) {
                for (int x = x0; x < x1; ++x) {
                    to[static_cast<std::size_t>(x) * toStride + y] = from[static_cast<std::size_t>(y) * fromStride + x];
                }
            }
        }
    }
}

void halveRows(const float* upper, const float* lower, float* __restrict out, int x0, int x1, int fullWidth) {
    for (int x = x0; x < x1; ++x) {
        // right is clamped to the last column. With fullWidth 5, half pixel 2 has left = right =
        // 4, so one full pixel per row is added, and the 0.25 still divides by four: the missing
        // column counts as empty.
        const int left = 2 * x, right = std::min(2 * x + 1, fullWidth - 1);
        float sum = upper[left] + (right > left ? upper[right] : 0.0f);
        if (lower) sum += lower[left] + (right > left ? lower[right] : 0.0f);
        out[x] = sum * 0.25f;
    }
}

void mixRows(const float* __restrict upper, const float* __restrict lower, float* __restrict out, int i0, int i1) {
    for (int i = i0; i < i1; ++i) out[i] = 0.75f * upper[i] + 0.25f * lower[i];
}

void upscaleRow(const float* __restrict mixed, float* __restrict out, int x0, int x1) {
    for (int x = x0; x < x1; ++x) {
        const int i = x / 2;
        // An even x reads the half pixel before its own, so x = 0 reads mixed[-1], the entry the
        // header allows. For x = 5, i = 2 and the result is 0.75 mixed[2] + 0.25 mixed[3].
        out[x] = 0.75f * mixed[i] + 0.25f * mixed[x % 2 == 0 ? i - 1 : i + 1];
    }
}

void overRow(const float* __restrict mask, PlaneRow row, int x0, int x1, PlaneColor c) {
    for (int x = x0; x < x1; ++x) {
        // keep is the share of the old pixel that shows through. Mask 0 leaves the pixel
        // unchanged, and mask 1 is plain premultiplied source-over.
        const float keep = 1 - c.a * mask[x];
        row.r[x] = c.r * mask[x] + row.r[x] * keep;
        row.g[x] = c.g * mask[x] + row.g[x] * keep;
        row.b[x] = c.b * mask[x] + row.b[x] * keep;
        row.a[x] = c.a * mask[x] + row.a[x] * keep;
    }
}

void overGradientRow(const float* mask, const uint16_t* angle, PlaneRow row, int x0, int x1,
                     const AngularGradient& gradient, int start, float opacity) {
    // wrap is used as a bit mask, so angle + start wraps round the table only when
    // AngularGradient::size is a power of two.
    constexpr int wrap = AngularGradient::size - 1;
    for (int x = x0; x < x1; ++x) {
        if (mask[x] > 0)
            blendGradientPixel(row.r, row.g, row.b, row.a, x, mask[x] * opacity, gradient, (angle[x] + start) & wrap);
    }
}

void plusMixRow(const float* __restrict first, const float* __restrict second, PlaneRow row, int x0, int x1,
                PlaneColor c1, PlaneColor c2) {
    for (int x = x0; x < x1; ++x) {
        row.r[x] = std::min(1.0f, row.r[x] + c1.r * first[x] + c2.r * second[x]);
        row.g[x] = std::min(1.0f, row.g[x] + c1.g * first[x] + c2.g * second[x]);
        row.b[x] = std::min(1.0f, row.b[x] + c1.b * first[x] + c2.b * second[x]);
        row.a[x] = std::min(1.0f, row.a[x] + first[x] + second[x]);
    }
}

void overLayerRow(const float* __restrict alpha, float* __restrict target, const float* __restrict source, int x0,
                  int x1) {
    // The source is already premultiplied, so only the target is scaled: alpha 0.25, source 0.2
    // and target 0.8 give 0.2 + 0.6 = 0.8.
    for (int x = x0; x < x1; ++x) target[x] = source[x] + target[x] * (1 - alpha[x]);
}

void writeRow(ConstPlaneRow row, uint32_t* __restrict out, int x0, int x1) {
    // Adding 0.5 before the truncating cast rounds to nearest: 0.5 gives 127.5 + 0.5, so 128.
    auto byte = [](float v) { return static_cast<int32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    for (int x = x0; x < x1; ++x) {
        const int32_t alpha = byte(row.a[x]);
        // Capping each colour at alpha keeps the pixel valid premultiplied ARGB32 even when a
        // colour plane holds more than its alpha.
        const int32_t red = std::min(alpha, byte(row.r[x]));
        const int32_t green = std::min(alpha, byte(row.g[x]));
        const int32_t blue = std::min(alpha, byte(row.b[x]));
        out[x] = (static_cast<uint32_t>(alpha) << 24) | (static_cast<uint32_t>(red) << 16) |
                 (static_cast<uint32_t>(green) << 8) | static_cast<uint32_t>(blue);
    }
}

}  // namespace wraithly::rasterKernels::portable
