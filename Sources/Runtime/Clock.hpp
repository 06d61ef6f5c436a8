#pragma once

#include <memory>
#include <optional>

#include "Runtime/Duration.hpp"
#include "Runtime/Task.hpp"

namespace wraithly {

// A clock measured in durations. Sleeping suspends the calling task until the
// clock's own time reaches the deadline; a cancelled sleep throws
// CancellationError at once.
class Clock {
public:
    virtual ~Clock() = default;
    virtual Instant now() const = 0;
    virtual Duration minimumResolution() const = 0;
    virtual Task<void> sleepUntil(Instant deadline, std::optional<Duration> tolerance = std::nullopt) = 0;

    Task<void> sleepFor(Duration duration) { return sleepUntil(now() + duration); }
};

using AnyClock = std::shared_ptr<Clock>;

// A clock on a POSIX clock, sleeping through the scheduler's timers.
class SystemClock : public Clock {
public:
    SystemClock(clockid_t clock, Scheduler& scheduler) : clock_(clock), scheduler_(&scheduler) {}
    Instant now() const override { return Instant{readClock(clock_)}; }
    Duration minimumResolution() const override;
    Task<void> sleepUntil(Instant deadline, std::optional<Duration> tolerance = std::nullopt) override;

private:
    clockid_t clock_;
    Scheduler* scheduler_;
};

// Keeps counting while the machine sleeps (CLOCK_BOOTTIME).
inline AnyClock makeContinuousClock(Scheduler& scheduler) {
    return std::make_shared<SystemClock>(CLOCK_BOOTTIME, scheduler);
}
// Stands still while the machine sleeps (CLOCK_MONOTONIC).
inline AnyClock makeSuspendingClock(Scheduler& scheduler) {
    return std::make_shared<SystemClock>(CLOCK_MONOTONIC, scheduler);
}

}  // namespace wraithly
