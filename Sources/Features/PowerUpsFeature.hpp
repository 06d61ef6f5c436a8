#pragma once

#include <map>
#include <set>
#include <variant>

#include "Clients/Dependencies.hpp"
#include "Clients/RandomClient.hpp"
#include "Model/PowerUp.hpp"
#include "Model/SpawnFrequency.hpp"
#include "Runtime/Clock.hpp"
#include "Runtime/Effect.hpp"
#include "Runtime/Observation.hpp"
#include "Runtime/Uuid.hpp"

namespace wraithly {

// The cases of PowerUpsFeature::Action (reach them as PowerUpsFeature::Action::Start and so on).
namespace power_ups_action {

// The award interval has passed: offer one more power-up.
struct AwardTimerElapsed {};
// Offers a power-up at once (no menu item sends it).
struct DebugAddPowerUpButtonTapped {
    PowerUp powerUp;
};
// A notice for the parent feature; this feature ignores it.
struct Delegate {
    enum Case {
        // The set of running power-ups has changed.
        activeEffectsChanged,
    };
    Case value = activeEffectsChanged;
};
// The haunting frequency changed: the award interval and the duration of
// power-ups taken from now on follow it.
struct FrequencyChanged {
    SpawnFrequency frequency;
};
// The user takes an offered power-up.
struct PowerUpButtonTapped {
    PowerUp powerUp;
};
// The expiry timer of one activation has run out.
struct PowerUpExpired {
    PowerUp powerUp;
    UUID id;
};
// The game has launched: the award timer starts.
struct Start {};
// The game terminates: every timer stops.
struct Stop {};

using Base = std::variant<AwardTimerElapsed, DebugAddPowerUpButtonTapped, Delegate, FrequencyChanged,
                          PowerUpButtonTapped, PowerUpExpired, Start, Stop>;

}  // namespace power_ups_action

// Offers power-ups on a timer, turns a taken offer into a running power-up
// with a limited lifetime, and tells the parent whenever the set of running
// power-ups changes. Both timers sleep on the haunting clock's continuous
// clock, so they make no progress while the game is paused.
class PowerUpsFeature {
public:
    struct State {
        // Fields, for the observers of the registrar.
        enum Field { activePowerUpsField, availablePowerUpsField, frequencyField };

        // The running power-ups, each with the identifier of its latest activation.
        std::map<PowerUp, UUID> activePowerUps;
        // The power-ups the menu offers.
        std::set<PowerUp> availablePowerUps;
        // Selects the award interval and the duration of a power-up.
        SpawnFrequency frequency = SpawnFrequency::possessed;
        // Notified whenever the reducer writes a field (takes no part in equality).
        ObservationRegistrar registrar;

        // The running power-ups as a set.
        std::set<PowerUp> activePowerUpSet() const;

        bool operator==(const State&) const = default;
    };

    struct Action : power_ups_action::Base {
        using power_ups_action::Base::Base;

        using AwardTimerElapsed = power_ups_action::AwardTimerElapsed;
        using DebugAddPowerUpButtonTapped = power_ups_action::DebugAddPowerUpButtonTapped;
        using Delegate = power_ups_action::Delegate;
        using FrequencyChanged = power_ups_action::FrequencyChanged;
        using PowerUpButtonTapped = power_ups_action::PowerUpButtonTapped;
        using PowerUpExpired = power_ups_action::PowerUpExpired;
        using Start = power_ups_action::Start;
        using Stop = power_ups_action::Stop;
    };

    // The dependencies this feature reads.
    // The haunting clock's continuous clock (paused with the game).
    AnyClock clock;
    // Only its powerUp endpoint is used.
    RandomClient randomClient;
    UUIDGenerator uuid;

    PowerUpsFeature(AnyClock clock, RandomClient randomClient, UUIDGenerator uuid);
    // Reads its entries from the context: hauntingClock.continuousClock, randomClient, uuid.
    explicit PowerUpsFeature(const Dependencies& dependencies);

    Effect<Action> reduce(State& state, const Action& action) const;

    // Sleeps the award interval of `frequency` on `clock`, then sends AwardTimerElapsed.
    static Task<void> awardTimerOperation(AnyClock clock, SpawnFrequency frequency, Send<Action> send);
    // Sleeps `duration` on `clock`, then sends PowerUpExpired with the power-up and identifier.
    static Task<void> expirationOperation(AnyClock clock, PowerUp powerUp, UUID id, Duration duration,
                                          Send<Action> send);

private:
    enum class CancelID { awardTimer, expirationShield, expirationFade, expirationFreeze };
    static CancelID expiration(PowerUp powerUp);

    Effect<Action> startAwardTimer(SpawnFrequency frequency) const;
    Effect<Action> powerUpButtonTapped(State& state, PowerUp powerUp) const;
    Effect<Action> awardTimerElapsed(State& state) const;
};

}  // namespace wraithly
