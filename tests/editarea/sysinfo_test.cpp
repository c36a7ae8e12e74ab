#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/sysinfo.h"

// The figure of status bar 0: some memory is free, and never more than the
// machine has.
TEST(AvailableMemory, WithinThePhysicalMemory) {
  const int64_t total = static_cast<int64_t>(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGESIZE);
  const int64_t avail = plat::AvailableMemory();
  EXPECT_GT(avail, 0);
  EXPECT_LE(avail, total);
}
