/*
 * Runs the program as a child on a pseudo-terminal and turns what it writes into a raw log, out_,
 * and a rebuilt screen, screen_. Start comes first, since it opens fd_ and sets pid_. After that
 * ReadSome is the one place that takes in output, and the waiting methods call it in a loop until
 * their condition holds, the child ends or kStepTimeout runs out.
 */
#include "tests/e2e/pty_session.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace fs = std::filesystem;

namespace {

// Long enough for a loaded two-core machine running the sanitizer build;
// a step that takes this long is a hang, not slowness.
constexpr auto kStepTimeout = std::chrono::seconds(60);

std::string Printable(const std::string& bytes) {
  std::string out;
  // Unsigned, so that bytes above 127 do not turn negative and pass for control characters;
  // "\x1b[B" comes out as "ESC[B" and CTRL-X as "\x18".
  for (unsigned char c : bytes) {
    if (c == 0x1b) {
      out += "ESC";
    } else if (c < 0x20 || c == 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

PtySession::~PtySession() {
  if (pid_ > 0) {
    // A test that stopped early leaves the child running; it is killed and then collected, so no
    // zombie stays behind.
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (fd_ >= 0) close(fd_);
}

testing::AssertionResult PtySession::Start(const fs::path& board, const PtyOptions& options) {
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(options.rows);
  ws.ws_col = static_cast<unsigned short>(options.cols);
  screen_ = TerminalScreen(options.cols, options.rows);
  std::vector<const char*> argv{DUV_EXE};
  for (const std::string& a : options.args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  pid_ = forkpty(&fd_, nullptr, nullptr, &ws);
  if (pid_ < 0) return testing::AssertionFailure() << "forkpty failed";
  if (pid_ == 0) {
    // _exit skips the exit handlers and stream buffers that the fork copied from the test process.
    if (chdir(board.c_str()) != 0) _exit(127);
    // The child starts from an empty environment, so the caller's settings cannot change the
    // result; options.env comes last and can replace these defaults.
    clearenv();
    setenv("PATH", "/usr/bin:/bin", 1);
    setenv("TERM", options.term.c_str(), 1);
    setenv("LANG", options.lang.c_str(), 1);
    setenv("TZ", "UTC", 1);
    setenv("DUV_DRIVE_C", board.c_str(), 1);
    setenv("PROBOARD", "C:\\PB", 1);
    setenv("DUV_HOME", (board / "DUV").c_str(), 1);
    for (const auto& [name, value] : options.env) setenv(name.c_str(), value.c_str(), 1);
    execv(DUV_EXE, const_cast<char* const*>(argv.data()));
    _exit(127);
  }
  if (options.until.empty()) return testing::AssertionSuccess();
  const std::string until = options.until;
  return WaitFor(
      until, [until](const TerminalScreen& s) { return s.Shows(until); }, "the start");
}

testing::AssertionResult PtySession::Resize(int cols, int rows, const std::string& what,
                                            const Condition& until) {
  // Output drawn for the old size must reach the screen before it changes size.
  while (ReadSome(0)) {
  }
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  // This precedes the ioctl, whose SIGWINCH makes the program redraw: that output has to land on a
  // screen of the new size.
  screen_.Resize(cols, rows);
  if (ioctl(fd_, TIOCSWINSZ, &ws) != 0) return testing::AssertionFailure() << "TIOCSWINSZ failed";
  return WaitFor(what, until, "a resize to " + std::to_string(cols) + " x " + std::to_string(rows));
}

// True only when bytes were added; a timeout, an error and the end of output all give false. One
// call takes at most 4096 bytes, so callers drain with a loop of ReadSome(0).
bool PtySession::ReadSome(int timeoutMs) {
  pollfd p{fd_, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return false;
  char buf[4096];
  const ssize_t n = read(fd_, buf, sizeof buf);
  if (n <= 0) return false;
  const std::string bytes(buf, static_cast<size_t>(n));
  out_ += bytes;
  screen_.Feed(bytes);
  return true;
}

testing::AssertionResult PtySession::WaitFor(const std::string& what, const Condition& until,
                                             const std::string& after) {
  const auto deadline = std::chrono::steady_clock::now() + kStepTimeout;
  while (!until(screen_)) {
    if (std::chrono::steady_clock::now() >= deadline)
      return testing::AssertionFailure()
             << "no \"" << what << "\" on the screen " << std::chrono::seconds(kStepTimeout).count()
             << " s after " << after << "; the screen:\n"
             << screen_.Text();
    // The child is checked only after a read that brought nothing, so waiting output goes first.
    if (!ReadSome(100) && pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == pid_) {
      // The child is collected now; -1 keeps the destructor from signalling a process number that
      // may be reused.
      pid_ = -1;
      return testing::AssertionFailure()
             << "duv ended while waiting for \"" << what << "\" after " << after << "; the screen:\n"
             << screen_.Text();
    }
  }
  return testing::AssertionSuccess();
}

// Searches everything written since the start, so bytes that came before the call count too.
testing::AssertionResult PtySession::AwaitOutput(const std::string& bytes) {
  const auto deadline = std::chrono::steady_clock::now() + kStepTimeout;
  while (out_.find(bytes) == std::string::npos) {
    if (std::chrono::steady_clock::now() >= deadline ||
        (!ReadSome(100) && pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == pid_))
      return testing::AssertionFailure() << "no " << Printable(bytes) << " in the output";
  }
  return testing::AssertionSuccess();
}

testing::AssertionResult PtySession::Press(const std::string& bytes, const std::string& text) {
  return Press(bytes, text, [text](const TerminalScreen& s) { return s.Shows(text); });
}

testing::AssertionResult PtySession::Press(const std::string& bytes, const std::string& what,
                                           const Condition& until) {
  // Take in what is already there, so the check below sees the current screen.
  while (ReadSome(0)) {
  }
  // A condition that already holds would make WaitFor succeed at once, before the key had any
  // effect.
  if (until(screen_))
    return testing::AssertionFailure() << "\"" << what << "\" is on the screen before " << Printable(bytes)
                                       << ", so its coming cannot show the key was handled; the screen:\n"
                                       << screen_.Text();
  if (write(fd_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
    return testing::AssertionFailure() << "writing " << Printable(bytes) << " to the terminal failed";
  return WaitFor(what, until, "sending " + Printable(bytes));
}

void PtySession::SendLast(const std::string& bytes) {
  if (write(fd_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
    ADD_FAILURE() << "writing " << Printable(bytes) << " to the terminal failed";
}

int PtySession::Wait() {
  const auto deadline = std::chrono::steady_clock::now() + kStepTimeout;
  // Reading goes on during the wait, because a child blocked on a full terminal buffer could never
  // exit.
  while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
    ReadSome(50);
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      while (ReadSome(0)) {
      }
      // Death by a signal gives -1, as do a timeout and a child that was already collected.
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
  }
  return -1;
}

bool PtySession::TerminalRestored() const {
  // On Linux the master side reports the settings the child's side uses, and fd_ stays open after
  // the child ends, so this works after Wait.
  termios t{};
  if (tcgetattr(fd_, &t) != 0) return false;
  return (t.c_lflag & ICANON) && (t.c_lflag & ECHO);
}
