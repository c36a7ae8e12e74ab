// The duv program with the seams the board benchmark turns: how many workers
// read areas ahead of the list compilers, and a delay before each file status
// (a network mount or a sleepy disk).
//
// usage: duv_seams [--workers N] [--stat-delay-us U] [--say-workers] <duv arguments>
// --say-workers: the most workers the compile had, on standard error.
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "duv/lists/lists.h"
#include "duv/startup/startup.h"
#include "platform/console.h"
#include "platform/dosfs.h"

namespace {

std::atomic<useconds_t> g_delayUs{0};

void SleepBeforeStatus(std::string_view) { usleep(g_delayUs.load()); }

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  bool sayWorkers = false;
  for (;;) {
    if (!args.empty() && args[0] == "--say-workers") {
      sayWorkers = true;
      args.erase(args.begin());
      continue;
    }
    if (args.size() < 2 || (args[0] != "--workers" && args[0] != "--stat-delay-us")) break;
    const int value = std::atoi(args[1].c_str());
    if (args[0] == "--workers") {
      SetListReadWorkers(value);
    } else if (value > 0) {
      g_delayUs = static_cast<useconds_t>(value);
      plat::SetFileStatusHook(SleepBeforeStatus);
    }
    args.erase(args.begin(), args.begin() + 2);
  }
  plat::UseTerminalBackend();
  const int code = RunAndRestoreTerminal([&] { return RunDuv(args); });
  if (sayWorkers) std::fprintf(stderr, "workers: %d\n", ListReadWorkersPeak());
  return code;
}
