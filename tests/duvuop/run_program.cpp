/*
 * Starts the program under test in a child process with its output sent to two files, and
 * optionally waits and collects exit code and output. The waiting call is built on the starting
 * one.
 */
#include "tests/duvuop/run_program.h"
#include "tests/support/file_bytes.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

namespace {}  // namespace

int StartDuvuopProgram(const std::vector<std::string>& args, const std::string& outBase) {
  const std::string outPath = outBase + ".out", errPath = outBase + ".err";
  std::vector<std::string> argv = {DUVUOP_EXE};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  // These pointers reach into argv's strings, so argv must not change until execv.
  for (std::string& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // _exit skips the parent's exit handlers and buffered output copied by fork. 126 means the
    // redirection failed, 127 that execv did.
    if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
    execv(cargv[0], cargv.data());
    _exit(127);
  }
  return pid;
}

ProgramRun RunDuvuopProgram(const std::vector<std::string>& args, const std::string& outBase) {
  const pid_t pid = StartDuvuopProgram(args, outBase);
  ProgramRun run;
  int status = 0;
  // A failed fork or a child ended by a signal leaves exitCode at -1.
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  run.out = FileBytes(outBase + ".out");
  run.err = FileBytes(outBase + ".err");
  return run;
}
