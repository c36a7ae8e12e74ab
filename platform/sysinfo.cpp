#include "platform/sysinfo.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace plat {

namespace {

// MemAvailable of /proc/meminfo counts reclaimable caches too, which is what a
// program can really still get; -1 when the file or the line is missing.
int64_t MemInfoAvailable() {
  std::FILE* f = std::fopen("/proc/meminfo", "r");
  if (!f) return -1;
  char line[256];
  int64_t result = -1;
  while (std::fgets(line, sizeof line, f)) {
    long long kb = 0;
    if (std::sscanf(line, "MemAvailable: %lld kB", &kb) == 1) {
      result = static_cast<int64_t>(kb) * 1024;
      break;
    }
  }
  std::fclose(f);
  return result;
}

}  // namespace

int64_t AvailableMemory() {
  int64_t avail = MemInfoAvailable();
  if (avail < 0) {
    long pages = sysconf(_SC_AVPHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    avail = (pages > 0 && pageSize > 0) ? static_cast<int64_t>(pages) * pageSize : 0;
  }
  rlimit lim{};
  if (getrlimit(RLIMIT_AS, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY &&
      static_cast<int64_t>(lim.rlim_cur) < avail)
    avail = static_cast<int64_t>(lim.rlim_cur);
  return avail < 0 ? 0 : avail;
}

}  // namespace plat
