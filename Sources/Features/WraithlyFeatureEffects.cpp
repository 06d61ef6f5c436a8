#include <algorithm>
#include <utility>

#include "Features/WraithlyFeature.hpp"
#include "Runtime/PeriodicTimer.hpp"

namespace wraithly {

namespace {
using Action = WraithlyFeature::Action;
using State = WraithlyFeature::State;
using Field = State::Field;
using CancelID = WraithlyFeature::CancelID;
using E = Effect<Action>;
}  // namespace

// MARK: - Pause, rendering and the frame loop

void WraithlyFeature::applyPause(State& state, bool paused) const {
    // Spawn, power-up and challenge-minute timers stop counting, or count again.
    dependencies_->hauntingClock.setPaused(paused);
    if (!state.challenge.active) return;
    const Date now = dependencies_->now();
    const Calendar& calendar = *dependencies_->calendar;
    state.mutate<Field::challenge>([&](ChallengeState& challenge) {
        challenge.resetScoreIfNewDay(now, calendar);
        challenge.setPaused(paused, now);
    });
}

OverlaySnapshot WraithlyFeature::renderSnapshot(const State& state) {
    OverlaySnapshot snapshot;
    for (const auto& [powerUp, id] : state.powerUps.activePowerUps) snapshot.activePowerUps.insert(powerUp);
    snapshot.cursor = state.cursorSample;
    snapshot.pests = state.swarm.pests;
    snapshot.reduceMotion = state.reduceMotionEnabled;
    const double p = state.shieldTransition.progress;
    const double s = p <= 0 ? 0 : std::min(p, 1.0);
    snapshot.shieldRadius = fullShieldRadius * smoothstep(s);
    return snapshot;
}

Effect<Action> WraithlyFeature::renderEffect(const State& state) const {
    // A hidden pointer blanks the overlay; an idle user still sees the swarm.
    if (!state.isCursorVisible) {
        return E::run([dependencies = dependencies_](Send<Action>) {
            return dependencies->overlayClient.render(OverlaySnapshot::empty());
        });
    }
    return E::run([dependencies = dependencies_, snapshot = renderSnapshot(state)](Send<Action>) {
        return dependencies->overlayClient.render(snapshot);
    });
}

Effect<Action> WraithlyFeature::syncFrameLoop(State& state) const {
    E render = renderEffect(state);
    if (state.needsFrameLoop()) {
        if (state.isFrameLoopRunning) return render;
        state.set<Field::isFrameLoopRunning>(true);
        state.set<Field::lastFrameTimestamp>(std::nullopt);
        return E::merge({std::move(render), frameLoopEffect()});
    }
    if (!state.isFrameLoopRunning) return render;
    state.set<Field::isFrameLoopRunning>(false);
    state.set<Field::lastFrameTimestamp>(std::nullopt);
    return E::merge({std::move(render), E::cancel(CancelID::frameLoop)});
}

Effect<Action> WraithlyFeature::frameLoopEffect() const {
    return E::run([clock = dependencies_->clock, cursorClient = dependencies_->cursorClient](Send<Action> send) {
               return frameLoopOperation(clock, cursorClient, std::move(send));
           })
        .cancellable(CancelID::frameLoop);
}

Task<void> WraithlyFeature::frameLoopOperation(AnyClock clock, CursorClient cursorClient, Send<Action> send) {
    // Runs on the plain clock, which the game never pauses; missed ticks are
    // dropped, and each tick's action is handed over before the next tick.
    PeriodicTimer timer(std::move(clock), frameInterval);
    for (;;) {
        co_await timer.next();
        const CursorSample sample = co_await cursorClient.sample();
        const bool reduceMotion = co_await cursorClient.reduceMotionEnabled();
        send(Action::FrameTick{sample, reduceMotion});
    }
}

// MARK: - Timers

double WraithlyFeature::spawnDelayFactor(double jitter) {
    if (!(jitter > 0)) return 0.75;
    return 0.75 + 0.5 * std::min(jitter, 1.0);
}

Effect<Action> WraithlyFeature::spawnTimerEffect(SpawnFrequency frequency) const {
    // The jitter is drawn now, while the reducer runs.
    const double delay = spawnDelayFactor(dependencies_->randomClient.jitter()) * seconds(spawnInterval(frequency));
    return E::run([clock = dependencies_->hauntingClock.continuousClock, delay](Send<Action> send) {
               return spawnTimerOperation(clock, delay, std::move(send));
           })
        .cancellable(CancelID::spawnTimer);
}

Task<void> WraithlyFeature::spawnTimerOperation(AnyClock clock, double delay, Send<Action> send) {
    co_await clock->sleepFor(fromSeconds(delay));
    send(Action::SpawnTimerElapsed{});
}

Effect<Action> WraithlyFeature::challengeTimerEffect() const {
    return E::run([clock = dependencies_->hauntingClock.suspendingClock](Send<Action> send) {
               return challengeTimerOperation(clock, std::move(send));
           })
        .cancellable(CancelID::challengeTimer);
}

Task<void> WraithlyFeature::challengeTimerOperation(AnyClock clock, Send<Action> send) {
    // Minutes of un-paused time: the clock stands still while the game is paused.
    PeriodicTimer timer(std::move(clock), challengeMinute);
    for (;;) {
        co_await timer.next();
        send(Action::ChallengeMinuteElapsed{});
    }
}

Effect<Action> WraithlyFeature::dayBoundaryTimerEffect() const {
    // The date and the day are taken now; time that passes before the body
    // runs is not subtracted.
    const Date now = dependencies_->now();
    const std::optional<DayInterval> day = dependencies_->calendar->dayInterval(now);
    if (!day) return E::none();
    return E::run([clock = dependencies_->clock, end = day->end, now](Send<Action> send) {
               return dayBoundaryTimerOperation(clock, end, now, std::move(send));
           })
        .cancellable(CancelID::dayBoundaryTimer);
}

Task<void> WraithlyFeature::dayBoundaryTimerOperation(AnyClock clock, Date endOfDay, Date date, Send<Action> send) {
    double remaining = endOfDay - date;
    if (!(remaining > 0)) remaining = 0;
    co_await clock->sleepFor(fromSeconds(remaining));
    send(Action::DayBoundaryTimerElapsed{});
}

Effect<Action> WraithlyFeature::inactivityTimerEffect() const {
    return E::run([clock = dependencies_->clock](Send<Action> send) {
               return inactivityTimerOperation(clock, std::move(send));
           })
        .cancellable(CancelID::inactivityTimer);
}

Task<void> WraithlyFeature::inactivityTimerOperation(AnyClock clock, Send<Action> send) {
    co_await clock->sleepFor(inactivityPeriod);
    send(Action::InactivityTimerElapsed{});
}

// MARK: - Streams

Effect<Action> WraithlyFeature::cursorActivityEffect() const {
    return E::run([changes = dependencies_->cursorClient.activityChanges](Send<Action> send) {
               return cursorActivityOperation(changes, std::move(send));
           })
        .cancellable(CancelID::cursorActivity);
}

Task<void> WraithlyFeature::cursorActivityOperation(std::function<AsyncStream<Unit>()> changes, Send<Action> send) {
    AsyncStream<Unit> stream = changes();
    while (auto element = co_await stream.next()) {
        send(Action::CursorActivityDetected{});
    }
}

Effect<Action> WraithlyFeature::cursorVisibilityEffect() const {
    return E::run([changes = dependencies_->cursorClient.visibilityChanges](Send<Action> send) {
               return cursorVisibilityOperation(changes, std::move(send));
           })
        .cancellable(CancelID::cursorVisibility);
}

Task<void> WraithlyFeature::cursorVisibilityOperation(std::function<AsyncStream<bool>()> changes, Send<Action> send) {
    AsyncStream<bool> stream = changes();
    while (auto visible = co_await stream.next()) {
        send(Action::CursorVisibilityChanged{*visible});
    }
}

Effect<Action> WraithlyFeature::systemTimeObservationEffect() const {
    return E::run([changes = dependencies_->systemTimeClient.changes](Send<Action> send) {
               return systemTimeObservationOperation(changes, std::move(send));
           })
        .cancellable(CancelID::systemTimeObservation);
}

Task<void> WraithlyFeature::systemTimeObservationOperation(std::function<AsyncStream<Unit>()> changes,
                                                           Send<Action> send) {
    AsyncStream<Unit> stream = changes();
    while (auto element = co_await stream.next()) {
        send(Action::SystemTimeChanged{});
    }
}

// MARK: - Spawn preparation and the How-to-Play panel

Effect<Action> WraithlyFeature::prepareSpawnEffect() const {
    return E::run([dependencies = dependencies_](Send<Action> send) {
        return prepareSpawnOperation(dependencies, std::move(send));
    });
}

Task<void> WraithlyFeature::prepareSpawnOperation(std::shared_ptr<const Dependencies> dependencies,
                                                  Send<Action> send) {
    // The sample is not tested here: the reducer turns a hidden one into a pause.
    const CursorSample sample = co_await dependencies->cursorClient.sample();
    SpawnEnvironment environment = co_await dependencies->windowClient.environment(sample.displayFrame);
    const UUID id = dependencies->uuid();
    Pest::SpawnSpec spec = dependencies->randomClient.spawnSpec(id);
    send(Action::SpawnPrepared{sample, std::move(environment), std::move(spec)});
}

Effect<Action> WraithlyFeature::howToPlayAtLaunchEffect(const State& state) const {
    if (!state.showHowToPlayAtLaunch.get()) return E::none();
    return E::run([show = dependencies_->applicationClient.showHowToPlay,
                   setting = state.showHowToPlayAtLaunch](Send<Action>) { return show(setting); });
}

}  // namespace wraithly
