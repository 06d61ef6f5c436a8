#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "Clients/Dependencies.hpp"
#include "Clients/OverlaySnapshot.hpp"
#include "Features/PowerUpsFeature.hpp"
#include "Features/WraithlySettings.hpp"
#include "Model/Challenge.hpp"
#include "Model/CursorSample.hpp"
#include "Model/Pest.hpp"
#include "Model/ShakeDetector.hpp"
#include "Model/ShieldTransition.hpp"
#include "Model/SpawnEnvironment.hpp"
#include "Model/SpawnFrequency.hpp"
#include "Model/Swarm.hpp"
#include "Runtime/ActionCases.hpp"
#include "Runtime/CaseList.hpp"
#include "Runtime/Duration.hpp"
#include "Runtime/Effect.hpp"
#include "Runtime/ObservableState.hpp"
#include "Runtime/Shared.hpp"

namespace wraithly {

// The cases of WraithlyFeature::Action, in declaration order (reach them as
// WraithlyFeature::Action::FrameTick and so on).
namespace wraithlyAction {

struct AboutButtonTapped {
    static constexpr std::string_view name = "aboutButtonTapped";
};
// The application has launched and its tray item is installed.
struct AppDidLaunch {
    static constexpr std::string_view name = "appDidLaunch";
};
// The application is about to terminate.
struct AppWillTerminate {
    static constexpr std::string_view name = "appWillTerminate";
};
// One minute of un-paused challenge time has passed.
struct ChallengeMinuteElapsed {
    static constexpr std::string_view name = "challengeMinuteElapsed";
};
struct CheckForUpdatesButtonTapped {
    static constexpr std::string_view name = "checkForUpdatesButtonTapped";
};
// The pointer moved or a key went down.
struct CursorActivityDetected {
    static constexpr std::string_view name = "cursorActivityDetected";
};
// Whether the pointer counts as visible.
struct CursorVisibilityChanged {
    static constexpr std::string_view name = "cursorVisibilityChanged";
    bool visible = true;
};
// The calendar day the boundary timer waited for has ended.
struct DayBoundaryTimerElapsed {
    static constexpr std::string_view name = "dayBoundaryTimerElapsed";
};
// Prepares one spawn at once (no menu item sends it).
struct DebugAddItemButtonTapped {
    static constexpr std::string_view name = "debugAddItemButtonTapped";
};
// One animation frame: this tick's pointer sample and the reduce-motion setting.
struct FrameTick {
    static constexpr std::string_view name = "frameTick";
    CursorSample sample;
    bool reduceMotion = false;
};
struct FrequencySelected {
    static constexpr std::string_view name = "frequencySelected";
    SpawnFrequency frequency = SpawnFrequency::possessed;
};
struct HowToPlayButtonTapped {
    static constexpr std::string_view name = "howToPlayButtonTapped";
};
// The user has been idle for the whole inactivity period.
struct InactivityTimerElapsed {
    static constexpr std::string_view name = "inactivityTimerElapsed";
};
// An action of the power-ups feature.
struct PowerUps {
    static constexpr std::string_view name = "powerUps";
    PowerUpsFeature::Action action;
};
struct QuitButtonTapped {
    static constexpr std::string_view name = "quitButtonTapped";
};
struct ShowLastCertificateButtonTapped {
    static constexpr std::string_view name = "showLastCertificateButtonTapped";
};
// A spawn is ready: the pointer sample, its display's environment and the random inputs of the pest.
struct SpawnPrepared {
    static constexpr std::string_view name = "spawnPrepared";
    CursorSample sample;
    SpawnEnvironment environment;
    Pest::SpawnSpec spec;
};
struct SpawnTimerElapsed {
    static constexpr std::string_view name = "spawnTimerElapsed";
};
struct StopChallengeButtonTapped {
    static constexpr std::string_view name = "stopChallengeButtonTapped";
};
struct SupportButtonTapped {
    static constexpr std::string_view name = "supportButtonTapped";
};
// The day, the system clock, the time zone or the locale changed.
struct SystemTimeChanged {
    static constexpr std::string_view name = "systemTimeChanged";
};

using Cases =
    ActionCases<AboutButtonTapped, AppDidLaunch, AppWillTerminate, ChallengeMinuteElapsed, CheckForUpdatesButtonTapped,
                CursorActivityDetected, CursorVisibilityChanged, DayBoundaryTimerElapsed, DebugAddItemButtonTapped,
                FrameTick, FrequencySelected, HowToPlayButtonTapped, InactivityTimerElapsed, PowerUps, QuitButtonTapped,
                ShowLastCertificateButtonTapped, SpawnPrepared, SpawnTimerElapsed, StopChallengeButtonTapped,
                SupportButtonTapped, SystemTimeChanged>;

}  // namespace wraithlyAction

// The root state machine of the game: the swarm around the pointer, spawning,
// the shake, the power-ups (through its child PowerUpsFeature), the challenge,
// and the pause while the pointer is hidden or the user is idle.
class WraithlyFeature {
public:
    // The whole state of the game.
    struct State : ObservableState<State> {
        // The observable fields, named for the observers; `count` last.
        enum class Field {
            challenge,
            cursorSample,
            isCursorVisible,
            isFrameLoopRunning,
            isInactive,
            lastFrameTimestamp,
            powerUps,
            reduceMotionEnabled,
            shakeDetector,
            shieldTransition,
            swarm,
            count,
        };

