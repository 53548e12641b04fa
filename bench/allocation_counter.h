#pragma once
// Counts calls of the global operator new, from every thread, in an
// executable that links allocation_counter.cpp (which replaces operator new
// and delete with counting versions over malloc and free).

#include <cstdint>

namespace lumivane::bench {

// Calls of any form of operator new since the process started.
std::uint64_t AllocationCount();

}  // namespace lumivane::bench
