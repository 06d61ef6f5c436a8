#pragma once

#include <string>
#include <vector>

#include "Model/PowerUp.hpp"
#include "Model/SpawnFrequency.hpp"

namespace wraithly {

// The fixed rows of the tray menu: one per haunting frequency and one per
// power-up, in the order of their cases. Each list is built once, on first use.
struct StatusMenuContent {
    struct FrequencyItem {
        std::string accessibilityIdentifier;
        SpawnFrequency frequency;
        std::string title;

        SpawnFrequency id() const { return frequency; }
        bool operator==(const FrequencyItem&) const = default;
    };

    struct PowerUpItem {
        std::string accessibilityIdentifier;
        PowerUp powerUp;
        // The name of the image shown with the row.
        std::string systemImage;
        std::string title;

        PowerUp id() const { return powerUp; }
        bool operator==(const PowerUpItem&) const = default;
    };

    static const std::vector<FrequencyItem>& frequencyItems();
    static const std::vector<PowerUpItem>& powerUpItems();
};

}  // namespace wraithly
