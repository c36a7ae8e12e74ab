#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "platform/sysinfo.h"

// The figure of status bar 0: some memory is free, and never more than the
// machine has.
TEST(AvailableMemory, WithinThePhysicalMemory) {
  const int64_t total = static_cast<int64_t>(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGESIZE);
  const int64_t avail = plat::AvailableMemory();
  EXPECT_GT(avail, 0);
  EXPECT_LE(avail, total);
}

// Under an address-space limit only what the process has not mapped yet is
// still available. The limit is set in a child, which reports by exit code.
TEST(AvailableMemory, AddressSpaceLimitCountsWhatIsMapped) {
  constexpr int64_t kRoom = 64 << 20;
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    long long pages = 0;
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f || std::fscanf(f, "%lld", &pages) != 1) _exit(3);
    std::fclose(f);
    const int64_t mapped = static_cast<int64_t>(pages) * sysconf(_SC_PAGESIZE);
    rlimit lim{};
    getrlimit(RLIMIT_AS, &lim);
    lim.rlim_cur = static_cast<rlim_t>(mapped + kRoom);
    if (lim.rlim_max != RLIM_INFINITY && lim.rlim_cur > lim.rlim_max) _exit(4);
    if (setrlimit(RLIMIT_AS, &lim) != 0) _exit(4);
    const int64_t avail = plat::AvailableMemory();
    _exit(avail > 0 && avail <= kRoom ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 4) GTEST_SKIP() << "the address-space limit cannot be set here";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}
