#pragma once

#include <optional>

#include "Overlay/Aura/ShieldAura.hpp"

namespace wraithly {

// Decides when the shield aura is repainted and with which time value. The
// aura animates only while snapshots keep arriving, at most once in each
// 1/30-second slot of the wall clock; when snapshots stop (the game idles)
// it stays drawn, still, at its last phase. Not animated (reduced motion), or
// at a time that is not a finite number, it is the still aura, painted once.
//
// The overlay feeds it every rendered snapshot and, while wantsTimer() says
// so, the ticks of a timer of about 33 ms; each call that answers a time
// value means "repaint the aura now with this value".
class AuraAnimation {
public:
    static constexpr double framesPerSecond = 30;
    // Snapshots older than this count as stopped.
    static constexpr double idleAfterSeconds = 0.1;

    // A snapshot was rendered at `now` (wall-clock seconds). `auraShown`
    // says whether the display shows an aura at all, `animated` whether it
    // moves.
    std::optional<shieldAura::AuraTime> snapshot(double now, bool auraShown, bool animated);
    // The overlay's animation timer fired at `now`.
    std::optional<shieldAura::AuraTime> tick(double now);
    // Whether the animation timer should run at `now`: an animated aura is
    // shown and the last snapshot is recent.
    bool wantsTimer(double now) const;
    // The time value of the picture painted last.
    shieldAura::AuraTime current() const { return current_; }

private:
    std::optional<shieldAura::AuraTime> advance(double now);

    bool shown_ = false;
    double lastSnapshot_ = 0;
    shieldAura::AuraTime current_;
};

}  // namespace wraithly
