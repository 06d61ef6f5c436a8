/*
 * Decides when the aura needs a new time value to paint. snapshot runs with each outside update,
 * and tick runs on a repeating timer. Both return a time only when the picture would change, and
 * at most one per frame slot while animating, sharing the shown flag, the current time and the
 * moment of the last snapshot.
 */
#include "Overlay/Scene/AuraAnimation.hpp"

#include <cmath>

namespace wraithly {

namespace {
double slot(double t) { return std::floor(t * AuraAnimation::framesPerSecond); }
}  // namespace

std::optional<shieldAura::AuraTime> AuraAnimation::snapshot(double now, bool auraShown, bool animated) {
    if (!auraShown) {
        shown_ = false;
        return std::nullopt;
    }
    const shieldAura::AuraTime target = shieldAura::auraTime(now, animated);
    // A still aura repaints only when it is first shown or when its time value differs from the
    // last one.
    if (!target.animated) {
        const bool changed = !shown_ || current_ != target;
        shown_ = true;
        current_ = target;
        if (changed) return current_;
        return std::nullopt;
    }
    lastSnapshot_ = now;
    // A change from hidden or still to animated repaints at once rather than waiting for the next
    // slot.
    if (!shown_ || !current_.animated) {
        shown_ = true;
        current_ = target;
        return current_;
    }
    return advance(now);
}

std::optional<shieldAura::AuraTime> AuraAnimation::tick(double now) {
    if (!wantsTimer(now)) return std::nullopt;
    return advance(now);
}

bool AuraAnimation::wantsTimer(double now) const {
    // The timer stops once more than idleAfterSeconds pass without a snapshot, when now falls
    // before the last snapshot, or when now is not finite.
    return shown_ && current_.animated && std::isfinite(now) && now - lastSnapshot_ <= idleAfterSeconds &&
           now >= lastSnapshot_;
}

std::optional<shieldAura::AuraTime> AuraAnimation::advance(double now) {
    // One repaint per 1/30-second slot; a clock set back also repaints.
    if (slot(now) == slot(current_.t)) return std::nullopt;
    current_ = {now, true};
    return current_;
}

}  // namespace wraithly
