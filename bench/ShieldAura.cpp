// One frame of the shield aura at the largest shield radius, animated, with
// the time advancing by 1/30 s a frame, and the still aura for comparison.

#include <benchmark/benchmark.h>

#include <array>

#include "Overlay/Raster/CoverageMask.hpp"
#include "Overlay/Aura/ShieldAuraRenderer.hpp"
#include "Overlay/Aura/ShieldAuraRings.hpp"

namespace {

using namespace wraithly;

constexpr double largestRadius = 133;

void BM_AnimatedAuraFrame(benchmark::State& state) {
    ShieldAuraRenderer renderer;
    double t = 8.1e8;
    for (auto _ : state) {
        const QImage& image = renderer.render(largestRadius, t, true);
        benchmark::DoNotOptimize(image.constBits());
        t += 1.0 / 30;
    }
}
BENCHMARK(BM_AnimatedAuraFrame)->Unit(benchmark::kMicrosecond);
// A fixed number of frames, for instruction counts under callgrind
// (--benchmark_filter=BM_AnimatedAuraFrame/iterations).
BENCHMARK(BM_AnimatedAuraFrame)->Unit(benchmark::kMicrosecond)->Iterations(300);

void BM_StillAuraFrame(benchmark::State& state) {
    ShieldAuraRenderer renderer;
    for (auto _ : state) {
        const QImage& image = renderer.render(largestRadius, 0, false);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_StillAuraFrame)->Unit(benchmark::kMicrosecond);

// Only the rasterising of the six ring strokes into one-channel masks (no
// blur, no colour): the part a library such as cairo would take over.
void BM_SixRingMasks(benchmark::State& state) {
    using namespace shieldAura;
    CoverageMask mask;
    StrokeOutline outline;
    double t = 8.1e8;
    for (auto _ : state) {
        const AuraMotion motion = auraMotion({t, true});
        for (const RingStyle& style : ringStyles) {
            const auto points = ringOutline(ringAt(style, t), {136.5, 136.5}, motion.rotationDegrees);
            buildStrokeOutline(std::span(points.data(), ringSegments), style.lineWidth, outline);
            mask.reset(273, 273);
            mask.addPolygon(outline.left);
            mask.addPolygon(outline.right);
            mask.resolve();
            benchmark::DoNotOptimize(mask.plane());
        }
        t += 1.0 / 30;
    }
}
BENCHMARK(BM_SixRingMasks)->Unit(benchmark::kMicrosecond);

}  // namespace
