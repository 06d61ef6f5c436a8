/*
 * Lays out the whole tray menu for one game state as a flat list of items, section headers and
 * separators. The order is: the challenge section, the frequency choices with the stored one
 * checked, the power-ups on offer, an instruction line, the program's own rows, and Quit at the
 * end. Two helpers make the rows and differ only in whether a row carries a command, which decides
 * whether the controller enables it.
 */
#include "App/Tray/StatusMenuSnapshot.hpp"

#include "App/Tray/StatusMenuContent.hpp"

namespace wraithly {

namespace {

using Item = StatusMenuSnapshot::Item;
using Command = StatusMenuCommand;

// A row without a command: shown, never chosen.
Item information(std::string title, std::string identifier) {
    return Item{std::move(title), std::move(identifier), std::nullopt, false, std::nullopt};
}

Item commandRow(std::string title, std::string identifier, Command command) {
    // The check mark and the image are left unset here and are filled in by the callers that need
    // them.
    return Item{std::move(title), std::move(identifier), std::move(command), false, std::nullopt};
}

}  // namespace

StatusMenuSnapshot::StatusMenuSnapshot(const WraithlyFeature::State& state, const Locale& locale) {
    const ChallengeState& challenge = state.challenge;
    // The stored frequency is read once, so every frequency row compares against the same value.
    const SpawnFrequency storedFrequency = state.spawnFrequency.get();
    const auto& offer = state.powerUps.availablePowerUps;

    elements.push_back(SectionHeader{"Challenge"});
    elements.push_back(
        information("Points: " + ActiveChallenge::scoreText(challenge.active, locale), "wraithly.challenge.score"));
    // Either the stop row or the waiting line appears, never both; the stop row appears only while
    // a challenge is active.
    if (challenge.active) {
        elements.push_back(commandRow("Stop Challenge & Get Certificate\u2026", "wraithly.challenge.stop",
                                      Command::StopChallengeButtonTapped{}));
    } else {
        elements.push_back(information("Begins when the first emoji appears", "wraithly.challenge.waiting"));
    }
    // The certificate row depends only on a stored result, so it can appear alongside either of
    // the rows above.
    if (challenge.latestResult) {
        elements.push_back(commandRow("Show Last Certificate\u2026", "wraithly.certificate.show",
                                      Command::ShowLastCertificateButtonTapped{}));
    }

    elements.push_back(Separator{});
    elements.push_back(SectionHeader{"Haunting Frequency"});
    for (const auto& entry : StatusMenuContent::frequencyItems()) {
        Item row = commandRow(entry.title, entry.accessibilityIdentifier, Command::FrequencySelected{entry.frequency});
        // Only the row whose frequency equals the stored one gets a check mark.
        row.isSelected = entry.frequency == storedFrequency;
        elements.push_back(std::move(row));
    }

    // With no power-ups on offer, the whole section is left out, separator and header included, so
    // the menu never shows an empty header.
    if (!offer.empty()) {
        elements.push_back(Separator{});
        elements.push_back(SectionHeader{"Power-ups"});
        for (const auto& entry : StatusMenuContent::powerUpItems()) {
            // Rows keep the order of powerUpItems, not the order of the offer, and only the
            // power-ups on offer appear.
            if (!offer.contains(entry.powerUp)) continue;
            Item row =
                commandRow(entry.title, entry.accessibilityIdentifier, Command::PowerUpButtonTapped{entry.powerUp});
            // Only power-up rows get an image name; every other row keeps none.
            row.systemImage = entry.systemImage;
            elements.push_back(std::move(row));
        }
    }

    elements.push_back(Separator{});
    elements.push_back(information("Shake the pointer to break the curse", "wraithly.shakeInstruction"));
    elements.push_back(Separator{});
    elements.push_back(SectionHeader{"Wraithly"});
    elements.push_back(commandRow("How to Play\u2026", "wraithly.howToPlay", Command::HowToPlayButtonTapped{}));
    elements.push_back(commandRow("About Wraithly", "wraithly.about", Command::AboutButtonTapped{}));
    elements.push_back(
        commandRow("Check for Updates\u2026", "wraithly.checkForUpdates", Command::CheckForUpdatesButtonTapped{}));
    elements.push_back(commandRow("Support Wraithly\u2026", "wraithly.support", Command::SupportButtonTapped{}));
    elements.push_back(Separator{});
    elements.push_back(commandRow("Quit Wraithly", "wraithly.quit", Command::QuitButtonTapped{}));
}

}  // namespace wraithly
