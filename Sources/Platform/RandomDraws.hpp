#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "Model/Pest.hpp"
#include "Model/PowerUp.hpp"
#include "Platform/RandomSource.hpp"
#include "Runtime/Uuid.hpp"

namespace wraithly {

// The emoji a new pest may wear, in this order.
inline constexpr std::array<std::string_view, 16> spawnEmojiTable{
    "\U0001F383",        // jack-o-lantern
    "\U0001F47B",        // ghost
    "\U0001F480",        // skull
    "\U0001F987",        // bat
    "\U0001F577\uFE0F",  // spider
    "\U0001F578\uFE0F",  // spider web
    "\U0001F9DF",        // zombie
    "\U0001F9DB",        // vampire
    "\U0001F9D9",        // mage
    "\U0001F608",        // smiling face with horns
    "\U0001F479",        // ogre
    "\U0001FAA6",        // headstone
    "\u26B0\uFE0F",      // coffin
    "\U0001F56F\uFE0F",  // candle
    "\U0001F36C",        // candy
    "\U0001F315",        // full moon
};

// The game's random draws, on a random source (the system's unless a test
// gives another). Stateless beyond the source.
class RandomDraws {
public:
    explicit RandomDraws(RandomSource source = RandomSource());

    // Uniform in the closed range [0, 1].
    double jitter() const;

    // One candidate, uniformly; none for an empty list (nothing is drawn).
    std::optional<PowerUp> powerUp(std::span<const PowerUp> candidates) const;

    // A new pest's random inputs, drawn in this order: angular velocity in
    // [−240, 240], the emoji (uniform index into spawnEmojiTable), anchor x,
    // anchor y in [0, 1], crack seed (a 64-bit word), edge and mode in [0, 1],
    // fall horizontal velocity in [−80, 80], follow rate in [6, 12]. All
    // ranges closed.
    Pest::SpawnSpec spawnSpec(const UUID& id) const;

private:
    RandomSource source_;
};

}  // namespace wraithly
