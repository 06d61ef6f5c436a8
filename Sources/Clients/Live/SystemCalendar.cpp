/*
 * Reads the wall clock as fractional seconds, and finds the local calendar day that contains a
 * date by using localtime_r and then mktime.
 */
#include "Clients/Live/SystemCalendar.hpp"

#include <cmath>
#include <ctime>
#include <limits>

namespace wraithly {

Date systemDate() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<Date>(now.tv_sec) + static_cast<Date>(now.tv_nsec) * 1e-9;
}

std::optional<DayInterval> SystemCalendar::dayInterval(Date date) const {
    // Non-finite dates and dates beyond 1e15 seconds are refused before the cast to time_t.
    if (!std::isfinite(date) || std::fabs(date) > 1e15) return std::nullopt;
    const auto seconds = static_cast<std::time_t>(std::floor(date));
    std::tm local{};
    if (!localtime_r(&seconds, &local)) return std::nullopt;
    std::tm start = local;
    start.tm_hour = 0;
    start.tm_min = 0;
    start.tm_sec = 0;
    // With -1, mktime decides daylight saving for midnight itself instead of reusing the flag of
    // the given time, which can differ.
    start.tm_isdst = -1;
    std::tm next = start;
    // mktime normalizes a day past the month's end: for example, 31 January plus 1 becomes 1
    // February.
    next.tm_mday += 1;
    const std::time_t begin = std::mktime(&start);
    const std::time_t end = std::mktime(&next);
    if (begin == static_cast<std::time_t>(-1) || end == static_cast<std::time_t>(-1) || end <= begin) {
        return std::nullopt;
    }
    return DayInterval{static_cast<Date>(begin), static_cast<Date>(end)};
}

}  // namespace wraithly
