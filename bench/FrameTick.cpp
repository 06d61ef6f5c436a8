// One frame of the game through the store: the frame tick's reduction (shield
// ramp, freeze, shake test, swarm step) and the render effect with its
// snapshot, for a full swarm of 64 pests with the shield up.
#include <benchmark/benchmark.h>

#include "SwarmFixtures.hpp"

#include <cmath>
#include <memory>

#include "Clients/Dependencies.hpp"
#include "Features/WraithlyFeature.hpp"
#include "Runtime/RunLoop.hpp"
#include "Runtime/SettingsStore.hpp"
#include "Runtime/Store.hpp"
#include "Runtime/TestClock.hpp"

using namespace wraithly;

namespace {

using Action = WraithlyFeature::Action;
using State = WraithlyFeature::State;

constexpr Rect display{0, 0, 1920, 1080};
constexpr double frameStep = 1.0 / 60.0;

using test_support::idNumber;
using test_support::specNumber;

// The pointer circles slowly (no shake).
CursorSample cursorAt(double t) {
    return CursorSample{t, {960 + 240 * std::cos(0.5 * t), 540 + 180 * std::sin(0.5 * t)}, display, true};
}

// Argument: 1 with the shield up (the exclusion circle at 133 points), 0 without (40 points).
void BM_FrameTickThroughStore(benchmark::State& bench) {
    const bool shield = bench.range(0) != 0;
    RunLoop loop;
    auto clock = std::make_shared<TestClock>(loop);
    Dependencies dependencies = Dependencies::testValue(clock);
    auto renders = std::make_shared<std::size_t>(0);
    dependencies.overlayClient.render = [renders](OverlaySnapshot snapshot) {
        *renders += snapshot.pests.size();
        return ready();
    };
    WraithlyFeature feature(dependencies);

    auto settings = std::make_shared<InMemorySettingsStore>();
    State initial(WraithlySettings::showHowToPlayAtLaunch(settings), WraithlySettings::spawnFrequency(settings));
    if (shield) {
        initial.powerUps.activePowerUps[PowerUp::shield] = idNumber(999);
        initial.shieldTransition.progress = 1;
    }
    initial.isFrameLoopRunning = true;
    const SpawnEnvironment windows{false, {{100, 100, 500, 300}, {800, 400, 400, 400}}};
    for (int i = 0; i < 64; ++i) {
        initial.swarm.spawn(specNumber(i), cursorAt(0), windows, initial.exclusionRadius());
    }
    Store<State, Action> store(std::move(initial), feature.reducer(), loop);

    // Let the pests arrive on their rings first.
    double t = 0;
    for (int i = 0; i < 600; ++i) {
        t += frameStep;
        store.send(Action::FrameTick{cursorAt(t), false});
    }
    loop.runUntilIdle();
    if (store.state().swarm.pests.size() != 64) bench.SkipWithError("the swarm is not full");

    for (auto _ : bench) {
        t += frameStep;
        store.send(Action::FrameTick{cursorAt(t), false});
        loop.runUntilIdle();
    }
    benchmark::DoNotOptimize(*renders);
    bench.counters["pests"] = static_cast<double>(store.state().swarm.pests.size());
}
BENCHMARK(BM_FrameTickThroughStore)->Arg(1)->Arg(0);

// The reduction alone, without the store (the render effect is built, not run).
void BM_FrameTickReduceOnly(benchmark::State& bench) {
    RunLoop loop;
    auto clock = std::make_shared<TestClock>(loop);
    Dependencies dependencies = Dependencies::testValue(clock);
    dependencies.overlayClient.render = [](OverlaySnapshot) { return ready(); };
    WraithlyFeature feature(dependencies);

    auto settings = std::make_shared<InMemorySettingsStore>();
    State state(WraithlySettings::showHowToPlayAtLaunch(settings), WraithlySettings::spawnFrequency(settings));
    state.powerUps.activePowerUps[PowerUp::shield] = idNumber(999);
    state.shieldTransition.progress = 1;
    state.isFrameLoopRunning = true;
    const SpawnEnvironment windows{false, {{100, 100, 500, 300}, {800, 400, 400, 400}}};
    for (int i = 0; i < 64; ++i) state.swarm.spawn(specNumber(i), cursorAt(0), windows, state.exclusionRadius());
    double t = 0;
    for (int i = 0; i < 600; ++i) {
        t += frameStep;
        feature.reduce(state, Action::FrameTick{cursorAt(t), false});
    }
    for (auto _ : bench) {
        t += frameStep;
        auto effect = feature.reduce(state, Action::FrameTick{cursorAt(t), false});
        benchmark::DoNotOptimize(effect);
    }
}
BENCHMARK(BM_FrameTickReduceOnly);

}  // namespace
