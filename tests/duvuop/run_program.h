// Runs the duvuop program as a child process and waits for it.
#pragma once

#include <string>
#include <vector>

struct ProgramRun {
  int exitCode = -1;
  std::string out, err;
};
// Output goes through files beside outBase (outBase + ".out", ".err").
ProgramRun RunDuvuopProgram(const std::vector<std::string>& args, const std::string& outBase);
// The same without waiting: the child's process id, for a test that signals it.
int StartDuvuopProgram(const std::vector<std::string>& args, const std::string& outBase);
