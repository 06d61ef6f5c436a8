/*
 * Builds the effects the game's reducer returns: overlay rendering, the per-frame cursor loop, the
 * spawn, challenge-minute, day-boundary and inactivity timers, forwarding of cursor and
 * system-time streams, and spawn preparation. Each long-running effect is tagged with a CancelID,
 * so a later effect can stop it by that id. syncFrameLoop keeps the state's isFrameLoopRunning
 * flag in step with whether the loop effect was started or cancelled. Values such as the jitter,
 * the current date and the render snapshot are computed when the effect is built, inside the
 * reducer, not when its body runs. The spawn and challenge timers use the haunting clock, which
 * applyPause pauses and resumes.
 */
#include <algorithm>
#include <utility>

#include "Features/WraithlyFeature.hpp"
#include "Runtime/DelayedSend.hpp"
#include "Runtime/PeriodicTimer.hpp"

namespace wraithly {

namespace {
using Action = WraithlyFeature::Action;
using State = WraithlyFeature::State;
using Field = State::Field;
using CancelID = WraithlyFeature::CancelID;
using E = Effect<Action>;

// The loop has no exit of its own; it ends only when the effect running it is cancelled by
// CancelID::frameLoop, as syncFrameLoop does.
Task<void> frameLoopOperation(AnyClock clock, CursorClient cursorClient, Send<Action> send) {
    // Runs on the plain clock, which the game never pauses; missed ticks are
    // dropped, and each tick's action is handed over before the next tick.
    PeriodicTimer timer(std::move(clock), WraithlyFeature::frameInterval);
    for (;;) {
        co_await timer.next();
        // The position and the reduce-motion setting are read fresh on every tick, so each
        // FrameTick carries values from the same moment.
        const CursorSample sample = co_await cursorClient.sample();
        const bool reduceMotion = co_await cursorClient.reduceMotionEnabled();
        send(Action::FrameTick{sample, reduceMotion});
    }
}

// Like the frame loop, this never ends by itself and relies on cancellation by
// CancelID::challengeTimer.
Task<void> challengeTimerOperation(AnyClock clock, Send<Action> send) {
    // Minutes of un-paused time: the clock stands still while the game is paused.
    PeriodicTimer timer(std::move(clock), WraithlyFeature::challengeMinute);
    for (;;) {
        co_await timer.next();
        send(Action::ChallengeMinuteElapsed{});
    }
}

// Sends `makeAction(element)` for each element of the stream `changes` makes, until the stream ends.
template <class T, class MakeAction>
Task<void> forwardStream(std::function<AsyncStream<T>()> changes, MakeAction makeAction, Send<Action> send) {
    // The stream is made inside the task, so each run gets a stream of its own; an empty optional
    // from next() marks its end and ends the task.
    AsyncStream<T> stream = changes();
    for (;;) {
        std::optional<T> element = co_await stream.next();
        if (!element) break;
        send(makeAction(*element));
    }
}

// A cancellable run that forwards the elements of the stream `changes` makes as actions.
template <class T, class MakeAction>
E streamEffect(std::function<AsyncStream<T>()> changes, MakeAction makeAction, CancelID id) {
    return E::run([changes = std::move(changes), makeAction](Send<Action> send) {
               return forwardStream(changes, makeAction, std::move(send));
           })
        .cancellable(id);
}

// The sample comes first because the window environment is asked for the display that holds the
// pointer; all three results travel in one action so the reducer sees a matching set.
Task<void> prepareSpawnOperation(std::shared_ptr<const Dependencies> dependencies, Send<Action> send) {
    // The sample is not tested here: the reducer turns a hidden one into a pause.
    const CursorSample sample = co_await dependencies->cursorClient.sample();
    SpawnEnvironment environment = co_await dependencies->windowClient.environment(sample.displayFrame);
    const UUID id = dependencies->uuid();
    Pest::SpawnSpec spec = dependencies->randomClient.spawnSpec(id);
    send(Action::SpawnPrepared{sample, std::move(environment), std::move(spec)});
}

}  // namespace

// The haunting clock is paused or resumed even without a challenge; the challenge is touched only
// when one is active.
void WraithlyFeature::applyPause(State& state, bool paused) const {
    // Spawn, power-up and challenge-minute timers stop counting, or count again.
    dependencies_->hauntingClock.setPaused(paused);
    if (!state.challenge.active) return;
    const Date now = dependencies_->now();
    const Calendar& calendar = *dependencies_->calendar;
    // The new-day reset runs before the pause bookkeeping, both with the same `now`, so a pause
    // that ends on a later day first zeroes the score.
    state.mutate<Field::challenge>([&](ChallengeState& challenge) {
        challenge.resetScoreIfNewDay(now, calendar);
        challenge.setPaused(paused, now);
    });
}

// Only the power-up kinds are copied; their ids are dropped. The shield progress is clamped to
// 0...1 before smoothstep: 1.7 becomes 1 and −0.2 becomes 0, while a NaN stays NaN because
// std::min returns its first argument.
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
    // The snapshot is built here, in the capture, so state changes made after this call do not
    // alter what the effect draws.
    return E::run([dependencies = dependencies_, snapshot = renderSnapshot(state)](Send<Action>) {
        return dependencies->overlayClient.render(snapshot);
    });
}

