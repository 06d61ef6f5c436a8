/*
 * Wraps one RandomDraws, made from the given source, in a shared const object that all three
 * endpoints capture, so every copy of the client draws from the same source.
 */
#include "Clients/Live/LiveRandomClient.hpp"

#include <memory>
#include <utility>

#include "Platform/RandomDraws.hpp"

namespace wraithly {

RandomClient liveRandomClient(RandomSource source) {
    const auto draws = std::make_shared<const RandomDraws>(std::move(source));
    return RandomClient{
        [draws] { return draws->jitter(); },
        [draws](std::vector<PowerUp> candidates) { return draws->powerUp(candidates); },
        [draws](UUID id) { return draws->spawnSpec(id); },
    };
}

}  // namespace wraithly
