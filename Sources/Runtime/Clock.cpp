/*
 * Implements the POSIX-backed clock: its resolution comes from clock_getres, and a sleep parks the
 * task on a scheduler timer armed on the same clock id, whose undo cancels that timer.
 */
#include "Runtime/Clock.hpp"

#include <cerrno>
#include <string>
#include <system_error>

#include "Runtime/PlatformFailures.hpp"

namespace wraithly {

Duration SystemClock::minimumResolution() const {
    timespec ts{};
    // On failure ts stays zeroed, so the resolution returned is zero, as the report says.
    if (clock_getres(clock_, &ts) != 0) {
        const int error = errno;
        reportPlatformFailure("clock_getres failed for clock " + std::to_string(clock_),
                              std::generic_category().message(error) + "; its resolution reads as zero");
    }
    return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

Task<void> SystemClock::sleepUntil(Instant deadline, std::optional<Duration>) {
    co_await checkCancellation();
    // A deadline already reached returns without suspending or arming any timer.
    if (deadline <= now()) co_return;
    auto* scheduler = scheduler_;
    const clockid_t clock = clock_;
    co_await Suspension([scheduler, clock, deadline](Suspension::Waker wake) -> std::function<void()> {
        const auto id = scheduler->scheduleAt(clock, deadline.sinceOrigin, std::move(wake));
        return [scheduler, id] { scheduler->cancelTimer(id); };
    });
}

}  // namespace wraithly
