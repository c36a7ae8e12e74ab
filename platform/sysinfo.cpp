#include "platform/sysinfo.h"

#include <malloc.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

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

// One number from a file of the control group tree; -1 when it is missing or
// not a number ("max").
int64_t ReadCgroupValue(const char* path) {
  std::FILE* f = std::fopen(path, "r");
  if (!f) return -1;
  long long v = -1;
  if (std::fscanf(f, "%lld", &v) != 1) v = -1;
  std::fclose(f);
  return v;
}

// What a memory limit on the program's control group still leaves; -1 when
// there is none.
int64_t CgroupRoom() {
  const int64_t limit = ReadCgroupValue("/sys/fs/cgroup/memory.max");
  const int64_t used = ReadCgroupValue("/sys/fs/cgroup/memory.current");
  if (limit < 0 || used < 0) return -1;
  return limit > used ? limit - used : 0;
}

// Bytes of address space the process has mapped already; -1 when unknown.
int64_t AddressSpaceInUse() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return -1;
  long long pages = -1;
  if (std::fscanf(f, "%lld", &pages) != 1) pages = -1;
  std::fclose(f);
  const long pageSize = sysconf(_SC_PAGESIZE);
  return pages < 0 || pageSize <= 0 ? -1 : static_cast<int64_t>(pages) * pageSize;
}

// What an address-space limit still leaves the process; -1 when there is none.
int64_t AddressSpaceRoom() {
  rlimit lim{};
  if (getrlimit(RLIMIT_AS, &lim) != 0 || lim.rlim_cur == RLIM_INFINITY) return -1;
  const int64_t limit = static_cast<int64_t>(lim.rlim_cur);
  const int64_t used = AddressSpaceInUse();
  if (used < 0) return limit;
  return limit > used ? limit - used : 0;
}

}  // namespace

int64_t AvailableMemory() {
  int64_t avail = MemInfoAvailable();
  if (avail < 0) {
    long pages = sysconf(_SC_AVPHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    avail = (pages > 0 && pageSize > 0) ? static_cast<int64_t>(pages) * pageSize : 0;
  }
  const int64_t room = CgroupRoom();
  if (room >= 0 && room < avail) avail = room;
  const int64_t asRoom = AddressSpaceRoom();
  if (asRoom >= 0 && asRoom < avail) avail = asRoom;
  return avail < 0 ? 0 : avail;
}

int UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  const long n = sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? static_cast<int>(n) : 1;
}

void ReturnFreeMemory() { malloc_trim(0); }

int64_t ThreadWaits() {
  struct rusage u {};
  if (getrusage(RUSAGE_THREAD, &u) != 0) return 0;
  return u.ru_nvcsw;
}

}  // namespace plat
