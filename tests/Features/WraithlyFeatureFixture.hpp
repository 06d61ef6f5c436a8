#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "Clients/Dependencies.hpp"
#include "Clients/PausableClock.hpp"
#include "Features/WraithlyFeature.hpp"
#include "Runtime/RunLoop.hpp"
#include "Runtime/SettingsStore.hpp"
#include "Runtime/TestClock.hpp"
#include "Runtime/TestStore.hpp"
#include "Support/StateDifferences.hpp"
#include "Support/Tasks.hpp"

namespace wraithly::test_support {

using Feature = WraithlyFeature;
using State = WraithlyFeature::State;
using Action = WraithlyFeature::Action;
using CancelID = WraithlyFeature::CancelID;
using Store = TestStore<State, Action>;
using PowerUpsAction = PowerUpsFeature::Action;

using namespace std::chrono_literals;

inline constexpr Rect display{0, 0, 1920, 1080};
inline constexpr Point centre{960, 540};
// Noon (UTC) of a Tuesday: the test dates start here when the clock is at 0.
inline constexpr Date noon = 19'700 * 86'400.0 + 43'200;

// The name of a cancellation identifier of either feature, else "other".
inline std::string cancelName(const AnyCancelID& id) {
    for (CancelID known : Feature::allCancelIDs) {
        if (id == AnyCancelID(known)) return std::string(Feature::name(known));
    }
    for (PowerUpsFeature::CancelID known : PowerUpsFeature::allCancelIDs) {
        if (id == AnyCancelID(known)) return std::string(PowerUpsFeature::name(known));
    }
    return "other";
}

// "frameTick", or "powerUps.start" for an action of the child.
inline std::string actionName(const Action& action) {
    std::string name(action.name());
    if (const auto* child = action.as<Action::PowerUps>()) name += "." + std::string(child->action.name());
    return name;
}

// The shape of an effect: "none", "send(case)", "run", "cancel(id)",
// "id:<effect>" for a cancellable one, "[a, b]" for a merge.
template <class A>
std::string describe(const Effect<A>& effect) {
    using E = Effect<A>;
    return std::visit(
        [](const auto& form) -> std::string {
            using F = std::decay_t<decltype(form)>;
            if constexpr (std::is_same_v<F, typename E::None>) {
                return "none";
            } else if constexpr (std::is_same_v<F, typename E::SendAction>) {
                return "send(" + actionName(form.action) + ")";
            } else if constexpr (std::is_same_v<F, typename E::Run>) {
                return "run";
            } else if constexpr (std::is_same_v<F, typename E::Cancellable>) {
                return cancelName(form.id) + ":" + describe(*form.effect);
            } else if constexpr (std::is_same_v<F, typename E::Cancel>) {
                return "cancel(" + cancelName(form.id) + ")";
            } else {
                std::string text = "[";
                for (std::size_t i = 0; i < form.effects.size(); ++i) {
                    if (i > 0) text += ", ";
                    text += describe(form.effects[i]);
                }
                return text + "]";
            }
        },
        effect.form());
}

// A controllable source of stream values: every stream made from it starts
// with `first` (when given) and then gets what `yield` hands out.
template <class T>
struct StreamSource {
    std::vector<StreamContinuation<T>> continuations;
    int made = 0;

    AsyncStream<T> make(std::optional<T> first = std::nullopt) {
        auto [stream, continuation] = AsyncStream<T>::make(StreamBuffering::bufferingNewest);
        ++made;
        if (first) continuation.yield(*first);
        continuations.push_back(continuation);
        return std::move(stream);
    }
    void yield(T value) {
        for (const auto& continuation : continuations) continuation.yield(value);
    }
};

// One log entry per reduced action.
struct Reduced {
    Duration at;
    std::string name;
};

// Test clients that record what they are asked, on one test clock that
// drives the plain clock and both haunting clocks. Dates follow the clock
// from `startDate`.
struct Harness {
    RunLoop loop;
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>(loop);
    std::shared_ptr<InMemorySettingsStore> settings = std::make_shared<InMemorySettingsStore>();
    Dependencies dependencies = Dependencies::testValue(clock);
    std::shared_ptr<PausableClock> hauntingContinuous =
        std::dynamic_pointer_cast<PausableClock>(dependencies.hauntingClock.continuousClock);
    std::shared_ptr<PausableClock> hauntingSuspending =
        std::dynamic_pointer_cast<PausableClock>(dependencies.hauntingClock.suspendingClock);

