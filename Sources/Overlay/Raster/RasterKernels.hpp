#pragma once

#include <cstdint>

#include "Overlay/Raster/AngularGradient.hpp"

// Where the compiler targets SSE2 (every x86-64), the row loops use it;
// elsewhere, or built with WRAITHLY_RASTER_SCALAR, the portable ones run.
#if (defined(__x86_64__) || defined(__SSE2__)) && !defined(WRAITHLY_RASTER_SCALAR)
#define WRAITHLY_RASTER_SSE2 1
#else
#define WRAITHLY_RASTER_SSE2 0
#endif

// The inner loops of CoverageMask and AuraLayer, one row at a time, in two
// builds with the same arithmetic: `portable` (plain C++, always built) and
// `sse2` (x86 only); `chosen` is the one the raster uses, fixed at compile
// time. Pure functions of their arguments, callable from any thread.
namespace wraithly::rasterKernels {

// One row of a layer's four premultiplied planes.
struct PlaneRow {
    float *r, *g, *b, *a;
};
struct ConstPlaneRow {
    const float *r, *g, *b, *a;
};
// A colour as the layer's planes hold it (premultiplied, or not, as each call says).
struct PlaneColor {
    float r = 0, g = 0, b = 0, a = 0;
};

namespace portable {

// The running sum of an accumulation row over [x0, x1), clearing it: the
// coverage is the sum's magnitude clamped to 1, crumbs below 1/1024 taken as 0.
void resolveRow(float* cells, float* coverage, int x0, int x1);
// Copies a w × h block (rows `fromStride` apart) into its transpose (rows
// `toStride` apart).
void transpose(const float* from, int fromStride, float* to, int toStride, int w, int h);
// Pixels [x0, x1) of a row at half resolution from two full rows (`lower`
// null past the last row) `fullWidth` wide: each the mean of the four it
// covers, those past the edge counting as empty.
void halveRows(const float* upper, const float* lower, float* out, int x0, int x1, int fullWidth);
// out[i] = 3/4 upper[i] + 1/4 lower[i] for i in [i0, i1).
void mixRows(const float* upper, const float* lower, float* out, int i0, int i1);
// Full pixels [x0, x1) of a row scaled up from half pixels: an even pixel is
// 3/4 of its half pixel and 1/4 of the one before, an odd one 3/4 of its half
// pixel and 1/4 of the one after. `mixed` may be read one entry before its
// first and after its last half pixel.
void upscaleRow(const float* mixed, float* out, int x0, int x1);
// Source-over of a premultiplied colour through a mask row.
void overRow(const float* mask, PlaneRow row, int x0, int x1, PlaneColor premultiplied);
// Source-over through a mask row of the gradient at each pixel's angle (in
// table entries) plus `start`, times `opacity`.
void overGradientRow(const float* mask, const uint16_t* angle, PlaneRow row, int x0, int x1,
                     const AngularGradient& gradient, int start, float opacity);
// Adds two opaque colours (not premultiplied) weighted by two mask rows,
// clamped at 1; the alpha added is the sum of the weights.
void plusMixRow(const float* first, const float* second, PlaneRow row, int x0, int x1, PlaneColor firstColor,
                PlaneColor secondColor);
// One plane of source-over of a premultiplied layer row onto another.
void overLayerRow(const float* alpha, float* target, const float* source, int x0, int x1);
// Premultiplied ARGB32 pixels from the planes: clamped to 0…1, scaled to bytes
// and rounded, each colour at most its alpha.
void writeRow(ConstPlaneRow row, uint32_t* out, int x0, int x1);

}  // namespace portable

#if WRAITHLY_RASTER_SSE2
// The same, four pixels at a time; uncovered groups of four are passed over.
namespace sse2 {
void resolveRow(float* cells, float* coverage, int x0, int x1);
void transpose(const float* from, int fromStride, float* to, int toStride, int w, int h);
void halveRows(const float* upper, const float* lower, float* out, int x0, int x1, int fullWidth);
void mixRows(const float* upper, const float* lower, float* out, int i0, int i1);
void upscaleRow(const float* mixed, float* out, int x0, int x1);
void overRow(const float* mask, PlaneRow row, int x0, int x1, PlaneColor premultiplied);
void overGradientRow(const float* mask, const uint16_t* angle, PlaneRow row, int x0, int x1,
                     const AngularGradient& gradient, int start, float opacity);
void plusMixRow(const float* first, const float* second, PlaneRow row, int x0, int x1, PlaneColor firstColor,
                PlaneColor secondColor);
void overLayerRow(const float* alpha, float* target, const float* source, int x0, int x1);
void writeRow(ConstPlaneRow row, uint32_t* out, int x0, int x1);
}  // namespace sse2
namespace chosen = sse2;
#else
namespace chosen = portable;
#endif

// One pixel of overGradientRow, shared by both builds; the planes are
// distinct arrays.
inline void blendGradientPixel(float* __restrict r, float* __restrict g, float* __restrict b, float* __restrict a,
                               int x, float coverage, const AngularGradient& gradient, int entry) {
    const float keep = 1 - gradient.a[entry] * coverage;
    r[x] = gradient.r[entry] * coverage + r[x] * keep;
    g[x] = gradient.g[entry] * coverage + g[x] * keep;
    b[x] = gradient.b[entry] * coverage + b[x] * keep;
    a[x] = gradient.a[entry] * coverage + a[x] * keep;
}

}  // namespace wraithly::rasterKernels
