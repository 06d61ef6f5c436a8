#include "Runtime/Clock.hpp"

namespace wraithly {

Duration SystemClock::minimumResolution() const {
    timespec ts{};
    clock_getres(clock_, &ts);
    return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

Task<void> SystemClock::sleepUntil(Instant deadline, std::optional<Duration>) {
    co_await checkCancellation();
    if (deadline <= now()) co_return;
    auto* scheduler = scheduler_;
    const clockid_t clock = clock_;
    co_await Suspension([scheduler, clock, deadline](Suspension::Waker wake) -> std::function<void()> {
        const auto id = scheduler->scheduleAt(clock, deadline.sinceOrigin, std::move(wake));
        return [scheduler, id] { scheduler->cancelTimer(id); };
    });
}

}  // namespace wraithly