    Date startDate = noon;
    // The pointer as the cursor client reports it: `path` (of the clock's
    // seconds) when set, else `position`.
    Point position = centre;
    std::function<Point(double)> path;
    Rect displayFrame = display;
    bool sampleVisible = true;
    bool reduceMotion = false;
    // What the visibility stream's poll sees.
    bool polledVisible = true;
    double jitter = 0.5;
    SpawnEnvironment environment;
    std::function<Pest::SpawnSpec(UUID)> spawnSpec = [](UUID id) { return RandomClient::placeholderSpawnSpec(id); };
    // The offer the random client picks: the first candidate unless a test says otherwise.
    std::function<std::optional<PowerUp>(const std::vector<PowerUp>&)> powerUpChoice =
        [](const std::vector<PowerUp>& candidates) -> std::optional<PowerUp> {
        if (candidates.empty()) return std::nullopt;
        return candidates.front();
    };

    std::vector<std::string> calls;
    std::vector<OverlaySnapshot> renders;
    std::vector<ChallengeResult> certificates;
    std::vector<bool> pauses;
    std::vector<std::shared_ptr<SettingsStore>> howToPlaySettingStores;
    int samples = 0;
    std::vector<Reduced> reduced;
    // Called after every reduction with the action and the new state.
    std::function<void(const Action&, const State&)> afterReduce;

    StreamSource<Unit> activity;
    StreamSource<bool> visibility;
    StreamSource<Unit> systemTime;

    Harness() {
        auto c = clock;
        dependencies.now = [c, this] { return startDate + seconds(c->now().sinceOrigin); };
        dependencies.uuid = Dependencies::incrementingUUIDs();

        dependencies.applicationClient.openURL = [this](URL url) {
            calls.push_back("openURL " + url.string());
            return ready(true);
        };
        dependencies.applicationClient.quit = [this] {
            calls.push_back("quit");
            return ready();
        };
        dependencies.applicationClient.showAbout = [this] {
            calls.push_back("showAbout");
            return ready();
        };
        dependencies.applicationClient.showHowToPlay = [this](Shared<bool> setting) {
            calls.push_back("showHowToPlay");
            howToPlaySettingStores.push_back(setting.store());
            return ready();
        };
        dependencies.beaconryClient.recordLaunch = [this] {
            calls.push_back("recordLaunch");
            return ready();
        };
        dependencies.certificateClient.present = [this](ChallengeResult result) {
            calls.push_back("present");
            certificates.push_back(result);
            return ready();
        };
        dependencies.cursorClient.activityChanges = [this] {
            calls.push_back("activityChanges");
            return activity.make();
        };
        dependencies.cursorClient.visibilityChanges = [this] {
            calls.push_back("visibilityChanges");
            return visibility.make(polledVisible);
        };
        dependencies.cursorClient.sample = [this] {
            ++samples;
            return ready(currentSample());
        };
        dependencies.cursorClient.reduceMotionEnabled = [this] { return ready(reduceMotion); };
        auto setPaused = dependencies.hauntingClock.setPaused;
        dependencies.hauntingClock.setPaused = [this, setPaused](bool paused) {
            pauses.push_back(paused);
            setPaused(paused);
        };
        dependencies.overlayClient.render = [this](OverlaySnapshot snapshot) {
            renders.push_back(std::move(snapshot));
            return ready();
        };
        dependencies.overlayClient.start = [this] {
            calls.push_back("overlayStart");
            return ready();
        };
        dependencies.overlayClient.stop = [this] {
            calls.push_back("overlayStop");
            return ready();
        };
        dependencies.randomClient.jitter = [this] {
            calls.push_back("jitter");
            return jitter;
        };
        dependencies.randomClient.powerUp = [this](std::vector<PowerUp> candidates) {
            return powerUpChoice(candidates);
        };
        dependencies.randomClient.spawnSpec = [this](UUID id) { return spawnSpec(id); };
        dependencies.systemTimeClient.changes = [this] {
            calls.push_back("systemTimeChanges");
            return systemTime.make();
        };
        dependencies.updateClient.checkForUpdates = [this] {
            calls.push_back("checkForUpdates");
            return ready();
        };
        dependencies.updateClient.start = [this] {
            calls.push_back("updateStart");
            return ready();
        };
        dependencies.windowClient.environment = [this](Rect) { return ready(environment); };
    }

    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    double now() const { return seconds(clock->now().sinceOrigin); }

