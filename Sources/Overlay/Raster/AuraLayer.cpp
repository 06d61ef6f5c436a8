#include "Overlay/Raster/AuraLayer.hpp"

#include <emmintrin.h>
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <utility>

namespace wraithly {

namespace {

using shieldAura::Color;

// A gradient read at 1024 evenly spaced fractions of the turn, premultiplied.
struct GradientTable {
    static constexpr int size = 1024;
    std::array<float, size> r, g, b, a;

    explicit GradientTable(const std::array<Color, 6>& stops) {
        for (int i = 0; i < size; ++i) {
            const Color c = shieldAura::gradientColorAt(stops, (i + 0.5) / size);
            r[i] = static_cast<float>(c.red);
            g[i] = static_cast<float>(c.green);
            b[i] = static_cast<float>(c.blue);
            a[i] = static_cast<float>(c.alpha);
        }
    }
};

const GradientTable& tableFor(const std::array<Color, 6>& stops) {
    // The two gradients of the aura are built once; any other is built each time.
    static const GradientTable spectral(shieldAura::spectralGradientStops);
    static const GradientTable highlight(shieldAura::highlightGradientStops);
    if (&stops == &shieldAura::spectralGradientStops) return spectral;
    if (&stops == &shieldAura::highlightGradientStops) return highlight;
    thread_local std::unique_ptr<GradientTable> other;
    other = std::make_unique<GradientTable>(stops);
    return *other;
}

// atan2 within about 1e-5 radians (a polynomial for atan on [0, 1], with
// the octant folded in), far cheaper than the library's.
inline float fastAtan2(float y, float x) {
    const float ax = std::fabs(x), ay = std::fabs(y);
    const float big = std::max(ax, ay);
    const float small = std::min(ax, ay);
    const float q = big > 0 ? small / big : 0.0f;
    const float s = q * q;
    float angle =
        q * (0.99997726f +
             s * (-0.33262347f + s * (0.19354346f + s * (-0.11643287f + s * (0.05265332f + s * -0.01172120f)))));
    if (ay > ax) angle = 1.57079637f - angle;
    if (x < 0) angle = 3.14159274f - angle;
    return y < 0 ? -angle : angle;
}

// The table offset of a gradient turned by the given angle, in [0, size).
int turnOffset(double rotationDegrees) {
    double offset = std::fmod(-rotationDegrees / 360.0, 1.0);
    if (offset < 0) offset += 1;
    return static_cast<int>(offset * GradientTable::size) % GradientTable::size;
}

PixelBox unite(PixelBox a, PixelBox b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

}  // namespace

const std::vector<uint16_t>& AuraLayer::anglesAbout(shieldAura::Point centre) {
    const auto size = static_cast<std::size_t>(width_) * height_;
    if (angles_.size() == size && anglesCentre_ == centre) return angles_;
    angles_.resize(size);
    anglesCentre_ = centre;
    constexpr float entriesPerRadian = static_cast<float>(GradientTable::size / (2 * std::numbers::pi));
    for (int y = 0; y < height_; ++y) {
        const float dy = static_cast<float>(y + 0.5 - centre.y);
        for (int x = 0; x < width_; ++x) {
            const float dx = static_cast<float>(x + 0.5 - centre.x);
            float e = fastAtan2(dy, dx) * entriesPerRadian;
            if (e < 0) e += GradientTable::size;
            angles_[index(x, y)] = static_cast<uint16_t>(static_cast<int>(e) % GradientTable::size);
        }
    }
    return angles_;
}

void AuraLayer::reset(int width, int height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    const auto size = static_cast<std::size_t>(width_) * height_;
    for (auto* plane : {&r_, &g_, &b_, &a_}) plane->assign(size, 0.0f);
    bounds_ = {};
    stale_ = {};
    writtenBits_ = nullptr;
}

void AuraLayer::clear() {
    stale_ = unite(stale_, bounds_);
    for (int y = bounds_.y0; y < bounds_.y1; ++y) {
        for (auto* plane : {&r_, &g_, &b_, &a_}) {
            std::fill(plane->begin() + index(bounds_.x0, y), plane->begin() + index(bounds_.x1, y), 0.0f);
        }
    }
    bounds_ = {};
}

void AuraLayer::include(PixelBox box) { bounds_ = unite(bounds_, box); }

void AuraLayer::over(const CoverageMask& mask, Color color) {
    const PixelBox box = mask.bounds();
    if (box.empty() || mask.width() != width_ || mask.height() != height_) return;
    include(box);
    const float a = static_cast<float>(color.alpha);
    const float r = static_cast<float>(color.red) * a;
    const float g = static_cast<float>(color.green) * a;
    const float b = static_cast<float>(color.blue) * a;
    for (int y = box.y0; y < box.y1; ++y) {
        const float* __restrict m = mask.plane() + index(0, y);
        float* __restrict pr = r_.data() + index(0, y);
        float* __restrict pg = g_.data() + index(0, y);
        float* __restrict pb = b_.data() + index(0, y);
        float* __restrict pa = a_.data() + index(0, y);
        int x = box.x0;
        // Four pixels at a time, passing over groups the mask does not cover.
        const __m128 vr = _mm_set1_ps(r), vg = _mm_set1_ps(g), vb = _mm_set1_ps(b), va = _mm_set1_ps(a),
                     one = _mm_set1_ps(1.0f);
        for (; x + 4 <= box.x1; x += 4) {
            const __m128 coverage = _mm_loadu_ps(m + x);
            if (_mm_movemask_ps(_mm_cmpgt_ps(coverage, _mm_setzero_ps())) == 0) continue;
            const __m128 keep = _mm_sub_ps(one, _mm_mul_ps(va, coverage));
            auto blend = [&](float* plane, __m128 colour) {
                const __m128 mixed =
                    _mm_add_ps(_mm_mul_ps(colour, coverage), _mm_mul_ps(_mm_loadu_ps(plane + x), keep));
                _mm_storeu_ps(plane + x, mixed);
            };
            blend(pr, vr);
            blend(pg, vg);
            blend(pb, vb);
            blend(pa, va);
        }
        for (; x < box.x1; ++x) {
            const float keep = 1 - a * m[x];
            pr[x] = r * m[x] + pr[x] * keep;
            pg[x] = g * m[x] + pg[x] * keep;
            pb[x] = b * m[x] + pb[x] * keep;
            pa[x] = a * m[x] + pa[x] * keep;
        }
    }
}

void AuraLayer::overGradient(const CoverageMask& mask, const std::array<Color, 6>& stops, shieldAura::Point centre,
                             double rotationDegrees, double opacity) {
    const PixelBox box = mask.bounds();
    if (box.empty() || mask.width() != width_ || mask.height() != height_) return;
    include(box);
    const GradientTable& table = tableFor(stops);
    const int start = turnOffset(rotationDegrees);
    const std::vector<uint16_t>& angles = anglesAbout(centre);
    const float o = static_cast<float>(opacity);
    constexpr int wrap = GradientTable::size - 1;
    for (int y = box.y0; y < box.y1; ++y) {
        const float* __restrict m = mask.plane() + index(0, y);
        const uint16_t* __restrict angle = angles.data() + index(0, y);
        float* __restrict pr = r_.data() + index(0, y);
        float* __restrict pg = g_.data() + index(0, y);
        float* __restrict pb = b_.data() + index(0, y);
        float* __restrict pa = a_.data() + index(0, y);
        auto blend = [&](int x) {
            const int i = (angle[x] + start) & wrap;
            const float coverage = m[x] * o;
            const float keep = 1 - table.a[i] * coverage;
            pr[x] = table.r[i] * coverage + pr[x] * keep;
            pg[x] = table.g[i] * coverage + pg[x] * keep;
            pb[x] = table.b[i] * coverage + pb[x] * keep;
            pa[x] = table.a[i] * coverage + pa[x] * keep;
        };
        int x = box.x0;
        // Groups of four uncovered pixels are passed over at once.
        for (; x + 4 <= box.x1; x += 4) {
            const int covered = _mm_movemask_ps(_mm_cmpgt_ps(_mm_loadu_ps(m + x), _mm_setzero_ps()));
            if (covered == 0) continue;
            for (int j = 0; j < 4; ++j) {
                if (covered & (1 << j)) blend(x + j);
            }
        }
        for (; x < box.x1; ++x) {
            if (m[x] > 0) blend(x);
        }
    }
}

void AuraLayer::multiplyByGradientAlpha(CoverageMask& mask, const std::array<Color, 6>& stops, shieldAura::Point centre,
                                        double rotationDegrees) {
    const PixelBox box = mask.bounds();
    if (box.empty() || mask.width() != width_ || mask.height() != height_) return;
    const GradientTable& table = tableFor(stops);
    const int start = turnOffset(rotationDegrees);
    const std::vector<uint16_t>& angles = anglesAbout(centre);
    constexpr int wrap = GradientTable::size - 1;
    for (int y = box.y0; y < box.y1; ++y) {
        float* m = mask.plane() + static_cast<std::size_t>(y) * mask.width();
        const uint16_t* angle = angles.data() + index(0, y);
        for (int x = box.x0; x < box.x1; ++x) m[x] *= table.a[(angle[x] + start) & wrap];
    }
}

void AuraLayer::plusMix(const CoverageMask& first, Color firstColor, const CoverageMask& second, Color secondColor) {
    if (first.width() != width_ || first.height() != height_ || second.width() != width_ ||
        second.height() != height_) {
        return;
    }
    const PixelBox box = unite(first.bounds(), second.bounds());
    include(box);
    const float r1 = static_cast<float>(firstColor.red), g1 = static_cast<float>(firstColor.green),
                b1 = static_cast<float>(firstColor.blue);
    const float r2 = static_cast<float>(secondColor.red), g2 = static_cast<float>(secondColor.green),
                b2 = static_cast<float>(secondColor.blue);
    for (int y = box.y0; y < box.y1; ++y) {
        const float* __restrict w1 = first.plane() + index(0, y);
        const float* __restrict w2 = second.plane() + index(0, y);
        float* __restrict pr = r_.data() + index(0, y);
        float* __restrict pg = g_.data() + index(0, y);
        float* __restrict pb = b_.data() + index(0, y);
        float* __restrict pa = a_.data() + index(0, y);
        int x = box.x0;
        const __m128 one = _mm_set1_ps(1.0f);
        for (; x + 4 <= box.x1; x += 4) {
            const __m128 weight1 = _mm_loadu_ps(w1 + x), weight2 = _mm_loadu_ps(w2 + x);
            auto add = [&](float* plane, float c1, float c2) {
                const __m128 sum = _mm_add_ps(_mm_add_ps(_mm_loadu_ps(plane + x), _mm_mul_ps(_mm_set1_ps(c1), weight1)),
                                              _mm_mul_ps(_mm_set1_ps(c2), weight2));
                _mm_storeu_ps(plane + x, _mm_min_ps(sum, one));
            };
            add(pr, r1, r2);
            add(pg, g1, g2);
            add(pb, b1, b2);
            _mm_storeu_ps(pa + x, _mm_min_ps(_mm_add_ps(_mm_add_ps(_mm_loadu_ps(pa + x), weight1), weight2), one));
        }
        for (; x < box.x1; ++x) {
            pr[x] = std::min(1.0f, pr[x] + r1 * w1[x] + r2 * w2[x]);
            pg[x] = std::min(1.0f, pg[x] + g1 * w1[x] + g2 * w2[x]);
            pb[x] = std::min(1.0f, pb[x] + b1 * w1[x] + b2 * w2[x]);
            pa[x] = std::min(1.0f, pa[x] + w1[x] + w2[x]);
        }
    }
}

void AuraLayer::plusPixel(int x, int y, Color color, float coverage) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || !(coverage > 0)) return;
    include({x, y, x + 1, y + 1});
    const float a = static_cast<float>(color.alpha) * coverage;
    const std::size_t p = index(x, y);
    r_[p] = std::min(1.0f, r_[p] + static_cast<float>(color.red) * a);
    g_[p] = std::min(1.0f, g_[p] + static_cast<float>(color.green) * a);
    b_[p] = std::min(1.0f, b_[p] + static_cast<float>(color.blue) * a);
    a_[p] = std::min(1.0f, a_[p] + a);
}

