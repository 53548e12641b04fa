#include "platform/system/local_time.h"

#include <time.h>

namespace lumivane {

std::optional<LocalClockTime> LocalTimeAt(std::time_t t) {
    // localtime_r reads the time zone only once unless asked again; tzset
    // looks at TZ and the zone file (which glibc reloads only when it
    // changed), so a new zone shows at once.
    tzset();
    std::tm parts{};
    if (localtime_r(&t, &parts) == nullptr) {
        return std::nullopt;
    }
    return LocalClockTime{parts.tm_hour, parts.tm_min, parts.tm_sec};
}

std::optional<LocalClockTime> CurrentLocalTime() {
    return LocalTimeAt(std::time(nullptr));
}

}  // namespace lumivane
