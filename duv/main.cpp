/*
 * Parses the arguments, answers help, version and a bad command line at once, and otherwise
 * selects the terminal backend and runs the board check or DUV itself, whose result becomes the
 * exit code.
 */
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "duv/startup/board_check.h"
#include "duv/startup/command_line.h"
#include "duv/startup/startup.h"
#include "platform/console.h"

int main(int argc, char** argv) {
  const DuvCommandLine line = ParseDuvCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (const std::optional<int> code = AnswerWithoutBoard(line, std::cout, std::cerr)) return *code;
  plat::UseTerminalBackend();
  return RunAndRestoreTerminal([&] {
    if (line.run == DuvCommandLine::Run::Check) return RunBoardCheck();
    return RunDuv(line.params, line.site ? &*line.site : nullptr);
  });
}
