#include "platform/process.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/console.h"
#include "platform/dosfs_internal.h"
#include "platform/env.h"
#include "platform/signals.h"

extern char** environ;

namespace plat {

namespace {

// While the child has the terminal, CTRL-C and CTRL-\ belong to it: the
// parent ignores them as system() does, the child gets the defaults.
class IgnoreInterrupts {
 public:
  IgnoreInterrupts() {
    struct sigaction ign {};
    ign.sa_handler = SIG_IGN;
    sigemptyset(&ign.sa_mask);
    SetSignalAction(SIGINT, &ign, &oldInt_);
    SetSignalAction(SIGQUIT, &ign, &oldQuit_);
  }
  ~IgnoreInterrupts() {
    SetSignalAction(SIGINT, &oldInt_, nullptr);
    SetSignalAction(SIGQUIT, &oldQuit_, nullptr);
  }
  IgnoreInterrupts(const IgnoreInterrupts&) = delete;
  IgnoreInterrupts& operator=(const IgnoreInterrupts&) = delete;

 private:
  struct sigaction oldInt_ {
  }, oldQuit_{};
};

// What the child needs between clone and exec, prepared by the parent: the
// child shares the parent's memory and may not allocate.
struct ChildStart {
  const char* path;
  char* const* argv;
  char* const* envp;
  std::uint64_t resetSignals;  // bit sig-1: back to SIG_DFL
  int execErrno;               // set by the child when exec fails
};

// Runs on its own stack in the parent's memory while the parent waits, with
// every signal blocked: the signals the program changed go back to their
// defaults before the mask is emptied, so none of the program's handlers can
// run here. exec resets the rest. Kept free of sanitizer bookkeeping, which
// would mark the borrowed stack in the parent's shadow memory.
__attribute__((no_sanitize("address", "undefined"))) int ChildMain(void* arg) {
  ChildStart* c = static_cast<ChildStart*>(arg);
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  for (int sig = 1; sig <= 64; ++sig)
    if ((c->resetSignals >> (sig - 1)) & 1) ::sigaction(sig, &dfl, nullptr);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::execve(c->path, c->argv, c->envp);
  c->execErrno = errno;
  ::_exit(127);
}

constexpr size_t kChildStack = 64 * 1024;

// Starts the program as posix_spawn does (the parent waits until the child
// has called exec), but resets only the signals the program changed: a
// handful of calls instead of one query and reset per signal number.
pid_t StartChild(ChildStart& start) {
  void* stack = ::mmap(nullptr, kChildStack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK,
                       -1, 0);
  if (stack == MAP_FAILED) return -1;
  sigset_t all, old;
  sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &old);
  start.resetSignals = ChangedSignals();
  start.execErrno = 0;
  const pid_t pid = ::clone(ChildMain, static_cast<char*>(stack) + kChildStack,
                            CLONE_VM | CLONE_VFORK | SIGCHLD, &start);
  ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
  ::munmap(stack, kChildStack);
  return pid;
}

int Spawn(const std::string& program, const std::vector<std::string>& args, char** envp) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  ChildStart start{program.c_str(), argv.data(), envp, 0, 0};
  const pid_t pid = StartChild(start);
  if (pid < 0) return -1;

  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (start.execErrno != 0) return -1;  // it could not be started
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

constexpr char kShellFilePrefix[] = "duv-shell-";
constexpr char kExitAliases[] = "alias EXIT=exit Exit=exit\n";

int RunSpawned(const std::string& program, const std::vector<std::string>& args, char** envp) {
  Flush();
  std::fflush(nullptr);
  Backend& backend = ActiveBackend();
  backend.SuspendForChild();
  int rc;
  {
    // The guard's block closes before ResumeAfterChild, so the old signal actions are back when
    // the back end takes over again.
    IgnoreInterrupts guard;
    rc = Spawn(program, args, envp);
  }
  backend.ResumeAfterChild();
  return rc;
}

}  // namespace

PrivateTempFile::PrivateTempFile(std::string_view text, std::string_view prefix, bool executable) {
  std::string dir = GetEnv("TMPDIR");
  if (dir.empty() || dir[0] != '/') dir = "/tmp";
  path_ = dir + "/" + std::string(prefix) + "XXXXXX";
  int fd = ::mkostemp(path_.data(), O_CLOEXEC);
  if (fd < 0) {
    path_.clear();
    return;
  }
  bool ok = (!executable || ::fchmod(fd, 0700) == 0) && detail::WriteFully(fd, text);
  if (::close(fd) != 0) ok = false;
  if (!ok) {
    ::unlink(path_.c_str());
    path_.clear();
  }
}

PrivateTempFile::~PrivateTempFile() {
  if (!path_.empty()) ::unlink(path_.c_str());
}

bool IsExecutableFile(const std::string& hostPath) {
  struct stat st {};
  return !hostPath.empty() && ::stat(hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         ::access(hostPath.c_str(), X_OK) == 0;
}

std::string InteractiveShell() {
  std::string shell = GetEnv("SHELL");
  if (!shell.empty() && shell[0] == '/' && IsExecutableFile(shell)) return shell;
  return "/bin/sh";
}

int RunChild(const std::string& program, const std::vector<std::string>& args) {
  return RunSpawned(program, args, environ);
}

int RunChild(const std::string& program, const std::vector<std::string>& args, const ChildEnv& extra) {
  if (extra.empty()) return RunChild(program, args);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    bool replaced = false;
    // The test for '=' makes the match exact: the name PATH drops PATH=/bin but keeps PATHX=1.
    for (const auto& [name, value] : extra)
      replaced = replaced || (std::strncmp(*e, name.c_str(), name.size()) == 0 && (*e)[name.size()] == '=');
    if (!replaced) env.emplace_back(*e);
  }
  for (const auto& [name, value] : extra) env.push_back(name + "=" + value);
  std::vector<char*> envp;
  // Pointers are taken only once env is complete, since a growing vector may move its strings.
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  return RunSpawned(program, args, envp.data());
}

int RunInteractiveShell(const std::string& shell) {
  const std::string base = shell.substr(shell.rfind('/') + 1);
  if (base == "bash") {
    // --rcfile takes the place of ~/.bashrc, so it reads that first.
    PrivateTempFile rc(
        std::string("if [ -f \"$HOME/.bashrc\" ]; then . \"$HOME/.bashrc\"; fi\n") + kExitAliases,
        kShellFilePrefix);
    if (rc.Path().empty()) return RunChild(shell, {});
    return RunChild(shell, {"--rcfile", rc.Path()});
  }
  if (base == "sh" || base == "dash" || base == "ash" || base == "ksh" || base == "mksh") {
    // ENV names the file an interactive POSIX shell reads first. Ours puts
    // the sysop's ENV back (so shells started from this one are as usual),
    // reads it, and adds the aliases.
    const char* old = std::getenv("ENV");
    std::string text = old ? "ENV=" + ShellQuote(old) + "; export ENV\n" +
                                 "if [ -r \"$ENV\" ]; then . \"$ENV\"; fi\n"
                           : std::string("unset ENV\n");
    PrivateTempFile rc(text + kExitAliases, kShellFilePrefix);
    if (rc.Path().empty()) return RunChild(shell, {});
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "ENV=", 4) != 0) env.emplace_back(*e);
    env.push_back("ENV=" + rc.Path());
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    return RunSpawned(shell, {}, envp.data());
  }
  return RunChild(shell, {});
}

std::string ShellQuote(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') out += "'\\''";
    else out.push_back(c);
  }
  return out + "'";
}

}  // namespace plat
