// One frame of the shield aura at the largest shield radius, animated, with
// the time advancing by 1/30 s a frame, and the still aura for comparison.

#include <benchmark/benchmark.h>

#include "Overlay/ShieldAuraRenderer.hpp"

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

void BM_StillAuraFrame(benchmark::State& state) {
    ShieldAuraRenderer renderer;
    for (auto _ : state) {
        const QImage& image = renderer.render(largestRadius, 0, false);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_StillAuraFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
