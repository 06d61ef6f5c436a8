#pragma once

#include "Model/Calendar.hpp"

namespace wraithly {

// The current wall-clock date: seconds since the Unix epoch (CLOCK_REALTIME).
Date systemDate();

// The user's calendar: days in the system's current time zone (the TZ
// variable, else /etc/localtime), following its changes once tzset() has run.
// Days around a daylight-saving change are 23 or 25 hours long.
class SystemCalendar final : public Calendar {
public:
    std::optional<DayInterval> dayInterval(Date date) const override;
};

}  // namespace wraithly
