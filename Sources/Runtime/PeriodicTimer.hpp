#pragma once

#include <optional>

#include "Runtime/Clock.hpp"

namespace wraithly {

// Ticks every `interval` of the clock's own time. The first tick is due one
// interval after the first `next()`; each later tick one interval after the
// previous due time. When that due time has already passed, the due time
// becomes the previous one plus k intervals, k being how many intervals the
// missed due time lies behind now, rounded up; that tick comes at once and later
// ticks keep to the same grid: missed ticks are dropped, never sent as a burst.
class PeriodicTimer {
public:
    PeriodicTimer(AnyClock clock, Duration interval) : clock_(std::move(clock)), interval_(interval) {}

    // Waits for the next tick; throws CancellationError when the task is cancelled.
    Task<void> next();

    // The next due time after `previousDue` when `next()` is awaited at `now`.
    static Instant nextDue(Instant previousDue, Instant now, Duration interval);

private:
    AnyClock clock_;
    Duration interval_;
    std::optional<Instant> lastDue_;
};

}  // namespace wraithly
