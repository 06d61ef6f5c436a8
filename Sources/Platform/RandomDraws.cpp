/*
 * Turns uniform draws from a RandomSource into the game's random values: a jitter fraction, one
 * choice among power-ups, and the inputs for spawning a pest.
 */
#include "Platform/RandomDraws.hpp"

#include <utility>

namespace wraithly {

RandomDraws::RandomDraws(RandomSource source) : source_(std::move(source)) {}

double RandomDraws::jitter() const { return source_.closedRange(0, 1); }

std::optional<PowerUp> RandomDraws::powerUp(std::span<const PowerUp> candidates) const {
    if (candidates.empty()) return std::nullopt;
    // below(size) gives an index in 0 ... size − 1, so the subscript stays in range; the empty
    // case has already returned without drawing.
    return candidates[source_.below(candidates.size())];
}

Pest::SpawnSpec RandomDraws::spawnSpec(const UUID& id) const {
    // The fields are drawn in a fixed order, so the same byte stream from the source always yields
    // the same spec.
    Pest::SpawnSpec spec;
    spec.angularVelocity = source_.closedRange(-240, 240);
    spec.emoji = std::string(spawnEmojiTable[source_.below(spawnEmojiTable.size())]);
    spec.entranceRandomness.anchorX = source_.closedRange(0, 1);
    spec.entranceRandomness.anchorY = source_.closedRange(0, 1);
    spec.entranceRandomness.crackSeed = source_.word();
    spec.entranceRandomness.edge = source_.closedRange(0, 1);
    spec.entranceRandomness.mode = source_.closedRange(0, 1);
    spec.fallHorizontalVelocity = source_.closedRange(-80, 80);
    spec.followRate = source_.closedRange(6, 12);
    spec.id = id;
    return spec;
}

}  // namespace wraithly
