#pragma once

namespace wraithly {

// The 0-to-1 ramp that raises and lowers the shield over 0.6 s.
struct ShieldTransition {
    // 0: no shield; 1: fully raised. Always within [0, 1].
    double progress = 0;

    // Moves the ramp by `by` seconds of frame time, up while the shield is
    // active and down otherwise. A `by` that is not a finite positive number
    // changes nothing.
    void advance(bool isActive, double by);

    bool operator==(const ShieldTransition&) const = default;
};

// Smoothstep easing of a progress value, p^2 (3 - 2p).
constexpr double smoothstep(double p) { return p * p * (3 - 2 * p); }

}  // namespace wraithly
