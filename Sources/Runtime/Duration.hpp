#pragma once

#include <chrono>
#include <compare>

namespace wraithly {

// Clock durations are signed nanosecond counts.
using Duration = std::chrono::nanoseconds;

// A point in time of one clock: the time since that clock's own origin.
struct Instant {
    Duration sinceOrigin{0};

    friend constexpr auto operator<=>(const Instant&, const Instant&) = default;
    friend constexpr Instant operator+(Instant instant, Duration d) { return Instant{instant.sinceOrigin + d}; }
    friend constexpr Instant operator-(Instant instant, Duration d) { return Instant{instant.sinceOrigin - d}; }
    friend constexpr Duration operator-(Instant a, Instant b) { return a.sinceOrigin - b.sinceOrigin; }
};

// Seconds as a double, for the model's timestamps.
constexpr double seconds(Duration d) { return std::chrono::duration<double>(d).count(); }
constexpr Duration fromSeconds(double s) {
    return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(s));
}

}  // namespace wraithly
