#pragma once

#include <optional>

namespace wraithly {

// A wall-clock instant: seconds since the Unix epoch.
using Date = double;

// One calendar day: from its start (included) to the start of the next day.
struct DayInterval {
    Date start = 0;
    Date end = 0;

    bool operator==(const DayInterval&) const = default;
};

// The calendar the game asks about days, in the calendar's own time zone.
class Calendar {
public:
    virtual ~Calendar() = default;

    // The day that holds the date; none when the calendar cannot place it.
    virtual std::optional<DayInterval> dayInterval(Date date) const = 0;

    // Whether both dates fall on the same day. By default: both days are
    // known and begin at the same instant.
    virtual bool isSameDay(Date a, Date b) const;

    std::optional<Date> startOfDay(Date date) const;
    std::optional<Date> endOfDay(Date date) const;
};

// A calendar whose days are 86,400 s long in a time zone at a fixed offset
// from UTC (seconds east of Greenwich; 0 is UTC). Non-finite dates have no day.
class FixedOffsetCalendar final : public Calendar {
public:
    explicit FixedOffsetCalendar(double secondsFromUTC = 0) : secondsFromUTC_(secondsFromUTC) {}

    std::optional<DayInterval> dayInterval(Date date) const override;

private:
    double secondsFromUTC_;
};

}  // namespace wraithly
