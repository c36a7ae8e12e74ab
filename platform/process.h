// Child programs: run with the real terminal handed over, waited for.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plat {

// Runs the program (a host path) with the arguments (argv[1]...), in the
// current directory and the program's environment, after giving the terminal
// to it (Backend::SuspendForChild) and taking it back afterwards. Returns the
// exit code, 128 + the signal number when a signal ended it, -1 when it could
// not be started.
// The child starts with no signal blocked and with the default action for
// every signal the program handles or ignores (SIGPIPE, SIGINT and SIGQUIT
// always), as the program's handlers mean nothing to it.
int RunChild(const std::string& program, const std::vector<std::string>& args);

// Variables given to one child on top of the program's environment (name,
// value); a name the environment already has takes the new value. Values
// reach the child as data, never as command text.
using ChildEnv = std::vector<std::pair<std::string, std::string>>;
int RunChild(const std::string& program, const std::vector<std::string>& args, const ChildEnv& extra);

// An interactive shell (a host program) run as RunChild runs a program. DOS
// left its shell with "EXIT", and the screen before the shell says so: bash
// (through --rcfile) and the POSIX shells sh, dash, ash and ksh (through ENV)
// get a start-up file that reads the sysop's own one as usual and then lets
// "EXIT" (and "Exit") leave the shell as "exit" does. Other shells run as
// they are.
int RunInteractiveShell(const std::string& shell);

// A regular file the user may execute.
bool IsExecutableFile(const std::string& hostPath);

// The user's interactive shell: SHELL when it names an executable, else
// /bin/sh.
std::string InteractiveShell();

// A private temporary file (mode 0600, or 0700 when executable) in TMPDIR
// or /tmp, its name beginning with prefix, holding the text; removed when
// the object goes. Empty path when it could not be written.
class PrivateTempFile {
 public:
  PrivateTempFile(std::string_view text, std::string_view prefix, bool executable = false);
  ~PrivateTempFile();
  PrivateTempFile(const PrivateTempFile&) = delete;
  PrivateTempFile& operator=(const PrivateTempFile&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// A text as one word of a shell command line (single quotes).
std::string ShellQuote(std::string_view text);

}  // namespace plat