        // The running challenge and the last finished one.
        ChallengeState challenge;
        // The last pointer sample a frame or a spawn was accepted with (always a visible one).
        std::optional<CursorSample> cursorSample;
        bool isCursorVisible = true;
        // The frame loop has been started and not stopped since.
        bool isFrameLoopRunning = false;
        // The user has been idle for the whole inactivity period.
        bool isInactive = false;
        // Sample timestamp of the last frame; none right after the loop
        // started or stopped and after every pause or resume.
        std::optional<double> lastFrameTimestamp;
        // Owned by the power-ups feature; this feature only reads it.
        PowerUpsFeature::State powerUps;
        // The reduce-motion setting as the last frame reported it.
        bool reduceMotionEnabled = false;
        ShakeDetector shakeDetector;
        ShieldTransition shieldTransition;
        // Persisted settings, shared with every copy of the state.
        Shared<bool> showHowToPlayAtLaunch;
        Shared<SpawnFrequency> spawnFrequency;
        Swarm swarm;

        // Every field at its initial value. The settings are the ones given,
        // else the persisted ones of the standard settings store; the power-ups
        // start with the frequency the settings hold.
        explicit State(std::optional<Shared<bool>> showHowToPlayAtLaunch = std::nullopt,
                       std::optional<Shared<SpawnFrequency>> spawnFrequency = std::nullopt);

        // Something is there to animate for a visible, active user: pests
        // (falling ones too), the shield, or the shield's ramp still above 0.
        bool needsFrameLoop() const;
        // The radius kept free around the pointer, points: 40 without the
        // shield, growing to 133 along the shield's eased ramp.
        double exclusionRadius() const;

        bool isShieldActive() const { return powerUps.activePowerUps.contains(PowerUp::shield); }
        bool isFreezeActive() const { return powerUps.activePowerUps.contains(PowerUp::freeze); }

        static constexpr std::string_view name(Field field) {
            switch (field) {
            case Field::challenge: return "challenge";
            case Field::cursorSample: return "cursorSample";
            case Field::isCursorVisible: return "isCursorVisible";
            case Field::isFrameLoopRunning: return "isFrameLoopRunning";
            case Field::isInactive: return "isInactive";
            case Field::lastFrameTimestamp: return "lastFrameTimestamp";
            case Field::powerUps: return "powerUps";
            case Field::reduceMotionEnabled: return "reduceMotionEnabled";
            case Field::shakeDetector: return "shakeDetector";
            case Field::shieldTransition: return "shieldTransition";
            case Field::swarm: return "swarm";
            case Field::count: break;
            }
            return {};
        }

        // The member `F` names, const when `self` is.
        template <Field F, class Self>
        static auto& field(Self& self) {
            if constexpr (F == Field::challenge)
                return self.challenge;
            else if constexpr (F == Field::cursorSample)
                return self.cursorSample;
            else if constexpr (F == Field::isCursorVisible)
                return self.isCursorVisible;
            else if constexpr (F == Field::isFrameLoopRunning)
                return self.isFrameLoopRunning;
            else if constexpr (F == Field::isInactive)
                return self.isInactive;
            else if constexpr (F == Field::lastFrameTimestamp)
                return self.lastFrameTimestamp;
            else if constexpr (F == Field::powerUps)
                return self.powerUps;
            else if constexpr (F == Field::reduceMotionEnabled)
                return self.reduceMotionEnabled;
            else if constexpr (F == Field::shakeDetector)
                return self.shakeDetector;
            else if constexpr (F == Field::shieldTransition)
                return self.shieldTransition;
            else if constexpr (F == Field::swarm)
                return self.swarm;
            else
                static_assert(F != F, "every field needs its member here");
        }

