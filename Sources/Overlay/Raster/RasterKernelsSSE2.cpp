/*
 * Four-pixel SSE2 builds of the raster row loops, compiled only when WRAITHLY_RASTER_SSE2 is set.
 * Every load and store is unaligned, so the rows need no particular alignment. Most kernels run
 * whole groups of four and then pass the rest of the range to the portable loop, starting where
 * the vector loop stopped. resolveRow, transpose, mixRows and upscaleRow finish their own tails
 * instead.
 */
#include "Overlay/Raster/RasterKernels.hpp"

#if WRAITHLY_RASTER_SSE2

#include <emmintrin.h>
#include <algorithm>

namespace wraithly::rasterKernels::sse2 {

void resolveRow(float* __restrict cells, float* __restrict out, int x0, int x1) {
    constexpr float crumb = 1.0f / 1024;
    const __m128 one = _mm_set1_ps(1.0f), crumbs = _mm_set1_ps(crumb), zero = _mm_setzero_ps(),
                 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    // The running sum four cells at a time: each group's prefix sums, plus
    // the sum of all cells before it.
    __m128 before = zero;
    int x = x0;
    for (; x + 4 <= x1; x += 4) {
        __m128 sums = _mm_loadu_ps(cells + x);
        _mm_storeu_ps(cells + x, zero);
        // Shifting the register up one lane (4 bytes) and adding turns cells a, b, c, d into a,
        // a+b, b+c, c+d. The next shift of two lanes (8 bytes) and add gives a, a+b, a+b+c,
        // a+b+c+d.
        sums = _mm_add_ps(sums, _mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(sums), 4)));
        sums = _mm_add_ps(sums, _mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(sums), 8)));
        sums = _mm_add_ps(sums, before);
        // Broadcasting lane 3, the running total through this group, carries the sum into the next
        // group and, after the loop, into the scalar tail.
        before = _mm_shuffle_ps(sums, sums, _MM_SHUFFLE(3, 3, 3, 3));
        // And-ing with 0x7fffffff clears the sign bit, which gives the absolute value.
        const __m128 coverage = _mm_min_ps(one, _mm_and_ps(sums, magnitude));
        // cmpge gives all-one bits where the coverage is at least 1/1024, so the and zeroes the
        // crumbs.
        _mm_storeu_ps(out + x, _mm_and_ps(coverage, _mm_cmpge_ps(coverage, crumbs)));
    }
    float sum = _mm_cvtss_f32(before);
    for (; x < x1; ++x) {
        sum += cells[x];
        cells[x] = 0;
        const float coverage = std::min(1.0f, sum < 0 ? -sum : sum);
        out[x] = coverage < crumb ? 0.0f : coverage;
    }
}

void transpose(const float* from, int fromStride, float* to, int toStride, int w, int h) {
    constexpr int tile = 16;
    // at(plane, stride, x, y) points at column x of row y. Stores into the destination swap x and
    // y, and that swap is the transpose.
    auto at = [](auto* plane, int stride, int x, int y) { return plane + static_cast<std::size_t>(y) * stride + x; };
    for (int y0 = 0; y0 < h; y0 += tile) {
        for (int x0 = 0; x0 < w; x0 += tile) {
            const int y1 = std::min(h, y0 + tile), x1 = std::min(w, x0 + tile);
            // Groups of 4 × 4 through registers, the ragged edges one by one.
            const int y4 = y0 + (y1 - y0) / 4 * 4, x4 = x0 + (x1 - x0) / 4 * 4;
            for (int y = y0; y < y4; y += 4) {
                for (int x = x0; x < x4; x += 4) {
                    __m128 r0 = _mm_loadu_ps(at(from, fromStride, x, y));
                    __m128 r1 = _mm_loadu_ps(at(from, fromStride, x, y + 1));
                    __m128 r2 = _mm_loadu_ps(at(from, fromStride, x, y + 2));
                    __m128 r3 = _mm_loadu_ps(at(from, fromStride, x, y + 3));
                    // After the macro, r0 holds column x of rows y…y+3. That is row x of the
                    // destination, starting at its column y.
                    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
                    _mm_storeu_ps(at(to, toStride, y, x), r0);
                    _mm_storeu_ps(at(to, toStride, y, x + 1), r1);
                    _mm_storeu_ps(at(to, toStride, y, x + 2), r2);
                    _mm_storeu_ps(at(to, toStride, y, x + 3), r3);
                }
                // Columns past x4, for the four rows just done.
                for (int x = x4; x < x1; ++x) {
                    for (int k = 0; k < 4; ++k) *at(to, toStride, y + k, x) = *at(from, fromStride, x, y + k);
                }
            }
            // Rows past y4, across the whole width of the tile.
            for (int y = y4; y < y1; ++y) {
                for (int x = x0; x < x1; ++x) *at(to, toStride, y, x) = *at(from, fromStride, x, y);
            }
        }
    }
}

