/*
 * Runs the game's root reducer. `reduce` hands the `PowerUps` case to the power-ups child, then
 * passes every action through a visit to one `handle` overload and merges both effects, with the
 * child's first. Handlers change `State` only through `set` and `mutate` on named fields, and they
 * return effects: timers, client commands, the frame loop and renders. Frames and spawns must pass
 * `pointerGuard` before they touch the swarm. `isCursorVisible`, `isInactive`, `applyPause` and
 * the cleared `lastFrameTimestamp` are kept in step across the visibility, activity and inactivity
 * handlers.
 */
#include "Features/WraithlyFeature.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "Clients/SupportURL.hpp"

namespace wraithly {

namespace {
using Action = WraithlyFeature::Action;
using State = WraithlyFeature::State;
using Field = State::Field;
using CancelID = WraithlyFeature::CancelID;
using E = Effect<Action>;
}  // namespace

// `powerUpsFeature_` is built from `dependencies_`, which the class declares first, so the pointer
// is already set here. Because the dependencies sit behind a shared pointer to const, every copy
// of the feature shares one set.
WraithlyFeature::WraithlyFeature(Dependencies dependencies)
    : dependencies_(std::make_shared<const Dependencies>(std::move(dependencies))), powerUpsFeature_(dependencies_) {}

std::function<Effect<Action>(State&, const Action&)> WraithlyFeature::reducer() const {
    // The lambda holds its own copy of the feature, so the returned function outlives this object;
    // the copy shares the same dependencies.
    return [feature = *this](State& state, const Action& action) { return feature.reduce(state, action); };
}

Effect<Action> WraithlyFeature::reduce(State& state, const Action& action) const {
    // The child scope: only the PowerUps case reaches the power-ups feature,
    // and the actions its effects send come back wrapped in PowerUps.
    E child;
    if (const auto* powerUps = action.as<Action::PowerUps>()) {
        auto childEffect = state.mutate<Field::powerUps>(
            [&](PowerUpsFeature::State& part) { return powerUpsFeature_.reduce(part, powerUps->action); });
        // `map` rewraps each action the child's effects send in `Action::PowerUps`, so it
        // re-enters this reducer and reaches the child again.
        child = childEffect.template map<Action>(
            [](PowerUpsFeature::Action childAction) { return Action(Action::PowerUps{std::move(childAction)}); });
    }
    // The root handler runs after the child, so it reads the power-ups state the child has just
    // updated; the `PowerUps` handler relies on this when it re-reads freeze.
    E root = action.visit([&](const auto& payload) { return handle(state, payload); });
    // A lone effect is returned as it is; only when both exist are they merged, child first.
    if (child.isNone()) return root;
    if (root.isNone()) return child;
    return E::merge({std::move(child), std::move(root)});
}

// The `Send` is ignored: the call's task is the whole effect.
Effect<Action> WraithlyFeature::command(std::function<Task<void>()> call) {
    return E::run([call = std::move(call)](Send<Action>) { return call(); });
}

// A none effect means "drop the action"; `nullopt` means the caller goes on. Both pause flags are
// tested before the sample, so a hidden sample reaching a paused game changes nothing.
std::optional<Effect<Action>> WraithlyFeature::pointerGuard(const State& state, const CursorSample& sample) const {
    // Nothing moves while the game is paused.
    if (!state.isCursorVisible) return E::none();
    if (state.isInactive) return E::none();
    if (!sample.isVisible) {
        // The hidden sample pauses the game. The visibility listener reports
        // only changes of its own reading, so a hide too short for it to see
        // would never be followed by a "visible" from it: restarting it makes
        // its first reading (always delivered) bring the state back in step.
        return E::merge({E::send(Action::CursorVisibilityChanged{false}), cursorVisibilityEffect()});
    }
    return std::nullopt;
}

Effect<Action> WraithlyFeature::presentCertificate(const ChallengeResult& result) const {
    // Only the client endpoint and a copy of the result are captured, so the effect does not refer
    // to the feature.
    return E::run(
        [present = dependencies_->certificateClient.present, result](Send<Action>) { return present(result); });
}

Effect<Action> WraithlyFeature::handle(State& state, const Action::FrameTick& tick) const {
    if (auto stop = pointerGuard(state, tick.sample)) return std::move(*stop);
    const CursorSample& sample = tick.sample;

    // The first frame after a start or a resume takes the default step; later
    // steps are passed on unclamped (the swarm and the shield deal with them).
    const double dt = state.lastFrameTimestamp ? sample.timestamp - *state.lastFrameTimestamp : firstFrameStep;
    state.set<Field::lastFrameTimestamp>(sample.timestamp);
    state.set<Field::cursorSample>(sample);
    state.set<Field::reduceMotionEnabled>(tick.reduceMotion);

    const bool shield = state.isShieldActive();
    const bool freeze = state.isFreezeActive();
    // The shield flags are read before anything else changes, and the ramp is advanced before the
    // radius is read, so this frame's freeze and step use the updated ramp.
    state.mutate<Field::shieldTransition>([&](ShieldTransition& t) { t.advance(shield, dt); });

    const double frozenRadius = state.exclusionRadius();
    state.mutate<Field::swarm>([&](Swarm& swarm) { swarm.setFrozen(freeze, sample, frozenRadius); });

    const bool shaken = state.mutate<Field::shakeDetector>([&](ShakeDetector& d) { return d.registerSample(sample); });
    // A shake drops every pest before the step, so the same frame starts their fall.
    if (shaken) state.mutate<Field::swarm>([&](Swarm& swarm) { swarm.dropAll(tick.reduceMotion); });

    const double stepRadius = state.exclusionRadius();
    state.mutate<Field::swarm>([&](Swarm& swarm) { swarm.step(dt, sample, stepRadius); });

    // The render is built before the loop check, so the frame that stops the loop still draws its
    // result.
    E render = renderEffect(state);
    if (state.needsFrameLoop()) return render;

    // Nothing is left to animate: this frame still renders, and the loop stops.
    state.set<Field::isFrameLoopRunning>(false);
    // Cleared so the next start of the loop takes `firstFrameStep`, not the time since this frame.
    state.set<Field::lastFrameTimestamp>(std::nullopt);
    return E::merge({std::move(render), E::cancel(CancelID::frameLoop)});
}

Effect<Action> WraithlyFeature::handle(State& state, const Action::SpawnPrepared& prepared) const {
    if (auto stop = pointerGuard(state, prepared.sample)) return std::move(*stop);
    const CursorSample& sample = prepared.sample;

    state.set<Field::cursorSample>(sample);
    // Challenge bookkeeping below runs only when the spawn really added a pest; `spawn` may add
    // none.
    const std::size_t countBefore = state.swarm.pests.size();
    const double spawnRadius = state.exclusionRadius();
    state.mutate<Field::swarm>(
        [&](Swarm& swarm) { swarm.spawn(prepared.spec, sample, prepared.environment, spawnRadius); });
    const bool freeze = state.isFreezeActive();
    const double frozenRadius = state.exclusionRadius();
    // The freeze is re-applied after spawning so a pest that arrives during a freeze is frozen
    // with the rest.
    state.mutate<Field::swarm>([&](Swarm& swarm) { swarm.setFrozen(freeze, sample, frozenRadius); });

    std::vector<E> effects;
    effects.reserve(4);
    effects.push_back(renderEffect(state));

    if (state.swarm.pests.size() > countBefore) {
        const std::int64_t activeCount = state.swarm.activeCount();
        if (!state.challenge.active) {
            // The first pest that enters starts the challenge.
            const Date now = dependencies_->now();
            state.mutate<Field::challenge>([&](ChallengeState& c) { c.start(now, activeCount); });
            effects.push_back(challengeTimerEffect());
            effects.push_back(dayBoundaryTimerEffect());
        } else {
            // For example, 80 active pests give a count of 64; a peak already at 64 stays there.
            const std::int64_t count = std::clamp<std::int64_t>(activeCount, 0, peakLimit);
            state.mutate<Field::challenge>(
                [&](ChallengeState& c) { c.active->peakEmojiCount = std::max(c.active->peakEmojiCount, count); });
        }
    }

    // The loop is started only once; the cleared timestamp makes its first tick take the default
    // step.
    if (!state.isFrameLoopRunning && state.needsFrameLoop()) {
        state.set<Field::isFrameLoopRunning>(true);
        state.set<Field::lastFrameTimestamp>(std::nullopt);
        effects.push_back(frameLoopEffect());
    }
    return E::merge(std::move(effects));
}

Effect<Action> WraithlyFeature::handle(State& state, const Action::SpawnTimerElapsed&) const {
    // The next timer starts whatever becomes of this spawn.
    return E::merge({spawnTimerEffect(state.spawnFrequency.get()), prepareSpawnEffect()});
}

Effect<Action> WraithlyFeature::handle(State&, const Action::DebugAddItemButtonTapped&) const {
    return prepareSpawnEffect();
}

Effect<Action> WraithlyFeature::handle(State& state, const Action::ChallengeMinuteElapsed&) const {
    // The day check comes first, so a minute recorded after midnight counts toward the new day's
    // score.
    if (state.challenge.active) {
        const Date now = dependencies_->now();
        const Calendar& calendar = *dependencies_->calendar;
        state.mutate<Field::challenge>([&](ChallengeState& c) { c.resetScoreIfNewDay(now, calendar); });
    }
    // Minutes pass only while the game is unpaused; paused time adds nothing.
    if (state.isCursorVisible && !state.isInactive) {
        const std::int64_t activeCount = state.swarm.activeCount();
        state.mutate<Field::challenge>([&](ChallengeState& c) { c.recordMinute(activeCount); });
    }
    return E::none();
}

Effect<Action> WraithlyFeature::dayMayHaveChanged(State& state) const {
    // Without a challenge no boundary timer runs until the next one starts.
    if (!state.challenge.active) return E::none();
    const Date now = dependencies_->now();
    const Calendar& calendar = *dependencies_->calendar;
    state.mutate<Field::challenge>([&](ChallengeState& c) { c.resetScoreIfNewDay(now, calendar); });
    // The boundary timer is re-armed each time, aimed at the end of the day the calendar now
    // reports.
    return dayBoundaryTimerEffect();
}

Effect<Action> WraithlyFeature::handle(State& state, const Action::DayBoundaryTimerElapsed&) const {
    return dayMayHaveChanged(state);
}

Effect<Action> WraithlyFeature::handle(State& state, const Action::SystemTimeChanged&) const {
    return dayMayHaveChanged(state);
}

Effect<Action> WraithlyFeature::handle(State& state, const Action::StopChallengeButtonTapped&) const {
    const Date now = dependencies_->now();
    // A stopped challenge gives no result when `stop` returns none; then the swarm and the timers
    // are left as they are.
    if (!state.challenge.active) return E::none();
    const Calendar& calendar = *dependencies_->calendar;
    const std::optional<ChallengeResult> result = state.mutate<Field::challenge>([&](ChallengeState& c) {
        c.resetScoreIfNewDay(now, calendar);
        return c.stop(now);
    });
    if (!result) return E::none();

    // The swarm falls away, as on a shake.
    const bool reduceMotion = state.reduceMotionEnabled;
    state.mutate<Field::swarm>([&](Swarm& swarm) { swarm.dropAll(reduceMotion); });
    // `syncFrameLoop` keeps the loop running while the dropped pests still fall, and stops it once
    // nothing is left.
    return E::merge({
        E::cancel(CancelID::challengeTimer),
        E::cancel(CancelID::dayBoundaryTimer),
        syncFrameLoop(state),
        presentCertificate(*result),
    });
}

Effect<Action> WraithlyFeature::handle(State& state, const Action::ShowLastCertificateButtonTapped&) const {
    if (!state.challenge.latestResult) return E::none();
    return presentCertificate(*state.challenge.latestResult);
}

Effect<Action> WraithlyFeature::handle(State& state, const Action::AppDidLaunch&) const {
    const Dependencies& d = *dependencies_;
    // Starting the power-ups by `send` routes it through `reduce`, so the child handles it like
    // any other action.
    return E::merge({
        E::send(Action::PowerUps{PowerUpsFeature::Action::Start{}}),
        command(d.beaconryClient.recordLaunch),
        command(d.updateClient.start),
        inactivityTimerEffect(),
        cursorActivityEffect(),
        spawnTimerEffect(state.spawnFrequency.get()),
        cursorVisibilityEffect(),
        systemTimeObservationEffect(),
        command(d.overlayClient.start),
        howToPlayAtLaunchEffect(state),
    });
}

Effect<Action> WraithlyFeature::handle(State& state, const Action::AppWillTerminate&) const {
    // A running challenge is dropped without a result.
    state.set<Field::challenge>(ChallengeState{});
    state.set<Field::isFrameLoopRunning>(false);
    state.set<Field::isInactive>(false);
    state.set<Field::lastFrameTimestamp>(std::nullopt);
    state.set<Field::shieldTransition>(ShieldTransition{0});
    // The clock is unpaused directly, outside any effect, so the state and the clock end up
    // matching.
    dependencies_->hauntingClock.setPaused(false);

    std::vector<E> effects;
    effects.reserve(10);
    effects.push_back(E::send(Action::PowerUps{PowerUpsFeature::Action::Stop{}}));
    // Every long-running effect is cancelled, whether it is running or not.
    for (CancelID id : allCancelIDs) effects.push_back(E::cancel(id));
    effects.push_back(command(dependencies_->overlayClient.stop));
    return E::merge(std::move(effects));
}

Effect<Action> WraithlyFeature::handle(State& state, const Action::CursorVisibilityChanged& changed) const {
    const bool visible = changed.visible;
    // Repeated reports are ignored; they would otherwise reset the timestamp and the shake
    // detector for nothing.
    if (visible == state.isCursorVisible) return E::none();

    const bool wasPaused = !state.isCursorVisible || state.isInactive;
    state.set<Field::isCursorVisible>(visible);
    // Showing the pointer ends an idle period.
    if (visible) state.set<Field::isInactive>(false);
    const bool isPaused = !state.isCursorVisible || state.isInactive;
    // `applyPause` runs only on a change of the combined pause. For example, hiding the pointer
    // while already idle leaves the game paused and calls nothing.
    if (isPaused != wasPaused) applyPause(state, isPaused);

    state.set<Field::lastFrameTimestamp>(std::nullopt);
    // A fresh detector keeps samples from before the change from counting toward a shake after it.
    state.set<Field::shakeDetector>(ShakeDetector{});
    E sync = syncFrameLoop(state);
    // A hidden pointer stops the idle countdown; a shown one restarts it.
    return E::merge({visible ? inactivityTimerEffect() : E::cancel(CancelID::inactivityTimer), std::move(sync)});
}

Effect<Action> WraithlyFeature::handle(State& state, const Action::CursorActivityDetected&) const {
    // Activity with a hidden pointer neither resumes nor restarts the countdown.
    if (!state.isCursorVisible) return E::none();
    const bool wasInactive = state.isInactive;
    state.set<Field::isInactive>(false);
    // While active, activity only restarts the countdown, which replaces the one in flight.
    if (!wasInactive) return inactivityTimerEffect();

    applyPause(state, false);
    state.set<Field::lastFrameTimestamp>(std::nullopt);
    state.set<Field::shakeDetector>(ShakeDetector{});
    E sync = syncFrameLoop(state);
    return E::merge({inactivityTimerEffect(), std::move(sync)});
}

Effect<Action> WraithlyFeature::handle(State& state, const Action::InactivityTimerElapsed&) const {
    // A timer that fires while the game is already paused is ignored, so `applyPause(true)` is
    // never repeated.
    if (!state.isCursorVisible || state.isInactive) return E::none();
    state.set<Field::isInactive>(true);
    applyPause(state, true);
    state.set<Field::lastFrameTimestamp>(std::nullopt);
    state.set<Field::shakeDetector>(ShakeDetector{});
    // Stops the loop and renders the swarm once where it stands.
    return syncFrameLoop(state);
}

Effect<Action> WraithlyFeature::handle(State& state, const Action::FrequencySelected& selected) const {
    // Writes the shared setting, so every copy of the state sees the new frequency.
    state.spawnFrequency.set(selected.frequency);
    // The new spawn timer replaces the running one, so the new frequency applies from now, not
    // after the old interval.
    return E::merge({
        spawnTimerEffect(selected.frequency),
        E::send(Action::PowerUps{PowerUpsFeature::Action::FrequencyChanged{selected.frequency}}),
    });
}

Effect<Action> WraithlyFeature::handle(State& state, const Action::PowerUps& powerUps) const {
    // Everything but the delegate notice is the child's business.
    if (!powerUps.action.is<PowerUpsFeature::Action::Delegate>()) return E::none();
    // The freeze is re-applied from the last accepted sample only when the game is running and a
    // sample exists; otherwise the next frame or spawn applies it.
    if (state.isCursorVisible && !state.isInactive && state.cursorSample) {
        const bool freeze = state.isFreezeActive();
        const CursorSample sample = *state.cursorSample;
        const double radius = state.exclusionRadius();
        state.mutate<Field::swarm>([&](Swarm& swarm) { swarm.setFrozen(freeze, sample, radius); });
    }
    // Starts the loop for a shield raised with no pest about, and shows the new power-ups at once.
    return syncFrameLoop(state);
}

Effect<Action> WraithlyFeature::handle(State&, const Action::AboutButtonTapped&) const {
    return command(dependencies_->applicationClient.showAbout);
}

Effect<Action> WraithlyFeature::handle(State&, const Action::CheckForUpdatesButtonTapped&) const {
    return command(dependencies_->updateClient.checkForUpdates);
}

Effect<Action> WraithlyFeature::handle(State& state, const Action::HowToPlayButtonTapped&) const {
    // The panel gets the shared setting itself, so its check box stores the choice.
    return E::run([show = dependencies_->applicationClient.showHowToPlay,
                   setting = state.showHowToPlayAtLaunch](Send<Action>) { return show(setting); });
}

Effect<Action> WraithlyFeature::handle(State&, const Action::QuitButtonTapped&) const {
    return command(dependencies_->applicationClient.quit);
}

namespace {
// Takes the endpoint by value, so the coroutine keeps its own copy for as long as it is suspended.
Task<void> openSupportPage(std::function<Task<bool>(URL)> openURL) {
    // The address is read when the effect runs; whether it opened is not looked at.
    const URL url = supportURL();
    co_await openURL(url);
}
}  // namespace

Effect<Action> WraithlyFeature::handle(State&, const Action::SupportButtonTapped&) const {
    return E::run(
        [openURL = dependencies_->applicationClient.openURL](Send<Action>) { return openSupportPage(openURL); });
}

}  // namespace wraithly
