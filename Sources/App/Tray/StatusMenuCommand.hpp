#pragma once

#include <variant>

#include "Features/WraithlyFeature.hpp"
#include "Model/PowerUp.hpp"
#include "Model/SpawnFrequency.hpp"

namespace wraithly {

// The cases of StatusMenuCommand, in declaration order (reach them as
// StatusMenuCommand::FrequencySelected and so on).
namespace status_menu_command {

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

}  // namespace status_menu_command

// What choosing a row of the tray menu does. Two commands are equal when
// their cases and payloads are.
struct StatusMenuCommand : status_menu_command::Base {
    using status_menu_command::Base::Base;

    using DebugAddPowerUpButtonTapped = status_menu_command::DebugAddPowerUpButtonTapped;
    using FrequencySelected = status_menu_command::FrequencySelected;
    using PowerUpButtonTapped = status_menu_command::PowerUpButtonTapped;
    using AboutButtonTapped = status_menu_command::AboutButtonTapped;
    using CheckForUpdatesButtonTapped = status_menu_command::CheckForUpdatesButtonTapped;
    using DebugAddItemButtonTapped = status_menu_command::DebugAddItemButtonTapped;
    using HowToPlayButtonTapped = status_menu_command::HowToPlayButtonTapped;
    using QuitButtonTapped = status_menu_command::QuitButtonTapped;
    using ShowLastCertificateButtonTapped = status_menu_command::ShowLastCertificateButtonTapped;
    using StopChallengeButtonTapped = status_menu_command::StopChallengeButtonTapped;
    using SupportButtonTapped = status_menu_command::SupportButtonTapped;

    const status_menu_command::Base& base() const { return *this; }
    friend bool operator==(const StatusMenuCommand& a, const StatusMenuCommand& b) { return a.base() == b.base(); }

    // The store action the command sends: the two power-up commands go to the
    // power-ups feature through `powerUps`, every other one to the root
    // feature's action of the same name.
    WraithlyFeature::Action action() const;
};

}  // namespace wraithly
