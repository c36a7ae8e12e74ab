// One key from a terminal for a console program's Y/N question, read as the
// suite's other questions read it: at once, without ENTER and without echo.
#pragma once

#include <optional>

namespace plat {

// True when fd is a terminal.
bool IsTerminal(int fd);

// Reads keys from the terminal on fd with echo and line editing off (the
// terminal's mode is put back afterwards, also when a signal ends the
// program meanwhile) until one of keys is typed; that key, or nullopt at the
// end of the input (CTRL-D, a hang-up) or when fd is no terminal.
std::optional<char> ReadOneOfKeys(int fd, const char* keys);

}  // namespace plat
