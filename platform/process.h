// Child programs: run with the real terminal handed over, waited for.
#pragma once

#include <string>
#include <vector>

namespace plat {

// Runs the program (a host path) with the arguments (argv[1]...), in the
// current directory and the program's environment, after giving the terminal
// to it (Backend::SuspendForChild) and taking it back afterwards. Returns the
// exit code, 128 + the signal number when a signal ended it, -1 when it could
// not be started.
int RunChild(const std::string& program, const std::vector<std::string>& args);

// A regular file the user may execute.
bool IsExecutableFile(const std::string& hostPath);

// The user's interactive shell: SHELL when it names an executable, else
// /bin/sh.
std::string InteractiveShell();

}  // namespace plat
