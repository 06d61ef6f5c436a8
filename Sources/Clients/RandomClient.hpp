#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "Clients/Unimplemented.hpp"
#include "Model/Pest.hpp"
#include "Model/PowerUp.hpp"
#include "Runtime/Uuid.hpp"

namespace wraithly {

// The game's random draws. All three endpoints are synchronous and never fail.
struct RandomClient {
    // Uniform in the closed range 0...1.
    std::function<double()> jitter;
    // One of the candidates, uniformly; none for an empty list.
    std::function<std::optional<PowerUp>(std::vector<PowerUp>)> powerUp;
    // The random inputs of a new pest carrying the given identifier.
    std::function<Pest::SpawnSpec(UUID)> spawnSpec;

    // The fixed spec the test value answers: no spin, the pumpkin, every
    // entrance draw in the middle, seed 0, no sideways fall, follow rate 8.
    static Pest::SpawnSpec placeholderSpawnSpec(const UUID& id) {
        Pest::SpawnSpec spec;
        spec.angularVelocity = 0;
        spec.emoji = "\xF0\x9F\x8E\x83";  // U+1F383 jack-o-lantern
        spec.entranceRandomness = EntranceRandomness{0.5, 0.5, 0, 0.5, 0.5};
        spec.fallHorizontalVelocity = 0;
        spec.followRate = 8;
        spec.id = id;
        return spec;
    }

    // Each endpoint reports "Unimplemented: 'RandomClient.<endpoint>'" and
    // answers 0.5, the first candidate (none for an empty list) and the
    // placeholder spec with the given identifier.
    static RandomClient testValue() {
        return RandomClient{
            [where = std::source_location::current()] {
                reportUnimplemented("RandomClient.jitter", where);
                return 0.5;
            },
            [where = std::source_location::current()](std::vector<PowerUp> candidates) -> std::optional<PowerUp> {
                reportUnimplemented("RandomClient.powerUp", where);
                if (candidates.empty()) return std::nullopt;
                return candidates.front();
            },
            [where = std::source_location::current()](UUID id) {
                reportUnimplemented("RandomClient.spawnSpec", where);
                return placeholderSpawnSpec(id);
            },
        };
    }
};

}  // namespace wraithly
