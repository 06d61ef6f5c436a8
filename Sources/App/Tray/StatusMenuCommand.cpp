/*
 * Turns each tray menu command into the store action it stands for. std::visit picks the toAction
 * overload for the command's case. Each overload builds the action and carries over the power-up
 * or frequency payload where the case has one.
 */
#include "App/Tray/StatusMenuCommand.hpp"

namespace wraithly {

namespace {

using Action = WraithlyFeature::Action;
using Command = StatusMenuCommand;

// Power-up commands are wrapped twice: the power-ups feature's action sits inside the root's
// PowerUps case.
Action toAction(const Command::DebugAddPowerUpButtonTapped& c) {
    return Action::PowerUps{PowerUpsFeature::Action::DebugAddPowerUpButtonTapped{c.powerUp}};
}
Action toAction(const Command::FrequencySelected& c) { return Action::FrequencySelected{c.frequency}; }
Action toAction(const Command::PowerUpButtonTapped& c) {
    return Action::PowerUps{PowerUpsFeature::Action::PowerUpButtonTapped{c.powerUp}};
}
Action toAction(const Command::AboutButtonTapped&) { return Action::AboutButtonTapped{}; }
Action toAction(const Command::CheckForUpdatesButtonTapped&) { return Action::CheckForUpdatesButtonTapped{}; }
Action toAction(const Command::DebugAddItemButtonTapped&) { return Action::DebugAddItemButtonTapped{}; }
Action toAction(const Command::HowToPlayButtonTapped&) { return Action::HowToPlayButtonTapped{}; }
Action toAction(const Command::QuitButtonTapped&) { return Action::QuitButtonTapped{}; }
Action toAction(const Command::ShowLastCertificateButtonTapped&) { return Action::ShowLastCertificateButtonTapped{}; }
Action toAction(const Command::StopChallengeButtonTapped&) { return Action::StopChallengeButtonTapped{}; }
Action toAction(const Command::SupportButtonTapped&) { return Action::SupportButtonTapped{}; }

}  // namespace

WraithlyFeature::Action StatusMenuCommand::action() const {
    // A new case in the command variant without a matching toAction overload fails to compile
    // here.
    return std::visit([](const auto& command) { return toAction(command); }, base());
}

}  // namespace wraithly
