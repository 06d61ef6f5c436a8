#include "Model/ShieldTransition.hpp"

#include <cmath>

namespace wraithly {

namespace {
constexpr double rampDuration = 0.6;
constexpr double snapLow = 1e-9;
constexpr double snapHigh = 0.999999999;
}  // namespace

void ShieldTransition::advance(bool isActive, double by) {
    if (!(std::isfinite(by) && by > 0)) {
        return;
    }
    const double delta = isActive ? by / rampDuration : -by / rampDuration;
    double p = delta + progress;
    if (p <= 0) {
        p = 0;
    } else if (p > 1) {
        p = 1;
    }
    // Absorb the floating-point drift of many small steps at both ends.
    if (p < snapLow) {
        p = 0;
    } else if (p > snapHigh) {
        p = 1;
    }
    progress = p;
}

}  // namespace wraithly