void AuraLayer::overLayer(const AuraLayer& above) {
    if (above.width_ != width_ || above.height_ != height_) return;
    const PixelBox box = above.bounds_;
    include(box);
    for (int y = box.y0; y < box.y1; ++y) {
        const std::size_t row = index(0, y);
        const float* __restrict alpha = above.a_.data() + row;
        const std::pair<float*, const float*> planes[] = {{r_.data() + row, above.r_.data() + row},
                                                          {g_.data() + row, above.g_.data() + row},
                                                          {b_.data() + row, above.b_.data() + row},
                                                          {a_.data() + row, above.a_.data() + row}};
        for (const auto& [to, from] : planes) {
            float* __restrict target = to;
            const float* __restrict source = from;
            int x = box.x0;
            for (; x + 4 <= box.x1; x += 4) {
                const __m128 keep = _mm_sub_ps(_mm_set1_ps(1.0f), _mm_loadu_ps(alpha + x));
                _mm_storeu_ps(target + x, _mm_add_ps(_mm_loadu_ps(source + x), _mm_mul_ps(_mm_loadu_ps(target + x), keep)));
            }
            for (; x < box.x1; ++x) target[x] = source[x] + target[x] * (1 - alpha[x]);
        }
    }
}

void AuraLayer::copyFrom(const AuraLayer& other) {
    if (other.width_ != width_ || other.height_ != height_) return;
    clear();
    bounds_ = other.bounds_;
    for (int y = bounds_.y0; y < bounds_.y1; ++y) {
        const std::pair<float*, const float*> planes[] = {{r_.data(), other.r_.data()},
                                                          {g_.data(), other.g_.data()},
                                                          {b_.data(), other.b_.data()},
                                                          {a_.data(), other.a_.data()}};
        for (const auto& [to, from] : planes) {
            std::copy(from + index(bounds_.x0, y), from + index(bounds_.x1, y), to + index(bounds_.x0, y));
        }
    }
}

