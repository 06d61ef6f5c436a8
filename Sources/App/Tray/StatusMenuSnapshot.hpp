#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "App/Tray/StatusMenuCommand.hpp"
#include "Features/WraithlyFeature.hpp"
#include "Model/Locale.hpp"

namespace wraithly {

// The rows of the tray menu for one state of the game, in menu order: a plain
// value, built afresh each time the menu is about to open.
struct StatusMenuSnapshot {
    struct Item {
        std::string title;
        // Becomes the menu entry's object name; always begins with "wraithly.".
        std::string accessibilityIdentifier;
        // None for an information row, which is shown disabled.
        std::optional<StatusMenuCommand> command;
        // Shown as the row's check mark.
        bool isSelected = false;
        // The name of the image shown with the row, if any.
        std::optional<std::string> systemImage;

        bool isEnabled() const { return command.has_value(); }
        bool operator==(const Item&) const = default;
    };

    struct SectionHeader {
        std::string title;
        bool operator==(const SectionHeader&) const = default;
    };

    struct Separator {
        bool operator==(const Separator&) const = default;
    };

    using Element = std::variant<Item, SectionHeader, Separator>;

    std::vector<Element> elements;

    // The rows for `state`; `locale` serves only the points text.
    StatusMenuSnapshot(const WraithlyFeature::State& state, const Locale& locale);

    bool operator==(const StatusMenuSnapshot&) const = default;
};

}  // namespace wraithly
