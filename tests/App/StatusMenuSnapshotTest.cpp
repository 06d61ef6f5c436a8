// The tray menu's rows as a plain value: a table over game states and locales,
// the marked frequency, and the action each row's command sends.
#include <gtest/gtest.h>

#include <set>

#include "App/AppTestSupport.hpp"
#include "App/Tray/StatusMenuContent.hpp"
#include "App/Tray/StatusMenuSnapshot.hpp"

namespace wraithly {
namespace {

using app_testing::describe;
using app_testing::lines;
using app_testing::stateWith;

// The English locale writes the points row as "1.50" and "1,440.00" would group with commas; the
// expectations below show English with a dot before the fraction.
const Locale english = Locale::englishUS();
// The rows below show this locale with a comma before the fraction and a dot between groups of
// three digits, as in "1,50" and "1.440,00".
const Locale german{",", ".", 3, U'0'};

// Every case expects these frequency rows unchanged, with Possessed checked, because each case
// starts from an empty settings store and never touches the frequency.
const std::vector<std::string> frequencyRows = {
    "header Haunting Frequency",
    "item Poltergeist \u2014 30 seconds [wraithly.frequency.poltergeist] enabled",
    "item Possessed \u2014 60 seconds [wraithly.frequency.possessed] enabled checked",
    "item Haunted \u2014 90 seconds [wraithly.frequency.haunted] enabled",
    "item Eerie \u2014 3 minutes [wraithly.frequency.eerie] enabled",
    "item Ghost Town \u2014 5 minutes [wraithly.frequency.ghostTown] enabled",
};

// Every case ends with these ten rows; the shake instruction is a disabled item, so it shows text
// but sends nothing.
const std::vector<std::string> closingRows = {
    "---",
    "item Shake the pointer to break the curse [wraithly.shakeInstruction] disabled",
    "---",
    "header Wraithly",
    "item How to Play\u2026 [wraithly.howToPlay] enabled",
    "item About Wraithly [wraithly.about] enabled",
    "item Check for Updates\u2026 [wraithly.checkForUpdates] enabled",
    "item Support Wraithly\u2026 [wraithly.support] enabled",
    "---",
    "item Quit Wraithly [wraithly.quit] enabled",
};

// Joins the row lists in argument order, so each expectation reads top to bottom as the menu does.
std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// One table row: arrange changes a fresh state before the snapshot is taken, and expected holds
// the menu as one string per element.
struct SnapshotCase {
    const char* name;
    std::function<void(WraithlyFeature::State&)> arrange;
    Locale locale;
    std::vector<std::string> expected;
};

ActiveChallenge runningChallenge(std::int64_t units) {
    ActiveChallenge challenge;
    challenge.scoreUnits = units;
    challenge.startedAt = 1000;
    return challenge;
}

// The menu rows show none of these values; only the presence of a result matters here, and it adds
// the Show Last Certificate row.
ChallengeResult finishedChallenge() { return ChallengeResult{2000, 3, 96, 1000, 0}; }

TEST(StatusMenuSnapshot, RowsForEachStateAndLocale) {
    // With no running challenge the score reads 0.00 and a waiting row takes the place of the stop
    // row.
    const std::vector<std::string> freshChallenge = {
        "header Challenge",
        "item Points: 0.00 [wraithly.challenge.score] disabled",
        "item Begins when the first emoji appears [wraithly.challenge.waiting] disabled",
        "---",
    };
    const std::vector<SnapshotCase> cases = {
        {"fresh state", [](auto&) {}, english, concat({freshChallenge, frequencyRows, closingRows})},
        {"running challenge, English", [](auto& s) { s.challenge.active = runningChallenge(96); }, english,
         concat({{"header Challenge", "item Points: 1.50 [wraithly.challenge.score] disabled",
                  "item Stop Challenge & Get Certificate\u2026 [wraithly.challenge.stop] enabled", "---"},
                 frequencyRows,
                 closingRows})},
        {"running challenge, German", [](auto& s) { s.challenge.active = runningChallenge(96); }, german,
         concat({{"header Challenge", "item Points: 1,50 [wraithly.challenge.score] disabled",
                  "item Stop Challenge & Get Certificate\u2026 [wraithly.challenge.stop] enabled", "---"},
                 frequencyRows,
                 closingRows})},
        {"large score with grouping, German", [](auto& s) { s.challenge.active = runningChallenge(64 * 1440); }, german,
         concat({{"header Challenge", "item Points: 1.440,00 [wraithly.challenge.score] disabled",
                  "item Stop Challenge & Get Certificate\u2026 [wraithly.challenge.stop] enabled", "---"},
                 frequencyRows,
                 closingRows})},
        {"last result, no running challenge", [](auto& s) { s.challenge.latestResult = finishedChallenge(); }, english,
         concat({{"header Challenge", "item Points: 0.00 [wraithly.challenge.score] disabled",
                  "item Begins when the first emoji appears [wraithly.challenge.waiting] disabled",
                  "item Show Last Certificate\u2026 [wraithly.certificate.show] enabled", "---"},
                 frequencyRows,
                 closingRows})},
        {"offer freeze and shield, in menu order",
         [](auto& s) {
             // Freeze is given first, yet the expected rows list Shield before Freeze: the menu
             // follows its own fixed order, not the order the power-ups were offered in.
             s.powerUps.availablePowerUps = {PowerUp::freeze, PowerUp::shield};
         },
         english,
         concat({freshChallenge,
                 frequencyRows,
                 {"---", "header Power-ups", "item Shield [wraithly.powerUp.shield] enabled image=shield.fill",
                  "item Freeze [wraithly.powerUp.freeze] enabled image=snowflake"},
                 closingRows})},
        {"offer fade alone", [](auto& s) { s.powerUps.availablePowerUps = {PowerUp::fade}; }, english,
         concat({freshChallenge,
                 frequencyRows,
                 {"---", "header Power-ups", "item Fade [wraithly.powerUp.fade] enabled image=circle.lefthalf.filled"},
                 closingRows})},
        {"everything at once",
         [](auto& s) {
             // Score 8 is 8 / 64 = 0.125 points, which the row shows as 0.12.
             s.challenge.active = runningChallenge(8);
             s.challenge.latestResult = finishedChallenge();
             // With a running challenge and a result, both the stop row and the certificate row
             // appear, stop first.
             s.powerUps.availablePowerUps = {PowerUp::shield, PowerUp::fade, PowerUp::freeze};
         },
         english,
         concat({{"header Challenge", "item Points: 0.12 [wraithly.challenge.score] disabled",
                  "item Stop Challenge & Get Certificate\u2026 [wraithly.challenge.stop] enabled",
                  "item Show Last Certificate\u2026 [wraithly.certificate.show] enabled", "---"},
                 frequencyRows,
                 {"---", "header Power-ups", "item Shield [wraithly.powerUp.shield] enabled image=shield.fill",
                  "item Fade [wraithly.powerUp.fade] enabled image=circle.lefthalf.filled",
                  "item Freeze [wraithly.powerUp.freeze] enabled image=snowflake"},
                 closingRows})},
    };

    // Each case gets its own state over a new empty store, so nothing one case arranges leaks into
    // the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WraithlyFeature::State state = stateWith(std::make_shared<InMemorySettingsStore>());
        c.arrange(state);
        const StatusMenuSnapshot snapshot(state, c.locale);
        // lines turns each element into one of the strings above, so any change in text, order,
        // enabled state, check mark or image shows as a diff.
        EXPECT_EQ(lines(snapshot), c.expected);
    }
}

// The fresh menu has 4 challenge rows, 6 frequency rows and 10 closing rows, 20 in all.
TEST(StatusMenuSnapshot, SizesOfTheFreshAndTheFullMenu) {
    WraithlyFeature::State state = stateWith(std::make_shared<InMemorySettingsStore>());
    // The fresh menu has 4 challenge rows, 6 frequency rows and 10 closing rows, 20 in all.
    EXPECT_EQ(StatusMenuSnapshot(state, english).elements.size(), 20u);
    state.challenge.active = runningChallenge(1);
    state.challenge.latestResult = finishedChallenge();
    state.powerUps.availablePowerUps = {PowerUp::shield, PowerUp::fade, PowerUp::freeze};
    // The full menu adds a stop row and a certificate row (5 challenge rows) and a separator,
    // header and three power-up items (5 more), so 5 + 6 + 5 + 10 = 26.
    EXPECT_EQ(StatusMenuSnapshot(state, english).elements.size(), 26u);
}

TEST(StatusMenuSnapshot, ExactlyTheStoredFrequencyIsMarked) {
    auto settings = std::make_shared<InMemorySettingsStore>();
    // The state reads through this same store, so a value written to the store directly below
    // reaches the snapshot.
    WraithlyFeature::State state = stateWith(settings);
    for (SpawnFrequency stored : allSpawnFrequencies) {
        SCOPED_TRACE(std::string(rawValue(stored)));
        state.spawnFrequency.set(stored);
        std::vector<std::string> marked;
        // Only items can be selected; headers and separators are skipped by get_if returning null.
        for (const auto& element : StatusMenuSnapshot(state, english).elements) {
            auto item = std::get_if<StatusMenuSnapshot::Item>(&element);
            if (item && item->isSelected) marked.push_back(item->accessibilityIdentifier);
        }
        // Exactly one marked row, and it carries the stored frequency's raw value in its
        // identifier.
        EXPECT_EQ(marked, std::vector<std::string>{"wraithly.frequency." + std::string(rawValue(stored))});
    }
    // An entry that names no frequency reads as the default.
    settings->setValue("spawnFrequency", std::string("banshee"));
    const auto rows = lines(StatusMenuSnapshot(state, english));
    EXPECT_NE(std::find(rows.begin(), rows.end(),
                        "item Possessed \u2014 60 seconds [wraithly.frequency.possessed] enabled checked"),
              rows.end());
}

TEST(StatusMenuSnapshot, TheActionEachRowSends) {
    // The full menu, so every kind of row that can carry a command is present.
    WraithlyFeature::State state = stateWith(std::make_shared<InMemorySettingsStore>());
    state.challenge.active = runningChallenge(1);
    state.challenge.latestResult = finishedChallenge();
    state.powerUps.availablePowerUps = {PowerUp::shield, PowerUp::fade, PowerUp::freeze};

    std::vector<std::pair<std::string, std::string>> sent;
    for (const auto& element : StatusMenuSnapshot(state, english).elements) {
        auto item = std::get_if<StatusMenuSnapshot::Item>(&element);
        if (!item) continue;
        // Rows without a command, such as the score and the shake instruction, are recorded as
        // "none".
        sent.emplace_back(item->accessibilityIdentifier, item->command ? describe(item->command->action()) : "none");
    }
    // The 26 elements of the full menu minus 5 separators and 4 headers leave these 17 items, in
    // menu order.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"wraithly.challenge.score", "none"},
        {"wraithly.challenge.stop", "stopChallengeButtonTapped"},
        {"wraithly.certificate.show", "showLastCertificateButtonTapped"},
        {"wraithly.frequency.poltergeist", "frequencySelected(poltergeist)"},
        {"wraithly.frequency.possessed", "frequencySelected(possessed)"},
        {"wraithly.frequency.haunted", "frequencySelected(haunted)"},
        {"wraithly.frequency.eerie", "frequencySelected(eerie)"},
        {"wraithly.frequency.ghostTown", "frequencySelected(ghostTown)"},
        {"wraithly.powerUp.shield", "powerUps.powerUpButtonTapped(shield)"},
        {"wraithly.powerUp.fade", "powerUps.powerUpButtonTapped(fade)"},
        {"wraithly.powerUp.freeze", "powerUps.powerUpButtonTapped(freeze)"},
        {"wraithly.shakeInstruction", "none"},
        {"wraithly.howToPlay", "howToPlayButtonTapped"},
        {"wraithly.about", "aboutButtonTapped"},
        {"wraithly.checkForUpdates", "checkForUpdatesButtonTapped"},
        {"wraithly.support", "supportButtonTapped"},
        {"wraithly.quit", "quitButtonTapped"},
    };
    EXPECT_EQ(sent, expected);
}