void AuraLayer::upscaleFrom(const AuraLayer& half) {
    clear();
    const std::pair<std::vector<float>*, const std::vector<float>*> planes[] = {
        {&r_, &half.r_}, {&g_, &half.g_}, {&b_, &half.b_}, {&a_, &half.a_}};
    for (const auto& [to, from] : planes) {
        bounds_ =
            upscalePlane(from->data(), half.width_, half.height_, half.bounds_, to->data(), width_, height_, scratch_);
    }
}

float AuraLayer::upscaledAlphaAt(const AuraLayer& half, int x, int y) const {
    // upscalePlane's arithmetic for one pixel: the rows mixed vertically,
    // then the columns, with transparency beyond the half layer's box.
    const PixelBox& h = half.bounds_;
    if (h.empty() || x < std::max(0, 2 * h.x0 - 1) || y < std::max(0, 2 * h.y0 - 1) ||
        x >= std::min(width_, 2 * h.x1 + 1) || y >= std::min(height_, 2 * h.y1 + 1)) {
        return 0;
    }
    const int iy = y / 2;
    const int neighbour = (y % 2 == 0) ? std::max(iy - 1, 0) : std::min(iy + 1, half.height_ - 1);
    const float* upper = half.a_.data() + half.index(0, iy);
    const float* lower = half.a_.data() + half.index(0, neighbour);
    const int i0 = std::max(0, h.x0 - 2), i1 = std::min(half.width_, h.x1 + 2);
    auto mixed = [&](int i) { return i >= i0 && i < i1 ? 0.75f * upper[i] + 0.25f * lower[i] : 0.0f; };
    const int i = x / 2;
    return 0.75f * mixed(i) + 0.25f * mixed(x % 2 == 0 ? i - 1 : i + 1);
}

