/*
 * Builds the fixed frequency and power-up rows once each, in the order of allSpawnFrequencies and
 * allPowerUps. Every case is paired with its title and with an identifier made from its raw value.
 * Power-up rows also get an image name, and each of these names is one that StatusIcons maps to a
 * picture.
 */
#include "App/Tray/StatusMenuContent.hpp"

namespace wraithly {

namespace {

std::string frequencyTitle(SpawnFrequency frequency) {
    switch (frequency) {
    case SpawnFrequency::poltergeist: return "Poltergeist \u2014 30 seconds";
    case SpawnFrequency::possessed: return "Possessed \u2014 60 seconds";
    case SpawnFrequency::haunted: return "Haunted \u2014 90 seconds";
    case SpawnFrequency::eerie: return "Eerie \u2014 3 minutes";
    case SpawnFrequency::ghostTown: return "Ghost Town \u2014 5 minutes";
    }
    // This line is reached only for a value outside the enum's cases, and such a row would have an
    // empty title.
    return {};
}

struct PowerUpLook {
    const char* title;
    const char* systemImage;
};

PowerUpLook powerUpLook(PowerUp powerUp) {
    switch (powerUp) {
    case PowerUp::shield: return {"Shield", "shield.fill"};
    case PowerUp::fade: return {"Fade", "circle.lefthalf.filled"};
    case PowerUp::freeze: return {"Freeze", "snowflake"};
    }
    // An unknown power-up gets empty strings; StatusIcons returns a null icon for the empty name,
    // so that row would show no image.
    return {"", ""};
}

}  // namespace

const std::vector<StatusMenuContent::FrequencyItem>& StatusMenuContent::frequencyItems() {
    // The list is built on the first call and kept, and later calls return a reference to the same
    // vector.
    static const std::vector<FrequencyItem> items = [] {
        std::vector<FrequencyItem> list;
        for (SpawnFrequency frequency : allSpawnFrequencies) {
            list.push_back(FrequencyItem{"wraithly.frequency." + std::string(rawValue(frequency)), frequency,
                                         frequencyTitle(frequency)});
        }
        return list;
    }();
    return items;
}

const std::vector<StatusMenuContent::PowerUpItem>& StatusMenuContent::powerUpItems() {
    static const std::vector<PowerUpItem> items = [] {
        std::vector<PowerUpItem> list;
        for (PowerUp powerUp : allPowerUps) {
            const PowerUpLook look = powerUpLook(powerUp);
            list.push_back(PowerUpItem{"wraithly.powerUp." + std::string(rawValue(powerUp)), powerUp, look.systemImage,
                                       look.title});
        }
        return list;
    }();
    return items;
}

}  // namespace wraithly
