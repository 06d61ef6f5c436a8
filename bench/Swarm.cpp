// One frame of the swarm simulation and one spawn, at the largest swarm size.

#include <benchmark/benchmark.h>

#include "SwarmFixtures.hpp"

#include <cmath>
#include <numbers>

#include "Model/Swarm.hpp"

namespace {

using namespace wraithly;

constexpr Rect display{0, 0, 1440, 900};
constexpr double radius = 60;

using test_support::idNumber;
using test_support::specNumber;

CursorSample cursorAt(double t) {
    // The pointer circles the middle of the display.
    return CursorSample{t, {720 + 200 * std::cos(t), 450 + 150 * std::sin(2 * t)}, display, true};
}

// A swarm of `count` pests: most of them following on their rings, some still
// entering through cracks, windows and display edges, some falling.
Swarm mixedSwarm(int count) {
    Swarm swarm;
    const SpawnEnvironment windows{false, {{100, 100, 500, 300}, {800, 400, 400, 400}}};
    const SpawnEnvironment fullScreen{true, {}};
    double t = 0;
    for (int i = 0; i < count; ++i) {
        t += 1.0 / 60.0;
        swarm.spawn(specNumber(i), cursorAt(t), i % 5 == 0 ? fullScreen : windows, radius);
        // The early pests have time to arrive; the last dozen are still entering.
        const int frames = i < count - 12 ? 30 : 2;
        for (int f = 0; f < frames; ++f) {
            t += 1.0 / 60.0;
            swarm.step(1.0 / 60.0, cursorAt(t), radius);
        }
    }
    // Drop a few: falling pests high enough not to be removed while measured.
    for (std::size_t i = 0; i < swarm.pests.size(); i += 8) {
        Pest& pest = swarm.pests[i];
        pest.phase = Pest::Phase::falling;
        pest.velocity = {pest.fallHorizontalVelocity, 0};
        pest.position.y = 5000;
    }
    return swarm;
}

void BM_SwarmCopy64(benchmark::State& state) {
    const Swarm prototype = mixedSwarm(64);
    for (auto _ : state) {
        Swarm swarm = prototype;
        benchmark::DoNotOptimize(swarm);
    }
}
BENCHMARK(BM_SwarmCopy64);

// Copy of the prototype (as the reducer's state value would be) plus one step.
void BM_SwarmStep64(benchmark::State& state) {
    const Swarm prototype = mixedSwarm(64);
    double t = 100;
    for (auto _ : state) {
        Swarm swarm = prototype;
        t += 1.0 / 60.0;
        swarm.step(1.0 / 60.0, cursorAt(t), radius);
        benchmark::DoNotOptimize(swarm);
    }
}
BENCHMARK(BM_SwarmStep64);

// Steps one swarm in place, frame after frame, as the game runs (the pests
// settle on their rings; the falling ones keep falling).
void BM_SwarmStep64InPlace(benchmark::State& state) {
    Swarm swarm = mixedSwarm(64);
    for (Pest& pest : swarm.pests) {
        if (pest.phase == Pest::Phase::falling) {
            pest.phase = Pest::Phase::following;  // keep the count at 64
        }
    }
    double t = 100;
    for (auto _ : state) {
        t += 1.0 / 60.0;
        swarm.step(1.0 / 60.0, cursorAt(t), radius);
        benchmark::DoNotOptimize(swarm);
    }
    state.counters["pests"] = static_cast<double>(swarm.pests.size());
}
BENCHMARK(BM_SwarmStep64InPlace);

void BM_SwarmCopy63(benchmark::State& state) {
    const Swarm prototype = mixedSwarm(63);
    for (auto _ : state) {
        Swarm swarm = prototype;
        benchmark::DoNotOptimize(swarm);
    }
}
BENCHMARK(BM_SwarmCopy63);

// Copy of a 63-pest swarm plus the spawn of the 64th through a window.
void BM_SwarmSpawnInto63(benchmark::State& state) {
    const Swarm prototype = mixedSwarm(63);
    const SpawnEnvironment windows{false, {{100, 100, 500, 300}, {800, 400, 400, 400}}};
    const Pest::SpawnSpec spec = specNumber(1000);
    for (auto _ : state) {
        Swarm swarm = prototype;
        swarm.spawn(spec, cursorAt(3), windows, radius);
        benchmark::DoNotOptimize(swarm);
    }
}
BENCHMARK(BM_SwarmSpawnInto63);

}  // namespace