void AuraLayer::writeTo(QImage& image) {
    PixelBox box = unite(bounds_, stale_);
    if (image.width() != width_ || image.height() != height_ || image.format() != QImage::Format_ARGB32_Premultiplied) {
        image = QImage(width_, height_, QImage::Format_ARGB32_Premultiplied);
    }
    // Written last time and unchanged since: only what was drawn or cleared
    // since then needs writing; any other image is written whole.
    if (image.constBits() != writtenBits_ || image.cacheKey() != writtenKey_) {
        image.fill(Qt::transparent);
        box = bounds_;
    }
    stale_ = {};
    // Four pixels at a time: clamped to 0…1, scaled to bytes and rounded, the
    // colour kept at most its alpha so that the pixel stays premultiplied.
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f), scale = _mm_set1_ps(255.0f),
                 half = _mm_set1_ps(0.5f);
    auto bytes = [&](const float* v) {
        return _mm_add_ps(_mm_mul_ps(_mm_min_ps(_mm_max_ps(_mm_loadu_ps(v), zero), one), scale), half);
    };
    auto byte = [](float v) { return static_cast<int32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    for (int y = box.y0; y < box.y1; ++y) {
        auto* __restrict out = reinterpret_cast<uint32_t*>(image.scanLine(y));
        const float* __restrict r = r_.data() + index(0, y);
        const float* __restrict g = g_.data() + index(0, y);
        const float* __restrict b = b_.data() + index(0, y);
        const float* __restrict a = a_.data() + index(0, y);
        int x = box.x0;
        for (; x + 4 <= box.x1; x += 4) {
            const __m128 alpha = bytes(a + x);
            const __m128i ia = _mm_cvttps_epi32(alpha);
            const __m128i ir = _mm_cvttps_epi32(_mm_min_ps(bytes(r + x), alpha));
            const __m128i ig = _mm_cvttps_epi32(_mm_min_ps(bytes(g + x), alpha));
            const __m128i ib = _mm_cvttps_epi32(_mm_min_ps(bytes(b + x), alpha));
            const __m128i pixel = _mm_or_si128(_mm_or_si128(_mm_slli_epi32(ia, 24), _mm_slli_epi32(ir, 16)),
                                               _mm_or_si128(_mm_slli_epi32(ig, 8), ib));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), pixel);
        }
        for (; x < box.x1; ++x) {
            const int32_t alpha = byte(a[x]);
            const int32_t red = std::min(alpha, byte(r[x]));
            const int32_t green = std::min(alpha, byte(g[x]));
            const int32_t blue = std::min(alpha, byte(b[x]));
            out[x] = (static_cast<uint32_t>(alpha) << 24) | (static_cast<uint32_t>(red) << 16) |
                     (static_cast<uint32_t>(green) << 8) | static_cast<uint32_t>(blue);
        }
    }
    writtenBits_ = image.constBits();
    writtenKey_ = image.cacheKey();
}

}  // namespace wraithly
