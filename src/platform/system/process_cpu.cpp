/*
 * Reads the process CPU-time clock and turns its seconds plus nanoseconds into fractional seconds.
 */
#include "platform/system/process_cpu.h"

#include <time.h>

namespace lumivane {

double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace lumivane
