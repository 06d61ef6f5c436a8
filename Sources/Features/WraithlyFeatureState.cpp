#include <algorithm>

#include "Features/WraithlyFeature.hpp"

namespace wraithly {

WraithlyFeature::State::State(std::optional<Shared<bool>> showHowToPlayAtLaunch,
                              std::optional<Shared<SpawnFrequency>> spawnFrequency)
    : showHowToPlayAtLaunch(showHowToPlayAtLaunch ? std::move(*showHowToPlayAtLaunch)
                                                  : WraithlySettings::showHowToPlayAtLaunch()),
      spawnFrequency(spawnFrequency ? std::move(*spawnFrequency) : WraithlySettings::spawnFrequency()) {
    // The power-ups follow the chosen frequency from the start.
    powerUps.frequency = this->spawnFrequency.get();
}

bool WraithlyFeature::State::needsFrameLoop() const {
    if (!isCursorVisible) return false;
    if (isInactive) return false;
    if (!swarm.pests.empty()) return true;
    if (isShieldActive()) return true;
    return shieldTransition.progress > 0;  // a NaN progress needs nothing
}

double WraithlyFeature::State::exclusionRadius() const {
    const double p = shieldTransition.progress;
    // At or below 0 the shield is down; a NaN stays NaN.
    const double c = p <= 0 ? 0 : std::min(p, 1.0);
    return 40 + 93 * smoothstep(c);
}

}  // namespace wraithly
