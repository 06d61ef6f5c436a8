#pragma once

// Shared pieces of the application shell's tests: a readable form of menu
// snapshots and store actions, game states with in-memory settings, and a
// store on test dependencies whose launch and terminate effects stay quiet.

#include <chrono>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>


#include "App/Tray/StatusMenuSnapshot.hpp"
#include "Features/WraithlyStore.hpp"
#include "Runtime/RunLoop.hpp"
#include "Runtime/TestClock.hpp"

namespace wraithly::app_testing {

// One line per element: "header Challenge", "---", or
// "item <title> [<identifier>] <enabled|disabled>[ checked][ image=<name>]".
inline std::vector<std::string> lines(const StatusMenuSnapshot& snapshot) {
    std::vector<std::string> out;
    for (const auto& element : snapshot.elements) {
        if (auto header = std::get_if<StatusMenuSnapshot::SectionHeader>(&element)) {
            out.push_back("header " + header->title);
        } else if (auto item = std::get_if<StatusMenuSnapshot::Item>(&element)) {
            std::string line = "item " + item->title + " [" + item->accessibilityIdentifier + "] " +
                               (item->isEnabled() ? "enabled" : "disabled");
            if (item->isSelected) line += " checked";
            if (item->systemImage) line += " image=" + *item->systemImage;
            out.push_back(line);
        } else {
            out.push_back("---");
        }
    }
    return out;
}

// The action's case and payload: "frequencySelected(eerie)", "powerUps.powerUpButtonTapped(fade)".
inline std::string describe(const WraithlyFeature::Action& action) {
    std::string name(action.name());
    if (auto f = action.as<WraithlyFeature::Action::FrequencySelected>()) {
        name += "(" + std::string(rawValue(f->frequency)) + ")";
    }
    if (auto p = action.as<WraithlyFeature::Action::PowerUps>()) {
        using Child = PowerUpsFeature::Action;
        if (auto tapped = p->action.as<Child::PowerUpButtonTapped>()) {
            name += ".powerUpButtonTapped(" + std::string(rawValue(tapped->powerUp)) + ")";
        } else if (auto added = p->action.as<Child::DebugAddPowerUpButtonTapped>()) {
            name += ".debugAddPowerUpButtonTapped(" + std::string(rawValue(added->powerUp)) + ")";
        } else {
            name += ".other";
        }
    }
    return name;
}

// A game state whose two settings live in `settings`.
inline WraithlyFeature::State stateWith(const std::shared_ptr<SettingsStore>& settings) {
    return WraithlyFeature::State(WraithlySettings::showHowToPlayAtLaunch(settings),
                                  WraithlySettings::spawnFrequency(settings));
}

// Test dependencies on a test clock, with the endpoints that launch and
// terminate reach made quiet; tests replace what they watch.
inline Dependencies quietDependencies(const std::shared_ptr<TestClock>& clock) {
    Dependencies dependencies = Dependencies::testValue(clock);
    dependencies.overlayClient =
        OverlayClient{[](OverlaySnapshot) { return ready(); }, [] { return ready(); }, [] { return ready(); }};
    dependencies.randomClient.jitter = [] { return 0.5; };
    dependencies.now = Dependencies::constantDate(1'000'000);
    dependencies.uuid = Dependencies::incrementingUUIDs();
    return dependencies;
}

}  // namespace wraithly::app_testing
