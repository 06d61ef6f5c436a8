#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace wraithly {

// The power-ups the menu offers. Equality, ordering and hashing follow the
// case, which is one-to-one with the raw value.
enum class PowerUp {
    shield,
    fade,
    freeze,
};

// Every case, in menu order.
inline constexpr std::array<PowerUp, 3> allPowerUps{PowerUp::shield, PowerUp::fade, PowerUp::freeze};

// "shield", "fade" or "freeze".
constexpr std::string_view rawValue(PowerUp powerUp) {
    switch (powerUp) {
    case PowerUp::shield: return "shield";
    case PowerUp::fade: return "fade";
    case PowerUp::freeze: return "freeze";
    }
    return {};
}

// Exact, case-sensitive match with a raw value; anything else gives no value.
constexpr std::optional<PowerUp> powerUpFromRawValue(std::string_view raw) {
    for (PowerUp powerUp : allPowerUps) {
        if (rawValue(powerUp) == raw) {
            return powerUp;
        }
    }
    return std::nullopt;
}

}  // namespace wraithly
