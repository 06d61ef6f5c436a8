/*
 * Reads the POSIX clock and joins its seconds and nanoseconds into one Duration.
 */
#include "Runtime/Scheduler.hpp"

namespace wraithly {

Duration readClock(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

}  // namespace wraithly
