/*
 * Each action case goes to its own handle overload, which changes state through mutate so
 * observers hear of the named field, and returns the effects to run. The award timer re-arms on
 * start, on every frequency change and after every award. Expiry sends carry the activation's
 * identifier, so stale ones are ignored.
 */
#include "Features/PowerUpsFeature.hpp"

#include <utility>
#include <vector>

#include "Runtime/DelayedSend.hpp"

namespace wraithly {
namespace {

using Action = PowerUpsFeature::Action;
using State = PowerUpsFeature::State;
using Field = State::Field;
using E = Effect<Action>;

// The parent learns of changes to the running power-ups through this Delegate action, which is
// sent back into the store.
E delegateNotice() { return E::send(Action::Delegate{Action::Delegate::activeEffectsChanged}); }

}  // namespace

PowerUpsFeature::PowerUpsFeature(Dependencies dependencies)
    : PowerUpsFeature(std::make_shared<const Dependencies>(std::move(dependencies))) {}

PowerUpsFeature::PowerUpsFeature(std::shared_ptr<const Dependencies> dependencies)
    : dependencies_(std::move(dependencies)) {}

std::function<Effect<Action>(State&, const Action&)> PowerUpsFeature::reducer() const {
    // The lambda holds a copy of the feature that shares the dependencies pointer, so the reducer
    // can outlive this object.
    return [feature = *this](State& state, const Action& action) { return feature.reduce(state, action); };
}

Effect<Action> PowerUpsFeature::reduce(State& state, const Action& action) const {
    // visit picks the handle overload from the payload's case type.
    return action.visit([&](const auto& payload) { return handle(state, payload); });
}

PowerUpsFeature::CancelID PowerUpsFeature::expiration(PowerUp powerUp) {
    switch (powerUp) {
    case PowerUp::shield: return CancelID::expirationShield;
    case PowerUp::fade: return CancelID::expirationFade;
    case PowerUp::freeze: return CancelID::expirationFreeze;
    }
    return CancelID::expirationShield;
}

Effect<Action> PowerUpsFeature::awardTimerEffect(SpawnFrequency frequency) const {
    return delayedSend<Action>(dependencies_->hauntingClock.continuousClock, powerUpAwardInterval(frequency),
                               Action::AwardTimerElapsed{})
        .cancellable(CancelID::awardTimer);
}

Effect<Action> PowerUpsFeature::handle(State& state, const Action::Start&) const {
    return awardTimerEffect(state.frequency);
}

Effect<Action> PowerUpsFeature::handle(State& state, const Action::FrequencyChanged& changed) const {
    // The observers hear of every frequency sent, changed or not.
    state.mutate<Field::frequency>([&](SpawnFrequency& frequency) { frequency = changed.frequency; });
    return awardTimerEffect(state.frequency);
}

Effect<Action> PowerUpsFeature::handle(State& state, const Action::AwardTimerElapsed&) const {
    // Offered power-ups are skipped; running ones are not.
    std::vector<PowerUp> candidates;
    for (PowerUp powerUp : allPowerUps) {
        // If every power-up is already offered, the list is empty and the random client answers
        // none, so nothing changes; the award timer still re-arms.
        if (!state.availablePowerUps.contains(powerUp)) candidates.push_back(powerUp);
    }
    if (auto chosen = dependencies_->randomClient.powerUp(std::move(candidates))) {
        state.mutate<Field::availablePowerUps>([&](std::set<PowerUp>& offered) { offered.insert(*chosen); });
    }
    return awardTimerEffect(state.frequency);
}

Effect<Action> PowerUpsFeature::handle(State& state, const Action::PowerUpButtonTapped& tapped) const {
    const PowerUp powerUp = tapped.powerUp;
    // A tap on something not offered, such as a second tap, changes nothing and starts no timer.
    if (!state.availablePowerUps.contains(powerUp)) return E::none();
    state.mutate<Field::availablePowerUps>([&](std::set<PowerUp>& offered) { offered.erase(powerUp); });

    // Taking a power-up that still runs restarts its lifetime under a new
    // identifier; its old expiry timer is cancelled and, should its action
    // still arrive, no longer matches.
    const UUID id = dependencies_->uuid();
    // operator[] inserts a new entry or overwrites the identifier of one that is running.
    state.mutate<Field::activePowerUps>([&](std::map<PowerUp, UUID>& running) { running[powerUp] = id; });

    // The duration is fixed when the tap arrives, so a later frequency change does not shorten or
    // lengthen a running power-up.
    const Duration duration = powerUpDuration(state.frequency);
    return E::merge({
        delegateNotice(),
        delayedSend<Action>(dependencies_->hauntingClock.continuousClock, duration, Action::PowerUpExpired{powerUp, id})
            .cancellable(expiration(powerUp)),
    });
}

Effect<Action> PowerUpsFeature::handle(State& state, const Action::PowerUpExpired& expired) const {
    const auto running = state.activePowerUps.find(expired.powerUp);
    // An identifier that no longer matches belongs to an earlier activation. That expiry is
    // dropped, the newer activation keeps running, and no notice is sent.
    if (running == state.activePowerUps.end() || running->second != expired.id) return E::none();
    state.mutate<Field::activePowerUps>([&](std::map<PowerUp, UUID>& active) { active.erase(expired.powerUp); });
    return delegateNotice();
}

Effect<Action> PowerUpsFeature::handle(State& state, const Action::DebugAddPowerUpButtonTapped& added) const {
    // Returning early keeps observers from hearing a mutation that would add nothing.
    if (state.availablePowerUps.contains(added.powerUp)) return E::none();
    state.mutate<Field::availablePowerUps>([&](std::set<PowerUp>& offered) { offered.insert(added.powerUp); });
    return E::none();
}

Effect<Action> PowerUpsFeature::handle(State&, const Action::Delegate&) const { return E::none(); }

Effect<Action> PowerUpsFeature::handle(State&, const Action::Stop&) const {
    std::vector<E> cancels;
    cancels.reserve(allCancelIDs.size());
    // Stop changes no state: offered and running power-ups stay as they are, and only the pending
    // award and expiry sends are cancelled.
    for (CancelID id : allCancelIDs) cancels.push_back(E::cancel(id));
    return E::merge(std::move(cancels));
}

}  // namespace wraithly
