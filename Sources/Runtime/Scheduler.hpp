#pragma once

#include <cstdint>
#include <ctime>
#include <functional>

#include "Runtime/Duration.hpp"

namespace wraithly {

// Where asynchronous work resumes: the main loop. `post` may be called from any
// thread; timers are set and cancelled on the main thread.
class Scheduler {
public:
    using Job = std::function<void()>;
    using TimerID = std::uint64_t;

    virtual ~Scheduler() = default;

    // Runs `job` on the main loop, after the jobs posted before it.
    virtual void post(Job job) = 0;
    // Runs `job` once the POSIX clock `clock` (CLOCK_BOOTTIME or CLOCK_MONOTONIC)
    // reaches `deadline`, measured as the time since that clock's origin.
    virtual TimerID scheduleAt(clockid_t clock, Duration deadline, Job job) = 0;
    // Forgets a timer that has not fired yet; a fired or unknown one is ignored.
    virtual void cancelTimer(TimerID id) = 0;
};

// The current reading of a POSIX clock as a duration since its origin.
Duration readClock(clockid_t clock);

}  // namespace wraithly
