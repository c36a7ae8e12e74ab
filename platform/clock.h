// The wall clock, in local time.
#pragma once

#include <cstdint>
#include <ctime>

namespace plat {
// The local date and time now.
std::tm LocalTimeNow();
// Now as a packed DOS date-time (see dosfs.h).
uint32_t DosTimeNow();
}  // namespace plat
