/*
 * Replays a body in forked children, each set to die one file step later than the last, until one
 * finishes. The counters and the hook are set after the fork, so the parent's copies stay
 * untouched. The parent learns the outcome from the wait status alone and runs the check only once
 * the child is gone.
 */
#include "tests/support/kill_points.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <exception>

#include "platform/dosfs.h"

namespace {

int g_killAt = 0;
int g_seen = 0;
int g_signal = SIGKILL;
plat::FsFaultHook g_fault = nullptr;

int KillHere(plat::FsStep step) {
  // Equality rather than >= raises the signal once per run, even if a handler returns.
  if (++g_seen == g_killAt) ::raise(g_signal);
  return g_fault ? g_fault(step) : 0;
}

}  // namespace

int ForEachKillPoint(const std::function<void()>& body, const std::function<void(int)>& check, int signal,
                     plat::FsFaultHook fault) {
  for (int n = 1; n < 100000; ++n) {
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
      g_killAt = n;
      g_seen = 0;
      g_signal = signal;
      g_fault = fault;
      plat::SetFsFaultHook(&KillHere);
      try {
        body();
      } catch (const std::exception&) {
        // _exit skips the atexit handlers and stdio flushing inherited from the test process.
        _exit(2);
      }
      _exit(0);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    if (WIFSIGNALED(status) && WTERMSIG(status) == signal) {
      check(n);
      continue;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    check(0);
    // With 3 steps, runs 1 to 3 are killed and run 4 gets through, giving 3.
    return n - 1;
  }
  return -1;
}

int HiddenFiles(const std::filesystem::path& dir) {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) n += e.path().filename().string()[0] == '.';
  return n;
}