        // Every observable field, then the two persisted settings (by their current values).
        template <class Visitor>
        static void forEachField(const State& a, const State& b, Visitor&& visit) {
            ObservableState::forEachField(a, b, visit);
            visit("showHowToPlayAtLaunch", a.showHowToPlayAtLaunch.get(), b.showHowToPlayAtLaunch.get());
            visit("spawnFrequency", a.spawnFrequency.get(), b.spawnFrequency.get());
        }

        bool operator==(const State&) const = default;
    };

    struct Action : wraithlyAction::Cases {
        using wraithlyAction::Cases::Cases;

        using AboutButtonTapped = wraithlyAction::AboutButtonTapped;
        using AppDidLaunch = wraithlyAction::AppDidLaunch;
        using AppWillTerminate = wraithlyAction::AppWillTerminate;
        using ChallengeMinuteElapsed = wraithlyAction::ChallengeMinuteElapsed;
        using CheckForUpdatesButtonTapped = wraithlyAction::CheckForUpdatesButtonTapped;
        using CursorActivityDetected = wraithlyAction::CursorActivityDetected;
        using CursorVisibilityChanged = wraithlyAction::CursorVisibilityChanged;
        using DayBoundaryTimerElapsed = wraithlyAction::DayBoundaryTimerElapsed;
        using DebugAddItemButtonTapped = wraithlyAction::DebugAddItemButtonTapped;
        using FrameTick = wraithlyAction::FrameTick;
        using FrequencySelected = wraithlyAction::FrequencySelected;
        using HowToPlayButtonTapped = wraithlyAction::HowToPlayButtonTapped;
        using InactivityTimerElapsed = wraithlyAction::InactivityTimerElapsed;
        using PowerUps = wraithlyAction::PowerUps;
        using QuitButtonTapped = wraithlyAction::QuitButtonTapped;
        using ShowLastCertificateButtonTapped = wraithlyAction::ShowLastCertificateButtonTapped;
        using SpawnPrepared = wraithlyAction::SpawnPrepared;
        using SpawnTimerElapsed = wraithlyAction::SpawnTimerElapsed;
        using StopChallengeButtonTapped = wraithlyAction::StopChallengeButtonTapped;
        using SupportButtonTapped = wraithlyAction::SupportButtonTapped;
        using SystemTimeChanged = wraithlyAction::SystemTimeChanged;
    };

    // The long-running effects, each started with cancel-in-flight.
    enum class CancelID {
        challengeTimer,
        cursorActivity,
        cursorVisibility,
        dayBoundaryTimer,
        frameLoop,
        inactivityTimer,
        spawnTimer,
        systemTimeObservation,
        count,
    };
    static constexpr std::string_view name(CancelID id) {
        switch (id) {
        case CancelID::challengeTimer: return "challengeTimer";
        case CancelID::cursorActivity: return "cursorActivity";
        case CancelID::cursorVisibility: return "cursorVisibility";
        case CancelID::dayBoundaryTimer: return "dayBoundaryTimer";
        case CancelID::frameLoop: return "frameLoop";
        case CancelID::inactivityTimer: return "inactivityTimer";
        case CancelID::spawnTimer: return "spawnTimer";
        case CancelID::systemTimeObservation: return "systemTimeObservation";
        case CancelID::count: break;
        }
        return {};
    }
    static constexpr auto allCancelIDs = allCases<CancelID>();

    // Period of the frame timer (not exactly 1/60 s).
    static constexpr Duration frameInterval{16'666'667};
    // Time step of the first frame after the loop started or the game resumed, seconds.
    static constexpr double firstFrameStep = 1.0 / 60.0;
    static constexpr Duration challengeMinute = std::chrono::seconds(60);
    static constexpr Duration inactivityPeriod = std::chrono::seconds(120);
    // Aura radius at full shield, points.
    static constexpr double fullShieldRadius = 133;
    // The active-pest count raises a running challenge's peak up to this.
    static constexpr std::int64_t peakLimit = 64;

    explicit WraithlyFeature(Dependencies dependencies);

