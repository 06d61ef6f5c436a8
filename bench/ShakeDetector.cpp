// One registration with a full sample window.

#include <benchmark/benchmark.h>

#include "Model/ShakeDetector.hpp"

namespace {

using namespace wraithly;

constexpr wraithly::Rect display{0, 0, 1440, 900};

// A fast zig-zag that drifts (+60, -20 per sample): every segment is fast and
// the reversals are many, but the net displacement is half the path, so no
// call ever reports a shake and every call runs all the tests.
CursorSample zigZag(long i, double interval) {
    const double x = static_cast<double>(i / 2) * 40 + (i % 2 == 1 ? 60 : 0);
    return CursorSample{static_cast<double>(i) * interval, {x, 450}, display, true};
}

void registerWith(benchmark::State& state, double interval) {
    ShakeDetector detector;
    long i = 0;
    for (; i < 200; ++i) {
        detector.registerSample(zigZag(i, interval));
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(detector.registerSample(zigZag(i++, interval)));
    }
    state.counters["samples"] = static_cast<double>(detector.samples.size());
}

// 60 samples per second: the 0.45 s window holds 28 samples.
void BM_ShakeDetectorRegister60Hz(benchmark::State& state) { registerWith(state, 1.0 / 60.0); }
BENCHMARK(BM_ShakeDetectorRegister60Hz);

// 240 samples per second: the list is held at its 64-sample limit.
void BM_ShakeDetectorRegisterAtLimit(benchmark::State& state) { registerWith(state, 1.0 / 240.0); }
BENCHMARK(BM_ShakeDetectorRegisterAtLimit);

}  // namespace
