#pragma once

#include <variant>

#include "Features/WraithlyFeature.hpp"
#include "Model/PowerUp.hpp"
#include "Model/SpawnFrequency.hpp"

namespace wraithly {

// The cases of StatusMenuCommand, in declaration order (reach them as
// StatusMenuCommand::FrequencySelected and so on).
namespace statusMenuCommand {

struct DebugAddPowerUpButtonTapped {
    PowerUp powerUp = PowerUp::shield;
    bool operator==(const DebugAddPowerUpButtonTapped&) const = default;
};
struct FrequencySelected {
    SpawnFrequency frequency = SpawnFrequency::possessed;
    bool operator==(const FrequencySelected&) const = default;
};
struct PowerUpButtonTapped {
    PowerUp powerUp = PowerUp::shield;
    bool operator==(const PowerUpButtonTapped&) const = default;
};
struct AboutButtonTapped {
    bool operator==(const AboutButtonTapped&) const = default;
};
struct CheckForUpdatesButtonTapped {
    bool operator==(const CheckForUpdatesButtonTapped&) const = default;
};
struct DebugAddItemButtonTapped {
    bool operator==(const DebugAddItemButtonTapped&) const = default;
};
struct HowToPlayButtonTapped {
    bool operator==(const HowToPlayButtonTapped&) const = default;
};
struct QuitButtonTapped {
    bool operator==(const QuitButtonTapped&) const = default;
};
struct ShowLastCertificateButtonTapped {
    bool operator==(const ShowLastCertificateButtonTapped&) const = default;
};
struct StopChallengeButtonTapped {
    bool operator==(const StopChallengeButtonTapped&) const = default;
};
struct SupportButtonTapped {
    bool operator==(const SupportButtonTapped&) const = default;
};

using Base =
    std::variant<DebugAddPowerUpButtonTapped, FrequencySelected, PowerUpButtonTapped, AboutButtonTapped,
                 CheckForUpdatesButtonTapped, DebugAddItemButtonTapped, HowToPlayButtonTapped, QuitButtonTapped,
                 ShowLastCertificateButtonTapped, StopChallengeButtonTapped, SupportButtonTapped>;

}  // namespace statusMenuCommand

// What choosing a row of the tray menu does. Two commands are equal when
// their cases and payloads are.
struct StatusMenuCommand : statusMenuCommand::Base {
    using statusMenuCommand::Base::Base;

    using DebugAddPowerUpButtonTapped = statusMenuCommand::DebugAddPowerUpButtonTapped;
    using FrequencySelected = statusMenuCommand::FrequencySelected;
    using PowerUpButtonTapped = statusMenuCommand::PowerUpButtonTapped;
    using AboutButtonTapped = statusMenuCommand::AboutButtonTapped;
    using CheckForUpdatesButtonTapped = statusMenuCommand::CheckForUpdatesButtonTapped;
    using DebugAddItemButtonTapped = statusMenuCommand::DebugAddItemButtonTapped;
    using HowToPlayButtonTapped = statusMenuCommand::HowToPlayButtonTapped;
    using QuitButtonTapped = statusMenuCommand::QuitButtonTapped;
    using ShowLastCertificateButtonTapped = statusMenuCommand::ShowLastCertificateButtonTapped;
    using StopChallengeButtonTapped = statusMenuCommand::StopChallengeButtonTapped;
    using SupportButtonTapped = statusMenuCommand::SupportButtonTapped;

    const statusMenuCommand::Base& base() const { return *this; }
    friend bool operator==(const StatusMenuCommand& a, const StatusMenuCommand& b) { return a.base() == b.base(); }

    // The store action the command sends: the two power-up commands go to the
    // power-ups feature through `powerUps`, every other one to the root
    // feature's action of the same name.
    WraithlyFeature::Action action() const;
};

}  // namespace wraithly