// A render effect is always returned. The loop starts only when it is needed but not running, and
// it is cancelled only when it is running but no longer needed. On both transitions
// lastFrameTimestamp is cleared, so no timestamp from a run that has ended carries into the next
// one.
Effect<Action> WraithlyFeature::syncFrameLoop(State& state) const {
    E render = renderEffect(state);
    if (state.needsFrameLoop()) {
        // Already running: returning only the render keeps a single loop alive.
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

// The factor stays within 0.75...1.25: jitter at or below 0 or NaN gives 0.75, 0.5 gives 1.0, and
// anything above 1 is capped to give 1.25.
double WraithlyFeature::spawnDelayFactor(double jitter) {
    if (!(jitter > 0)) return 0.75;
    return 0.75 + 0.5 * std::min(jitter, 1.0);
}

Effect<Action> WraithlyFeature::spawnTimerEffect(SpawnFrequency frequency) const {
    // The jitter is drawn now, while the reducer runs.
    const double delay = spawnDelayFactor(dependencies_->randomClient.jitter()) * seconds(spawnInterval(frequency));
    // For a 60 s interval and jitter 0.2, the factor is 0.85 and the delay 51 s. Because the delay
    // runs on the haunting clock, pausing the game holds it.
    return delayedSend<Action>(dependencies_->hauntingClock.continuousClock, fromSeconds(delay),
                               Action::SpawnTimerElapsed{})
        .cancellable(CancelID::spawnTimer);
}

Effect<Action> WraithlyFeature::challengeTimerEffect() const {
    // The suspending clock of the haunting clock stands still during a pause, so paused minutes
    // are not sent.
    return E::run([clock = dependencies_->hauntingClock.suspendingClock](Send<Action> send) {
               return challengeTimerOperation(clock, std::move(send));
           })
        .cancellable(CancelID::challengeTimer);
}

Effect<Action> WraithlyFeature::dayBoundaryTimerEffect() const {
    // The date and the day are taken now; time that passes before the body
    // runs is not subtracted.
    const Date now = dependencies_->now();
    const std::optional<DayInterval> day = dependencies_->calendar->dayInterval(now);
    // With no day for `now`, no timer is scheduled.
    if (!day) return E::none();
    double remaining = day->end - now;
    // A day end already passed, or a NaN difference, gives a delay of 0. For example, with
    // FixedOffsetCalendar(0) and now one hour past midnight, the remaining time is 82,800 s.
    if (!(remaining > 0)) remaining = 0;
    return delayedSend<Action>(dependencies_->clock, fromSeconds(remaining), Action::DayBoundaryTimerElapsed{})
        .cancellable(CancelID::dayBoundaryTimer);
}

Effect<Action> WraithlyFeature::inactivityTimerEffect() const {
    return delayedSend<Action>(dependencies_->clock, inactivityPeriod, Action::InactivityTimerElapsed{})
        .cancellable(CancelID::inactivityTimer);
}

// Activity elements carry no data (Unit); each stream effect has its own CancelID, so each can be
// stopped on its own.
Effect<Action> WraithlyFeature::cursorActivityEffect() const {
    return streamEffect(
        dependencies_->cursorClient.activityChanges, [](Unit) { return Action(Action::CursorActivityDetected{}); },
        CancelID::cursorActivity);
}

Effect<Action> WraithlyFeature::cursorVisibilityEffect() const {
    return streamEffect(
        dependencies_->cursorClient.visibilityChanges,
        [](bool visible) { return Action(Action::CursorVisibilityChanged{visible}); }, CancelID::cursorVisibility);
}

Effect<Action> WraithlyFeature::systemTimeObservationEffect() const {
    return streamEffect(
        dependencies_->systemTimeClient.changes, [](Unit) { return Action(Action::SystemTimeChanged{}); },
        CancelID::systemTimeObservation);
}

// This effect has no CancelID, so it cannot be cancelled by id once started.
Effect<Action> WraithlyFeature::prepareSpawnEffect() const {
    return E::run([dependencies = dependencies_](Send<Action> send) {
        return prepareSpawnOperation(dependencies, std::move(send));
    });
}

// The value is read when the effect is built; show receives the Shared setting itself rather than
// the value read here.
Effect<Action> WraithlyFeature::howToPlayAtLaunchEffect(const State& state) const {
    if (!state.showHowToPlayAtLaunch.get()) return E::none();
    return E::run([show = dependencies_->applicationClient.showHowToPlay,
                   setting = state.showHowToPlayAtLaunch](Send<Action>) { return show(setting); });
}

}  // namespace wraithly
