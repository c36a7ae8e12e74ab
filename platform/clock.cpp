/*
 * Each call reads the system time afresh and converts it to local time; nothing is kept.
 */
#include "platform/clock.h"

#include "platform/dosfs.h"

namespace plat {

std::tm LocalTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

uint32_t DosTimeNow() { return PackDosDateTime(std::time(nullptr)); }

}  // namespace plat
