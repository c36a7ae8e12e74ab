/*
 * Selects the terminal back end, runs DUV and hands back its exit code.
 */
#include <string>
#include <vector>

#include "duv/startup/startup.h"
#include "platform/console.h"

int main(int argc, char** argv) {
  plat::UseTerminalBackend();
  const std::vector<std::string> args(argv + 1, argv + argc);
  return RunAndRestoreTerminal([&] { return RunDuv(args); });
}