void halveRows(const float* upper, const float* lower, float* __restrict out, int x0, int x1, int fullWidth) {
    // Four half pixels from eight full ones a row: the even and the odd
    // pixels apart, added pairwise, in the portable loop's order.
    const __m128 quarter = _mm_set1_ps(0.25f);
    // Shuffle (2,0,2,0) gathers pixels 0, 2, 4, 6 of the eight, and (3,1,3,1) gathers pixels 1, 3,
    // 5, 7. Their sum is the four horizontal pairs.
    auto pairs = [](const float* row) {
        const __m128 a = _mm_loadu_ps(row), b = _mm_loadu_ps(row + 4);
        return _mm_add_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)), _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
    };
    int x = x0;
    // The second test keeps the eight-float loads inside the row. With fullWidth 13 and x0 = 0,
    // the group at x = 0 loads pixels 0…7, but x = 4 would need 8…15, so half pixels from 4 on go
    // to the portable loop, which clamps the last column.
    for (; x + 4 <= x1 && 2 * x + 8 <= fullWidth; x += 4) {
        __m128 sum = pairs(upper + 2 * x);
        // When lower is null the sum holds only the upper pair, and it is still divided by four.
        if (lower) sum = _mm_add_ps(sum, pairs(lower + 2 * x));
        _mm_storeu_ps(out + x, _mm_mul_ps(sum, quarter));
    }
    portable::halveRows(upper, lower, out, x, x1, fullWidth);
}

void mixRows(const float* __restrict upper, const float* __restrict lower, float* __restrict out, int i0, int i1) {
    const __m128 near = _mm_set1_ps(0.75f), far = _mm_set1_ps(0.25f);
    int i = i0;
    for (; i + 4 <= i1; i += 4) {
        _mm_storeu_ps(out + i,
                      _mm_add_ps(_mm_mul_ps(near, _mm_loadu_ps(upper + i)), _mm_mul_ps(far, _mm_loadu_ps(lower + i))));
    }
    for (; i < i1; ++i) out[i] = 0.75f * upper[i] + 0.25f * lower[i];
}

void upscaleRow(const float* __restrict mixed, float* __restrict out, int x0, int x1) {
    const __m128 near = _mm_set1_ps(0.75f), far = _mm_set1_ps(0.25f);
    int x = x0;
    // An odd first pixel is done alone, so the vector loop and the pair loop always start on an
    // even x and each x / 2 is that pair's own half pixel.
    if (x % 2 == 1) {
        out[x] = 0.75f * mixed[x / 2] + 0.25f * mixed[x / 2 + 1];
        ++x;
    }
    // Eight full pixels from four half ones at a time: the even ones mix each
    // half pixel with the one before, the odd ones with the one after.
    for (; x + 8 <= x1; x += 8) {
        // With x = 8, m points at half pixel 4. The even lanes mix mixed[4…7] with mixed[3…6], and
        // the odd lanes mix it with mixed[5…8], the one entry past each end that the header
        // allows.
        const float* m = mixed + x / 2;
        const __m128 own = _mm_mul_ps(near, _mm_loadu_ps(m));
        const __m128 even = _mm_add_ps(own, _mm_mul_ps(far, _mm_loadu_ps(m - 1)));
        const __m128 odd = _mm_add_ps(own, _mm_mul_ps(far, _mm_loadu_ps(m + 1)));
        // unpacklo interleaves lanes 0–1 of even and odd into pixels x…x+3 as even, odd, even,
        // odd; unpackhi does the same with lanes 2–3 for x+4…x+7.
        _mm_storeu_ps(out + x, _mm_unpacklo_ps(even, odd));
        _mm_storeu_ps(out + x + 4, _mm_unpackhi_ps(even, odd));
    }
    // Pairs left after the last group of eight.
    for (; x + 1 < x1; x += 2) {
        const int i = x / 2;
        out[x] = 0.75f * mixed[i] + 0.25f * mixed[i - 1];
        out[x + 1] = 0.75f * mixed[i] + 0.25f * mixed[i + 1];
    }
    // x is still even here, so a last single pixel mixes with the half pixel before it.
    if (x < x1) out[x] = 0.75f * mixed[x / 2] + 0.25f * mixed[x / 2 - 1];
}

void overRow(const float* __restrict mask, PlaneRow row, int x0, int x1, PlaneColor c) {
    const __m128 vr = _mm_set1_ps(c.r), vg = _mm_set1_ps(c.g), vb = _mm_set1_ps(c.b), va = _mm_set1_ps(c.a),
                 one = _mm_set1_ps(1.0f);
    int x = x0;
    for (; x + 4 <= x1; x += 4) {
        const __m128 coverage = _mm_loadu_ps(mask + x);
        // movemask collects the sign bits of the compare, so 0 means no lane has a mask above 0
        // and the four pixels are left as they are.
        if (_mm_movemask_ps(_mm_cmpgt_ps(coverage, _mm_setzero_ps())) == 0) continue;
        const __m128 keep = _mm_sub_ps(one, _mm_mul_ps(va, coverage));
        // The lambda captures x by reference, so each call writes the current group.
        auto blend = [&](float* plane, __m128 colour) {
            _mm_storeu_ps(plane + x,
                          _mm_add_ps(_mm_mul_ps(colour, coverage), _mm_mul_ps(_mm_loadu_ps(plane + x), keep)));
        };
        blend(row.r, vr);
        blend(row.g, vg);
        blend(row.b, vb);
        blend(row.a, va);
    }
    portable::overRow(mask, row, x, x1, c);
}

