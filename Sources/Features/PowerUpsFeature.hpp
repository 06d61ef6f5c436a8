#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string_view>

#include "Clients/Dependencies.hpp"
#include "Model/PowerUp.hpp"
#include "Model/SpawnFrequency.hpp"
#include "Runtime/ActionCases.hpp"
#include "Runtime/CaseList.hpp"
#include "Runtime/Effect.hpp"
#include "Runtime/ObservableState.hpp"
#include "Runtime/Uuid.hpp"

namespace wraithly {

// The cases of PowerUpsFeature::Action, in declaration order (reach them as
// PowerUpsFeature::Action::Start and so on).
namespace powerUpsAction {

// The award interval has passed: offer one more power-up.
struct AwardTimerElapsed {
    static constexpr std::string_view name = "awardTimerElapsed";
};
// Offers a power-up at once (no menu item sends it).
struct DebugAddPowerUpButtonTapped {
    static constexpr std::string_view name = "debugAddPowerUpButtonTapped";
    PowerUp powerUp;
};
// A notice for the parent feature; this feature ignores it.
struct Delegate {
    static constexpr std::string_view name = "delegate";
    enum Case {
        // The set of running power-ups has changed.
        activeEffectsChanged,
    };
    Case value = activeEffectsChanged;
};
// The haunting frequency changed: the award interval and the duration of
// power-ups taken from now on follow it.
struct FrequencyChanged {
    static constexpr std::string_view name = "frequencyChanged";
    SpawnFrequency frequency;
};
// The user takes an offered power-up.
struct PowerUpButtonTapped {
    static constexpr std::string_view name = "powerUpButtonTapped";
    PowerUp powerUp;
};
// The expiry timer of one activation has run out.
struct PowerUpExpired {
    static constexpr std::string_view name = "powerUpExpired";
    PowerUp powerUp;
    UUID id;
};
// The game has launched: the award timer starts.
struct Start {
    static constexpr std::string_view name = "start";
};
// The game terminates: every timer stops.
struct Stop {
    static constexpr std::string_view name = "stop";
};

using Cases = ActionCases<AwardTimerElapsed, DebugAddPowerUpButtonTapped, Delegate, FrequencyChanged,
                          PowerUpButtonTapped, PowerUpExpired, Start, Stop>;

}  // namespace powerUpsAction

// Offers power-ups on a timer, turns a taken offer into a running power-up
// with a limited lifetime, and tells the parent whenever the set of running
// power-ups changes. Both timers sleep on the haunting clock's continuous
// clock, so they make no progress while the game is paused.
class PowerUpsFeature {
public:
    struct State : ObservableState<State> {
        enum class Field { activePowerUps, availablePowerUps, frequency, count };

        // The running power-ups, each with the identifier of its latest activation.
        std::map<PowerUp, UUID> activePowerUps;
        // The power-ups the menu offers.
        std::set<PowerUp> availablePowerUps;
        // Selects the award interval and the duration of a power-up.
        SpawnFrequency frequency = SpawnFrequency::possessed;

        static constexpr std::string_view name(Field field) {
            switch (field) {
            case Field::activePowerUps: return "activePowerUps";
            case Field::availablePowerUps: return "availablePowerUps";
            case Field::frequency: return "frequency";
            case Field::count: break;
            }
            return {};
        }

        // The member `F` names, const when `self` is.
        template <Field F, class Self>
        static auto& field(Self& self) {
            if constexpr (F == Field::activePowerUps)
                return self.activePowerUps;
            else if constexpr (F == Field::availablePowerUps)
                return self.availablePowerUps;
            else if constexpr (F == Field::frequency)
                return self.frequency;
            else
                static_assert(F != F, "every field needs its member here");
        }

        bool operator==(const State&) const = default;
    };

    struct Action : powerUpsAction::Cases {
        using powerUpsAction::Cases::Cases;

        using AwardTimerElapsed = powerUpsAction::AwardTimerElapsed;
        using DebugAddPowerUpButtonTapped = powerUpsAction::DebugAddPowerUpButtonTapped;
        using Delegate = powerUpsAction::Delegate;
        using FrequencyChanged = powerUpsAction::FrequencyChanged;
        using PowerUpButtonTapped = powerUpsAction::PowerUpButtonTapped;
        using PowerUpExpired = powerUpsAction::PowerUpExpired;
        using Start = powerUpsAction::Start;
        using Stop = powerUpsAction::Stop;
    };

    // The timers, each started with cancel-in-flight: the award timer and one
    // expiry timer per power-up.
    enum class CancelID { awardTimer, expirationShield, expirationFade, expirationFreeze, count };
    static constexpr std::string_view name(CancelID id) {
        switch (id) {
        case CancelID::awardTimer: return "awardTimer";
        case CancelID::expirationShield: return "expirationShield";
        case CancelID::expirationFade: return "expirationFade";
        case CancelID::expirationFreeze: return "expirationFreeze";
        case CancelID::count: break;
        }
        return {};
    }
    static constexpr auto allCancelIDs = allCases<CancelID>();

    // Reads hauntingClock.continuousClock (for both timers), randomClient.powerUp and uuid.
    explicit PowerUpsFeature(Dependencies dependencies);
    explicit PowerUpsFeature(std::shared_ptr<const Dependencies> dependencies);

    Effect<Action> reduce(State& state, const Action& action) const;
    // `reduce` as a function for Store and TestStore (holds a copy of this feature).
    std::function<Effect<Action>(State&, const Action&)> reducer() const;

private:
    static CancelID expiration(PowerUp powerUp);
    // The award wait always starts anew with the full interval of `frequency`.
    Effect<Action> awardTimerEffect(SpawnFrequency frequency) const;

    Effect<Action> handle(State&, const Action::AwardTimerElapsed&) const;
    Effect<Action> handle(State&, const Action::DebugAddPowerUpButtonTapped&) const;
    Effect<Action> handle(State&, const Action::Delegate&) const;
    Effect<Action> handle(State&, const Action::FrequencyChanged&) const;
    Effect<Action> handle(State&, const Action::PowerUpButtonTapped&) const;
    Effect<Action> handle(State&, const Action::PowerUpExpired&) const;
    Effect<Action> handle(State&, const Action::Start&) const;
    Effect<Action> handle(State&, const Action::Stop&) const;

    std::shared_ptr<const Dependencies> dependencies_;
};

static_assert(namesEveryCase<PowerUpsFeature::State::Field>(PowerUpsFeature::State::name));
static_assert(accessesEveryField<PowerUpsFeature::State>());
static_assert(namesEveryCase<PowerUpsFeature::CancelID>(PowerUpsFeature::name));

}  // namespace wraithly
