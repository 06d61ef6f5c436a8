#include "Model/FadeOpacity.hpp"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace wraithly {

double fadeOpacity(const UUID& id, bool reduceMotion, double time) {
    if (reduceMotion) {
        return 0.3;
    }
    // Each identifier keeps its own flicker phase: a wrapping hash of its bytes.
    std::uint64_t h = 0;
    for (std::uint8_t byte : id.bytes()) {
        h = h * 31 + byte;
    }
    const std::uint64_t phaseDegrees = (h * 137) % 360;
    const double phase = static_cast<double>(phaseDegrees) * std::numbers::pi / 180;

    double w = (time + time) * std::numbers::pi;
    if (!std::isfinite(w)) {
        w = 0;
    }
    return (0.3 + 0.055 * std::sin(0.8 * w + phase)) + 0.025 * std::sin(0.7 * phase + 1.3 * w);
}

}  // namespace wraithly