void overGradientRow(const float* mask, const uint16_t* angle, PlaneRow row, int x0, int x1,
                     const AngularGradient& gradient, int start, float opacity) {
    constexpr int wrap = AngularGradient::size - 1;
    int x = x0;
    for (; x + 4 <= x1; x += 4) {
        // Bit j is set where mask[x + j] > 0. Each pixel reads its own table entry, so the covered
        // ones are blended one at a time, with the same test the portable loop makes.
        const int covered = _mm_movemask_ps(_mm_cmpgt_ps(_mm_loadu_ps(mask + x), _mm_setzero_ps()));
        if (covered == 0) continue;
        for (int j = 0; j < 4; ++j) {
            if (covered & (1 << j)) {
                blendGradientPixel(row.r, row.g, row.b, row.a, x + j, mask[x + j] * opacity, gradient,
                                   (angle[x + j] + start) & wrap);
            }
        }
    }
    portable::overGradientRow(mask, angle, row, x, x1, gradient, start, opacity);
}

void plusMixRow(const float* __restrict first, const float* __restrict second, PlaneRow row, int x0, int x1,
                PlaneColor c1, PlaneColor c2) {
    const __m128 one = _mm_set1_ps(1.0f);
    int x = x0;
    for (; x + 4 <= x1; x += 4) {
        const __m128 weight1 = _mm_loadu_ps(first + x), weight2 = _mm_loadu_ps(second + x);
        auto add = [&](float* plane, float k1, float k2) {
            // k1 and k2 are this plane's components of the two colours. The alpha plane below adds
            // the bare weights instead, also clamped at 1.
            const __m128 sum = _mm_add_ps(_mm_add_ps(_mm_loadu_ps(plane + x), _mm_mul_ps(_mm_set1_ps(k1), weight1)),
                                          _mm_mul_ps(_mm_set1_ps(k2), weight2));
            _mm_storeu_ps(plane + x, _mm_min_ps(sum, one));
        };
        add(row.r, c1.r, c2.r);
        add(row.g, c1.g, c2.g);
        add(row.b, c1.b, c2.b);
        _mm_storeu_ps(row.a + x, _mm_min_ps(_mm_add_ps(_mm_add_ps(_mm_loadu_ps(row.a + x), weight1), weight2), one));
    }
    portable::plusMixRow(first, second, row, x, x1, c1, c2);
}

void overLayerRow(const float* __restrict alpha, float* __restrict target, const float* __restrict source, int x0,
                  int x1) {
    int x = x0;
    for (; x + 4 <= x1; x += 4) {
        const __m128 keep = _mm_sub_ps(_mm_set1_ps(1.0f), _mm_loadu_ps(alpha + x));
        _mm_storeu_ps(target + x, _mm_add_ps(_mm_loadu_ps(source + x), _mm_mul_ps(_mm_loadu_ps(target + x), keep)));
    }
    portable::overLayerRow(alpha, target, source, x, x1);
}

void writeRow(ConstPlaneRow row, uint32_t* __restrict out, int x0, int x1) {
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f), scale = _mm_set1_ps(255.0f),
                 half = _mm_set1_ps(0.5f);
    // bytes returns the clamped value × 255 + 0.5, still as floats. The later cvttps truncates, so
    // together they round to nearest as the portable byte lambda does.
    auto bytes = [&](const float* v) {
        return _mm_add_ps(_mm_mul_ps(_mm_min_ps(_mm_max_ps(_mm_loadu_ps(v), zero), one), scale), half);
    };
    int x = x0;
    for (; x + 4 <= x1; x += 4) {
        const __m128 alpha = bytes(row.a + x);
        // Four pixels whose alpha rounds to 0 are transparent whatever their colour.
        if (_mm_movemask_ps(_mm_cmpge_ps(alpha, one)) == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_setzero_si128());
            continue;
        }
        const __m128i ia = _mm_cvttps_epi32(alpha);
        // Taking the min before truncating gives the same as capping the truncated bytes, because
        // truncation keeps order.
        const __m128i ir = _mm_cvttps_epi32(_mm_min_ps(bytes(row.r + x), alpha));
        const __m128i ig = _mm_cvttps_epi32(_mm_min_ps(bytes(row.g + x), alpha));
        const __m128i ib = _mm_cvttps_epi32(_mm_min_ps(bytes(row.b + x), alpha));
        // Alpha goes into bits 24–31, red into 16–23, green into 8–15 and blue into 0–7. Each
        // value is 0…255, so the fields never overlap.
        const __m128i pixel = _mm_or_si128(_mm_or_si128(_mm_slli_epi32(ia, 24), _mm_slli_epi32(ir, 16)),
                                           _mm_or_si128(_mm_slli_epi32(ig, 8), ib));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), pixel);
    }
    portable::writeRow(row, out, x, x1);
}

}  // namespace wraithly::rasterKernels::sse2

#endif
