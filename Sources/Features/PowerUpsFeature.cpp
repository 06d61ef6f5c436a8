#include "Features/PowerUpsFeature.hpp"

#include <utility>
#include <vector>

namespace wraithly {
namespace {

template <class... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

using Action = PowerUpsFeature::Action;
using State = PowerUpsFeature::State;

Effect<Action> delegateNotice() {
    return Effect<Action>::send(Action::Delegate{Action::Delegate::activeEffectsChanged});
}

}  // namespace

std::set<PowerUp> PowerUpsFeature::State::activePowerUpSet() const {
    std::set<PowerUp> set;
    for (const auto& [powerUp, id] : activePowerUps) set.insert(powerUp);
    return set;
}

PowerUpsFeature::PowerUpsFeature(AnyClock clock, RandomClient randomClient, UUIDGenerator uuid)
    : clock(std::move(clock)), randomClient(std::move(randomClient)), uuid(std::move(uuid)) {}

PowerUpsFeature::PowerUpsFeature(const Dependencies& dependencies)
    : PowerUpsFeature(dependencies.hauntingClock.continuousClock, dependencies.randomClient, dependencies.uuid) {}

PowerUpsFeature::CancelID PowerUpsFeature::expiration(PowerUp powerUp) {
    switch (powerUp) {
    case PowerUp::shield: return CancelID::expirationShield;
    case PowerUp::fade: return CancelID::expirationFade;
    case PowerUp::freeze: return CancelID::expirationFreeze;
    }
    return CancelID::expirationShield;
}

Task<void> PowerUpsFeature::awardTimerOperation(AnyClock clock, SpawnFrequency frequency, Send<Action> send) {
    co_await clock->sleepFor(powerUpAwardInterval(frequency));
    send(Action::AwardTimerElapsed{});
}

Task<void> PowerUpsFeature::expirationOperation(AnyClock clock, PowerUp powerUp, UUID id, Duration duration,
                                                Send<Action> send) {
    co_await clock->sleepFor(duration);
    send(Action::PowerUpExpired{powerUp, id});
}

// The award wait always starts anew with the full interval; a running award
// timer is cancelled first.
Effect<Action> PowerUpsFeature::startAwardTimer(SpawnFrequency frequency) const {
    const auto timer = Effect<Action>::run([clock = clock, frequency](Send<Action> send) {
        return awardTimerOperation(clock, frequency, std::move(send));
    });
    return timer.cancellable(CancelID::awardTimer);
}

Effect<Action> PowerUpsFeature::awardTimerElapsed(State& state) const {
    // Offered power-ups are skipped; running ones are not.
    std::vector<PowerUp> candidates;
    for (PowerUp powerUp : allPowerUps) {
        if (!state.availablePowerUps.contains(powerUp)) candidates.push_back(powerUp);
    }
    if (auto chosen = randomClient.powerUp(std::move(candidates))) {
        state.availablePowerUps.insert(*chosen);
        state.registrar.notify(State::availablePowerUpsField);
    }
    return startAwardTimer(state.frequency);
}

Effect<Action> PowerUpsFeature::powerUpButtonTapped(State& state, PowerUp powerUp) const {
    if (state.availablePowerUps.erase(powerUp) == 0) return Effect<Action>::none();
    state.registrar.notify(State::availablePowerUpsField);

    // Taking a power-up that still runs restarts its lifetime under a new
    // identifier; its old expiry timer is cancelled and, should its action
    // still arrive, no longer matches.
    const UUID id = uuid();
    state.activePowerUps[powerUp] = id;
    state.registrar.notify(State::activePowerUpsField);

    const Duration duration = powerUpDuration(state.frequency);
    const auto timer = Effect<Action>::run([clock = clock, powerUp, id, duration](Send<Action> send) {
        return expirationOperation(clock, powerUp, id, duration, std::move(send));
    });
    return Effect<Action>::merge({delegateNotice(), timer.cancellable(expiration(powerUp))});
}

Effect<Action> PowerUpsFeature::reduce(State& state, const Action& action) const {
    return std::visit(
        Overloaded{
            [&](const Action::Start&) { return startAwardTimer(state.frequency); },
            [&](const Action::FrequencyChanged& changed) {
                state.frequency = changed.frequency;
                state.registrar.notify(State::frequencyField);
                return startAwardTimer(state.frequency);
            },
            [&](const Action::AwardTimerElapsed&) { return awardTimerElapsed(state); },
            [&](const Action::PowerUpButtonTapped& tapped) { return powerUpButtonTapped(state, tapped.powerUp); },
            [&](const Action::PowerUpExpired& expired) {
                auto running = state.activePowerUps.find(expired.powerUp);
                if (running == state.activePowerUps.end() || running->second != expired.id) {
                    return Effect<Action>::none();
                }
                state.activePowerUps.erase(running);
                state.registrar.notify(State::activePowerUpsField);
                return delegateNotice();
            },
            [&](const Action::DebugAddPowerUpButtonTapped& added) {
                if (state.availablePowerUps.insert(added.powerUp).second) {
                    state.registrar.notify(State::availablePowerUpsField);
                }
                return Effect<Action>::none();
            },
            [&](const Action::Delegate&) { return Effect<Action>::none(); },
            [&](const Action::Stop&) {
                return Effect<Action>::merge({
                    Effect<Action>::cancel(CancelID::awardTimer),
                    Effect<Action>::merge({
                        Effect<Action>::cancel(expiration(PowerUp::shield)),
                        Effect<Action>::cancel(expiration(PowerUp::fade)),
                        Effect<Action>::cancel(expiration(PowerUp::freeze)),
                    }),
                });
            },
        },
        static_cast<const power_ups_action::Base&>(action));
}

}  // namespace wraithly
