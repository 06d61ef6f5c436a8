/*
 * Derives day queries from dayInterval; FixedOffsetCalendar places a date by flooring its local
 * seconds to a multiple of one day.
 */
#include "Model/Calendar.hpp"

#include <cmath>

namespace wraithly {

namespace {
constexpr double secondsPerDay = 86'400;
}  // namespace

bool Calendar::isSameDay(Date a, Date b) const {
    const std::optional<DayInterval> first = dayInterval(a);
    const std::optional<DayInterval> second = dayInterval(b);
    // If either date has no day, the answer is false.
    return first && second && first->start == second->start;
}

std::optional<Date> Calendar::startOfDay(Date date) const {
    if (const std::optional<DayInterval> day = dayInterval(date)) {
        return day->start;
    }
    return std::nullopt;
}

std::optional<Date> Calendar::endOfDay(Date date) const {
    if (const std::optional<DayInterval> day = dayInterval(date)) {
        return day->end;
    }
    return std::nullopt;
}

std::optional<DayInterval> FixedOffsetCalendar::dayInterval(Date date) const {
    const double local = date + secondsFromUTC_;
    if (!std::isfinite(local)) {
        return std::nullopt;
    }
    // With an offset of 3,600 and date 82,800, local time is 86,400, which floors to 86,400;
    // subtracting the offset gives a start of 82,800 and an end of 169,200.
    const double start = std::floor(local / secondsPerDay) * secondsPerDay - secondsFromUTC_;
    return DayInterval{start, start + secondsPerDay};
}

}  // namespace wraithly