// The debug commands belong to no row, yet they still map to actions, with the power-up payload
// carried into the action.
TEST(StatusMenuCommand, CommandsNoRowCarriesMapAllTheSame) {
    using Command = StatusMenuCommand;
    EXPECT_EQ(describe(Command(Command::DebugAddPowerUpButtonTapped{PowerUp::freeze}).action()),
              "powerUps.debugAddPowerUpButtonTapped(freeze)");
    EXPECT_EQ(describe(Command(Command::DebugAddItemButtonTapped{}).action()), "debugAddItemButtonTapped");
    // Payloads take part in equality.
    EXPECT_EQ(Command(Command::FrequencySelected{SpawnFrequency::eerie}),
              Command(Command::FrequencySelected{SpawnFrequency::eerie}));
    EXPECT_NE(Command(Command::FrequencySelected{SpawnFrequency::eerie}),
              Command(Command::FrequencySelected{SpawnFrequency::haunted}));
    // Same payload but a different kind of command compares unequal.
    EXPECT_NE(Command(Command::PowerUpButtonTapped{PowerUp::fade}),
              Command(Command::DebugAddPowerUpButtonTapped{PowerUp::fade}));
}

TEST(StatusMenuContent, ListsFollowTheCaseOrderAndAreBuiltOnce) {
    const auto& frequencies = StatusMenuContent::frequencyItems();
    ASSERT_EQ(frequencies.size(), allSpawnFrequencies.size());
    for (std::size_t i = 0; i < frequencies.size(); ++i) EXPECT_EQ(frequencies[i].id(), allSpawnFrequencies[i]);
    // The same address on a second call shows the list is built once and kept, not rebuilt per
    // call.
    EXPECT_EQ(&frequencies, &StatusMenuContent::frequencyItems());
    const auto& powerUps = StatusMenuContent::powerUpItems();
    ASSERT_EQ(powerUps.size(), allPowerUps.size());
    for (std::size_t i = 0; i < powerUps.size(); ++i) EXPECT_EQ(powerUps[i].id(), allPowerUps[i]);
}

}  // namespace
}  // namespace wraithly
