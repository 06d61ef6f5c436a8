// The store's own cost per action: one action through a trivial reducer,
// with no effect and with a cancellable effect that replaces the one in flight.
#include <benchmark/benchmark.h>

#include <variant>

#include "Runtime/RunLoop.hpp"
#include "Runtime/Store.hpp"
#include "Runtime/TestClock.hpp"

using namespace wraithly;
using namespace std::chrono_literals;

namespace {

struct Tick {};
struct Restart {};
using Action = std::variant<Tick, Restart>;
enum class CancelID { timer };

void BM_StoreSendNoEffect(benchmark::State& state) {
    RunLoop loop;
    Store<int, Action> store(
        0,
        [](int& count, const Action&) {
            ++count;
            return Effect<Action>::none();
        },
        loop);
    for (auto _ : state) store.send(Tick{});
    benchmark::DoNotOptimize(store.state());
}
BENCHMARK(BM_StoreSendNoEffect);

void BM_StoreSendCancellableEffect(benchmark::State& state) {
    RunLoop loop;
    auto clock = std::make_shared<TestClock>(loop);
    Store<int, Action> store(
        0,
        [clock](int& count, const Action&) {
            ++count;
            return Effect<Action>::run([clock](Send<Action>) -> Task<void> { co_await clock->sleepFor(1s); })
                .cancellable(CancelID::timer);
        },
        loop);
    for (auto _ : state) {
        store.send(Restart{});
        loop.runUntilIdle();  // the replaced effect ends here
    }
    benchmark::DoNotOptimize(store.state());
}
BENCHMARK(BM_StoreSendCancellableEffect);

// The shape of a render effect: a body that finishes without suspending.
void BM_StoreSendRunEffect(benchmark::State& state) {
    RunLoop loop;
    int rendered = 0;
    Store<int, Action> store(
        0,
        [&rendered](int& count, const Action&) {
            ++count;
            return Effect<Action>::run([&rendered](Send<Action>) -> Task<void> {
                ++rendered;
                co_return;
            });
        },
        loop);
    for (auto _ : state) store.send(Tick{});
    benchmark::DoNotOptimize(rendered);
}
BENCHMARK(BM_StoreSendRunEffect);

}  // namespace
