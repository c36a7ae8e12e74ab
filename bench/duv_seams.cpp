// The duv program with the seams the board benchmark turns: how many workers
// read areas ahead of the list compilers, and a delay before each file status
// (a network mount or a sleepy disk).
//
// usage: duv_seams [--workers N] [--stat-delay-us U] <duv arguments>
#include <unistd.h>

#include <atomic>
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
  while (args.size() >= 2 && (args[0] == "--workers" || args[0] == "--stat-delay-us")) {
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
  return RunAndRestoreTerminal([&] { return RunDuv(args); });
}