    // Reduces one action: the power-ups feature first on `powerUps` (for the
    // `PowerUps` case), then the root reducer on the whole state; the child's
    // effect comes first.
    Effect<Action> reduce(State& state, const Action& action) const;
    // `reduce` as a function for Store and TestStore (holds a copy of this feature).
    std::function<Effect<Action>(State&, const Action&)> reducer() const;

    // The picture the render effect hands over while the pointer is visible.
    static OverlaySnapshot renderSnapshot(const State& state);
    // 0.75 + 0.5 j with j limited to at most 1; 0.75 for a jitter at or below 0 (or not a number).
    static double spawnDelayFactor(double jitter);

private:
    // Pauses or resumes the haunting clock and keeps the running challenge's
    // pause bookkeeping in step with it.
    void applyPause(State& state, bool paused) const;
    // Hands the overlay the picture of the state (the empty one while the pointer is hidden).
    Effect<Action> renderEffect(const State& state) const;
    // Starts or stops the frame loop so that it runs exactly while needed; always renders.
    Effect<Action> syncFrameLoop(State& state) const;

    Effect<Action> frameLoopEffect() const;
    // Draws the jitter now; the timer fires once after the jittered interval of `frequency`.
    Effect<Action> spawnTimerEffect(SpawnFrequency frequency) const;
    Effect<Action> challengeTimerEffect() const;
    // Reads the date and the calendar now; none when the calendar has no day for the date.
    Effect<Action> dayBoundaryTimerEffect() const;
    Effect<Action> inactivityTimerEffect() const;
    Effect<Action> cursorActivityEffect() const;
    Effect<Action> cursorVisibilityEffect() const;
    Effect<Action> systemTimeObservationEffect() const;
    Effect<Action> prepareSpawnEffect() const;
    Effect<Action> howToPlayAtLaunchEffect(const State& state) const;

    // A run that calls one client endpoint once and sends nothing.
    static Effect<Action> command(std::function<Task<void>()> call);
    // The three tests frames and spawns begin with; an effect when the action stops there.
    std::optional<Effect<Action>> pointerGuard(const State& state, const CursorSample& sample) const;
    Effect<Action> presentCertificate(const ChallengeResult& result) const;

    Effect<Action> handle(State&, const Action::AboutButtonTapped&) const;
    Effect<Action> handle(State&, const Action::AppDidLaunch&) const;
    Effect<Action> handle(State&, const Action::AppWillTerminate&) const;
    Effect<Action> handle(State&, const Action::ChallengeMinuteElapsed&) const;
    Effect<Action> handle(State&, const Action::CheckForUpdatesButtonTapped&) const;
    Effect<Action> handle(State&, const Action::CursorActivityDetected&) const;
    Effect<Action> handle(State&, const Action::CursorVisibilityChanged&) const;
    Effect<Action> handle(State&, const Action::DayBoundaryTimerElapsed&) const;
    Effect<Action> handle(State&, const Action::DebugAddItemButtonTapped&) const;
    Effect<Action> handle(State&, const Action::FrameTick&) const;
    Effect<Action> handle(State&, const Action::FrequencySelected&) const;
    Effect<Action> handle(State&, const Action::HowToPlayButtonTapped&) const;
    Effect<Action> handle(State&, const Action::InactivityTimerElapsed&) const;
    Effect<Action> handle(State&, const Action::PowerUps&) const;
    Effect<Action> handle(State&, const Action::QuitButtonTapped&) const;
    Effect<Action> handle(State&, const Action::ShowLastCertificateButtonTapped&) const;
    Effect<Action> handle(State&, const Action::SpawnPrepared&) const;
    Effect<Action> handle(State&, const Action::SpawnTimerElapsed&) const;
    Effect<Action> handle(State&, const Action::StopChallengeButtonTapped&) const;
    Effect<Action> handle(State&, const Action::SupportButtonTapped&) const;
    Effect<Action> handle(State&, const Action::SystemTimeChanged&) const;
    // dayBoundaryTimerElapsed and systemTimeChanged.
    Effect<Action> dayMayHaveChanged(State& state) const;

    std::shared_ptr<const Dependencies> dependencies_;
    PowerUpsFeature powerUpsFeature_;
};

static_assert(namesEveryCase<WraithlyFeature::State::Field>(WraithlyFeature::State::name));
static_assert(accessesEveryField<WraithlyFeature::State>());
static_assert(namesEveryCase<WraithlyFeature::CancelID>(WraithlyFeature::name));

}  // namespace wraithly