    CursorSample currentSample() const {
        const double t = now();
        return CursorSample{t, path ? path(t) : position, displayFrame, sampleVisible};
    }
    CursorSample sampleAt(Point p, bool visible = true) const { return CursorSample{now(), p, displayFrame, visible}; }

    State makeState() const {
        return State(WraithlySettings::showHowToPlayAtLaunch(settings), WraithlySettings::spawnFrequency(settings));
    }

    Feature feature() const { return Feature(dependencies); }

    // A test store on the real reducer that also logs every reduced action with the clock's time.
    std::unique_ptr<Store> makeStore(State initial) {
        auto reduce = feature().reducer();
        auto c = clock;
        return std::make_unique<Store>(
            std::move(initial),
            [this, reduce, c](State& state, const Action& action) {
                reduced.push_back(Reduced{c->now().sinceOrigin, actionName(action)});
                auto effect = reduce(state, action);
                if (afterReduce) afterReduce(action, state);
                return effect;
            },
            loop);
    }
    std::unique_ptr<Store> makeStore() { return makeStore(makeState()); }

    // Times (since the clock's origin) at which actions of the named case were reduced.
    std::vector<Duration> reducedAt(const std::string& name) const {
        std::vector<Duration> times;
        for (const auto& entry : reduced) {
            if (entry.name == name) times.push_back(entry.at);
        }
        return times;
    }
    std::size_t count(const std::string& call) const {
        return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), call));
    }

    // Starts every plain run of the effect (not the cancellable ones), so
    // that its client calls can be looked at.
    void runPlainBodies(const Effect<Action>& effect) {
        using E = Effect<Action>;
        if (const auto* run = std::get_if<E::Run>(&effect.form())) {
            auto started = test_support::start(loop, (*run->body)(Send<Action>()));
            loop.runUntilIdle();
        } else if (const auto* merge = std::get_if<E::Merge>(&effect.form())) {
            for (const auto& child : merge->effects) runPlainBodies(child);
        }
    }
};

// A spawn spec with the entrance draws the test chooses.
inline Pest::SpawnSpec specFor(UUID id, double mode = 0.2, double edge = 0.1, double anchor = 0.5) {
    Pest::SpawnSpec spec = RandomClient::placeholderSpawnSpec(id);
    spec.entranceRandomness = EntranceRandomness{anchor, anchor, 7, edge, mode};
    spec.angularVelocity = 90;
    spec.fallHorizontalVelocity = 20;
    return spec;
}

// A state with `count` pests that have entered around the pointer.
inline void addPests(State& state, int count, const CursorSample& sample) {
    for (int i = 0; i < count; ++i) {
        state.swarm.spawn(specFor(Dependencies::incrementingUUID(1000 + static_cast<std::uint64_t>(i))), sample,
                          SpawnEnvironment{}, state.exclusionRadius());
    }
}

inline double nearestPestDistance(const State& state, Point pointer) {
    double nearest = INFINITY;
    for (const auto& pest : state.swarm.pests) nearest = std::min(nearest, distance(pest.position, pointer));
    return nearest;
}

}  // namespace wraithly::test_support
