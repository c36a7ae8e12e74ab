/*
 * Locates a Chromium on PATH and has it load a page without a window, so that tests can check the
 * resulting DOM as text. The path from FindBrowser goes into DumpDom, which builds the command
 * line and passes it to RunToFile. The browser's output goes through a file in the profile
 * directory and is read back once the process has ended with code 0.
 */
#include "tests/lists/browser.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// The names are in order of preference: the first one wins from any directory, even if a later
// name stands earlier on PATH.
std::optional<std::string> FindOnPath(const std::vector<std::string>& names) {
  const char* path = std::getenv("PATH");
  if (!path) return std::nullopt;
  for (const std::string& name : names) {
    std::stringstream dirs(path);
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
      if (dir.empty()) continue;
      const fs::path candidate = fs::path(dir) / name;
      if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
  }
  return std::nullopt;
}

// Runs the program with its output into outFile (errors dropped); its exit code.
int RunToFile(const std::vector<std::string>& argv, const std::string& outFile) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  // The pointers refer to the strings in argv, which must stay unchanged until the spawn call
  // returns.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawnp returns the error number itself, so rc is tested instead of errno.
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

std::optional<std::string> FindBrowser() { return FindOnPath({"chromium-headless-shell", "chromium"}); }

std::optional<std::string> DumpDom(const std::string& browser, const std::string& url,
                                   const std::string& profileDir, bool waitForScripts) {
  fs::create_directories(profileDir);
  // A browser still running after 120 seconds is ended by timeout, whose exit code 124 then
  // becomes nullopt below.
  std::vector<std::string> argv = {"timeout", "120", browser};
  if (geteuid() == 0) argv.push_back("--no-sandbox");  // the sandbox refuses to run as root
  for (const char* flag : {"--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                           "--disable-background-networking", "--disable-component-update", "--disable-sync"})
    argv.push_back(flag);
  if (waitForScripts) {
    argv.push_back("--allow-file-access-from-files");
    argv.push_back("--virtual-time-budget=10000");
  }
  argv.push_back("--user-data-dir=" + profileDir);
  argv.push_back("--dump-dom");
  argv.push_back(url);
  const std::string dumpFile = profileDir + "/dom.html";
  if (RunToFile(argv, dumpFile) != 0) return std::nullopt;
  return FileBytes(dumpFile);
}

size_t Occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  // Going on one character after each hit counts overlapping matches too: "aa" occurs twice in
  // "aaa".
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}
