#pragma once
// The wall-clock time of day in the system's time zone, as the clock on the
// picture shows it. A change of the time zone (TZ, or /etc/localtime) is
// followed from the next query on.

#include <ctime>
#include <optional>

namespace lumivane {

struct LocalClockTime {
    int hour = 0;    // 0 ... 23
    int minute = 0;  // 0 ... 59
    int second = 0;  // 0 ... 60 (a leap second)
};

// The local time of day at `t` seconds since the epoch; empty when it cannot
// be converted.
std::optional<LocalClockTime> LocalTimeAt(std::time_t t);
// The same for now.
std::optional<LocalClockTime> CurrentLocalTime();

}  // namespace lumivane
