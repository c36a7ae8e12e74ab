// Children started by RunChild: the signal state they start with, and what
// the caller learns about how they ended.
#include <signal.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "platform/process.h"
#include "platform/signals.h"
#include "tests/support/scripted_backend.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Does nothing when called; the first test compares its address to see that the program's handler
// is still installed.
extern "C" void OnTestSignal(int) {}

// Sets the dispositions for the test and puts the old ones back after.
class SignalState {
 public:
  void Handle(int sig) { Set(sig, OnTestSignal, true); }
  void Ignore(int sig) { Set(sig, SIG_IGN, true); }
  // As the program's own parent may have left it, behind the program's back.
  void IgnoreUnrecorded(int sig) { Set(sig, SIG_IGN, false); }
  // Each signal is remembered so that the destructor can unblock it.
  void Block(int sig) {
    sigset_t s;
    sigemptyset(&s);
    sigaddset(&s, sig);
    sigprocmask(SIG_BLOCK, &s, nullptr);
    blocked_.push_back(sig);
  }
  // Dispositions go back before the signals are unblocked, so one that arrived while blocked is
  // delivered under the old disposition and not under the test's.
  ~SignalState() {
    for (auto& [sig, old] : old_) ::sigaction(sig, &old, nullptr);
    sigset_t s;
    sigemptyset(&s);
    for (int sig : blocked_) sigaddset(&s, sig);
    sigprocmask(SIG_UNBLOCK, &s, nullptr);
  }

 private:
  void Set(int sig, void (*handler)(int), bool recorded) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    struct sigaction old {};
    // The recorded way goes through the platform layer; the other calls sigaction directly, so
    // that layer is not told of the change.
    if (recorded) plat::SetSignalAction(sig, &sa, &old);
    else ::sigaction(sig, &sa, &old);
    // emplace keeps the first entry for a signal, so setting the same one twice still restores the
    // disposition from before the test.
    old_.emplace(sig, old);
  }
  std::map<int, struct sigaction> old_;
  std::vector<int> blocked_;
};

// The SigBlk, SigIgn and SigCgt lines a program started by RunChild sees in
// /proc/self/status, as numbers.
std::map<std::string, unsigned long long> ChildSignalMasks(const fs::path& out) {
  // With exec, cat takes the place of the shell, so the status is that of the very process
  // RunChild started. The path travels as $1, after the sh that fills $0, and is therefore not
  // parsed as shell text.
  const int rc = plat::RunChild("/bin/sh", {"-c", "exec cat /proc/self/status > \"$1\"", "sh", out.string()});
  EXPECT_EQ(rc, 0);
  std::map<std::string, unsigned long long> masks;
  std::ifstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string name, hex;
    // The masks are written in hexadecimal, one bit per signal, so 0 means that no signal is in
    // that state.
    if (fields >> name >> hex && (name == "SigBlk:" || name == "SigIgn:" || name == "SigCgt:"))
      masks[name] = std::stoull(hex, nullptr, 16);
  }
  return masks;
}

TEST(RunChild, ChildStartsWithDefaultDispositionsAndAnEmptyMask) {
  plat::UseScriptedBackend();
  TempDir temp{"duv_process"};
  SignalState state;
  // Across an exec, handled signals fall back to the default by themselves, but ignored signals
  // and the blocked mask are inherited. The ignored and blocked ones below are thus what RunChild
  // has to reset; the real-time signal extends the check beyond the classic numbers.
  for (int sig : {SIGTERM, SIGHUP, SIGUSR1, SIGWINCH, SIGRTMIN + 3}) state.Handle(sig);
  for (int sig : {SIGUSR2, SIGTSTP}) state.Ignore(sig);
  state.IgnoreUnrecorded(SIGPIPE);
  state.Block(SIGUSR1);
  state.Block(SIGCHLD);

  const auto masks = ChildSignalMasks(temp.path() / "status.txt");
  // Asserted first because at() throws when a line is absent.
  ASSERT_EQ(masks.size(), 3u);
  EXPECT_EQ(masks.at("SigBlk:"), 0u);
  EXPECT_EQ(masks.at("SigIgn:"), 0u);
  EXPECT_EQ(masks.at("SigCgt:"), 0u);

  // The program's handlers are still there afterwards.
  struct sigaction now {};
  ::sigaction(SIGTERM, nullptr, &now);
  EXPECT_EQ(now.sa_handler, OnTestSignal);
  ::sigaction(SIGUSR2, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_IGN);
  sigset_t mask;
  // With a null set nothing is changed; the call only reads the current mask, which must still
  // hold what the test blocked.
  sigprocmask(SIG_BLOCK, nullptr, &mask);
  EXPECT_TRUE(sigismember(&mask, SIGUSR1));
}

TEST(RunChild, ReportsExitCodesSignalsAndProgramsThatCannotStart) {
  plat::UseScriptedBackend();
  TempDir temp{"duv_process"};
  const fs::path notExecutable = temp.path() / "script";
  // A file created this way has no execute permission, so it cannot be started despite its valid
  // script line. The temporary stream closes at the end of the statement.
  std::ofstream(notExecutable) << "#!/bin/sh\nexit 0\n";
  SignalState state;
  state.Handle(SIGTERM);  // the program catches them; the child must not
  state.Handle(SIGINT);
  struct Case {
    std::string program;
    std::vector<std::string> args;
    int rc;
  };
  // Death by a signal is 128 plus its number, so SIGTERM (15) gives 143. A program that cannot be
  // started gives -1, which keeps it apart from a child that itself exits with 127. The long shell
  // test exits with 0 only if the argument with a space, the empty argument and the environment
  // variable all arrive intact.
  const Case kCases[] = {
      {"/bin/true", {}, 0},
      {"/bin/sh", {"-c", "exit 42"}, 42},
      {"/bin/sh", {"-c", "exit 127"}, 127},
      {"/bin/sh", {"-c", "kill -TERM $$"}, 128 + SIGTERM},
      {"/bin/sh", {"-c", "kill -INT $$"}, 128 + SIGINT},
      {"/bin/sh", {"-c", "kill -PIPE $$"}, 128 + SIGPIPE},
      {"/bin/sh",
       {"-c", "[ \"$1\" = 'a b' ] && [ \"$2\" = '' ] && [ \"$DUV_CHILD\" = v ]", "sh", "a b", ""},
       0},
      {"/no/such/program", {}, -1},
      {notExecutable.string(), {}, -1},
      {temp.path().string(), {}, -1},
  };
  for (const Case& c : kCases) {
    // Rows with arguments have at least two, which reading args[1] relies on.
    SCOPED_TRACE(c.program + (c.args.empty() ? "" : " " + c.args[0] + " " + c.args[1]));
    EXPECT_EQ(plat::RunChild(c.program, c.args, {{"DUV_CHILD", "v"}}), c.rc);
  }
}

}  // namespace
